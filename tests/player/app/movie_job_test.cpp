/*
 * Checks how ApplyMovieJob clamps a movie job and derives the render size, frame count and
 * multisampling from it, using a table of one-field changes. It also stores job values in the
 * settings section and reads them back, both through the /movie command-line switch and through
 * ReadMovieJob, including frame rates stored in the wrong form.
 */
#include "player/app/movie_job.h"

#include <cmath>
#include <limits>

#include "app_test_env.h"
#include "player/app/command_line.h"
#include "player/app/player_settings.h"

using namespace player::app;

namespace {

TEST(MovieJob, ClampsAndDerivedValues) {
  // Each row holds an input and the state fields expected after ApplyMovieJob.
  struct Case {
    const char* name;
    MovieJobValues in;
    uint16_t sizeW, renderW, renderH, movieW;
    double rate;
    uint16_t length;
    uint32_t frames, multisample;
    bool scaled;
  };
  // Starts from the default job values and applies one change, so each row differs from the
  // defaults in a single field.
  auto with = [](auto change) {
    MovieJobValues v;
    change(v);
    return v;
  };
  const double nan = std::numeric_limits<double>::quiet_NaN(), inf = std::numeric_limits<double>::infinity();
  // Worked rows: the defaults give 30 fps for 60 s, so 1800 frames; a width of 100 rises to 160; a
  // rate of 0.5 rises to 1.0, giving 60 frames; NaN falls back to 30, and the infinities clamp to
  // 1 and 120; a length of 0 becomes 1 s, so 30 frames; 29.97 × 60 = 1798.2, which gives 1798;
  // smoothing 0x0204 doubles the render size to 640×480 with multisample 4; the low byte 0x14 is
  // capped at 16.
  const Case cases[] = {
      {"defaults", MovieJobValues{}, 320, 320, 240, 320, 30.0, 60, 1800, 0, false},
      {"small size", with([](auto& v) { v.sizeWidth = 100; }), 160, 160, 240, 160, 30.0, 60, 1800, 0, false},
      {"huge size", with([](auto& v) { v.sizeWidth = 70000; }), 65535, 65535, 240, 65535, 30.0, 60, 1800, 0, false},
      {"render set", with([](auto& v) { v.renderWidthSet = true, v.renderWidth = 100; }), 320, 160, 240, 160, 30.0,
       60, 1800, 0, false},
      {"slow", with([](auto& v) { v.frameRate = 0.5; }), 320, 320, 240, 320, 1.0, 60, 60, 0, false},
      {"fast", with([](auto& v) { v.frameRate = 240.0; }), 320, 320, 240, 320, 120.0, 60, 7200, 0, false},
      {"NaN", with([&](auto& v) { v.frameRate = nan; }), 320, 320, 240, 320, 30.0, 60, 1800, 0, false},
      {"-inf", with([&](auto& v) { v.frameRate = -inf; }), 320, 320, 240, 320, 1.0, 60, 60, 0, false},
      {"+inf", with([&](auto& v) { v.frameRate = inf; }), 320, 320, 240, 320, 120.0, 60, 7200, 0, false},
      {"no length", with([](auto& v) { v.length = 0; }), 320, 320, 240, 320, 30.0, 1, 30, 0, false},
      {"ntsc", with([](auto& v) { v.frameRate = 29.97; }), 320, 320, 240, 320, 29.97, 60, 1798, 0, false},
      {"2x smoothing", with([](auto& v) { v.smoothing = 0x0204; }), 320, 640, 480, 320, 30.0, 60, 1800, 4, true},
      {"multisample cap", with([](auto& v) { v.smoothing = 0x14; }), 320, 320, 240, 320, 30.0, 60, 1800, 16, false},
      // 2 x 32768 kept in 16 bits would be 0.
      {"wide product", with([](auto& v) { v.renderWidthSet = true, v.renderWidth = 32768, v.smoothing = 0x0200; }),
       320, 65535, 480, 32768, 30.0, 60, 1800, 0, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case starts from a fresh state, so no value carries over between rows.
    PlayerAppState s;
    ApplyMovieJob(c.in, s);
    EXPECT_EQ(s.movieSizeWidth, c.sizeW);
    EXPECT_EQ(s.renderWidth, c.renderW);
    EXPECT_EQ(s.renderHeight, c.renderH);
    EXPECT_EQ(s.movieWidth, c.movieW);
    EXPECT_DOUBLE_EQ(s.frameRate, c.rate);
    EXPECT_EQ(s.movieLength, c.length);
    EXPECT_EQ(s.movieFrames, c.frames);
    EXPECT_EQ(s.multiSampleType, c.multisample);
    EXPECT_EQ(s.scaledCapture, c.scaled);
  }
}

// A negative preset or aspect becomes 0, and an aspect of 0x12345 keeps its low 16 bits, 0x2345.
TEST(MovieJob, PresetAndAspectRules) {
  MovieJobValues v;
  v.qualityPreset = -3;
  v.aspectX = -1;
  v.aspectY = 0x12345;
  PlayerAppState s;
  ApplyMovieJob(v, s);
  EXPECT_EQ(s.movieQualityPreset, 0);
  EXPECT_EQ(s.movieAspectX, 0);
  EXPECT_EQ(s.movieAspectY, 0x2345);
  // The same state is applied a second time, and a preset of 7 is capped at 2.
  v.qualityPreset = 7;
  ApplyMovieJob(v, s);
  EXPECT_EQ(s.movieQualityPreset, 2);
}

class MovieJobStore : public PlayerAppTest {};

TEST_F(MovieJobStore, MovieSwitchReadsTheJob) {
  SetString(kMovieSection, u"FileName", u"/home/u/Videos/show.wmv");
  SetDword(kMovieSection, u"SizeWidth", 640);
  SetDword(kMovieSection, u"SizeHeight", 480);
  SetDouble(kMovieSection, u"FrameRate", 25.0);
  SetDword(kMovieSection, u"Length", 10);
  SetDword(kMovieSection, u"Smoothing", 0x0102);
  PlayerAppState s;
  ASSERT_EQ(ParseCommandLine(u"orvanta /movie", s, &info_), PlayerMode::Movie);
  EXPECT_EQ(s.movieFileName, u"/home/u/Videos/show.wmv");
  EXPECT_EQ(s.renderWidth, 640);  // copied from the clamped size, times 1
  EXPECT_EQ(s.renderHeight, 480);
  EXPECT_TRUE(s.scaledCapture);
  EXPECT_EQ(s.multiSampleType, 2u);
  EXPECT_DOUBLE_EQ(s.frameRate, 25.0);
  // Worked: 25 fps × 10 s = 250 frames.
  EXPECT_EQ(s.movieFrames, 250u);
}

TEST_F(MovieJobStore, FrameRateForms) {
  struct Case {
    const char* name;
    int form;  // 0 absent, 1 double, 2 whole number, 3 four binary bytes, 4 text
    double stored;
    double expected;
  } cases[] = {
      {"absent", 0, 0, 30.0},   {"double", 1, 59.94, 59.94}, {"whole", 2, 25, 25.0},
      {"short binary", 3, 0, 30.0}, {"NaN", 1, std::nan(""), 30.0}, {"text", 4, 0, 30.0},
      {"+inf", 1, HUGE_VAL, 120.0}, {"-inf", 1, -HUGE_VAL, 1.0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Clears the stored settings before each row, so a FrameRate from the row before cannot be
    // read.
    std::filesystem::remove_all(root_ / "registry");
    switch (c.form) {
      case 1: SetDouble(kMovieSection, u"FrameRate", c.stored); break;
      case 2: SetDword(kMovieSection, u"FrameRate", static_cast<DWORD>(c.stored)); break;
      // Writes a four-byte binary value under the same key path the settings use; it is shorter
      // than a double, so it reads as absent and the rate falls back to 30.
      case 3: {
        std::u16string path;
        nsTolvar::BuildSettingsKeyPath(false, maker().c_str(), product().c_str(), kMovieSection, path);
        HKEY key = nullptr;
        ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, path.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key,
                                  nullptr), 0);
        const uint8_t four[4] = {0, 0, 0xF0, 0x3F};
        RegSetValueExW(key, u"FrameRate", 0, REG_BINARY, four, 4);
        RegCloseKey(key);
        break;
      }
      // A text "25" is not converted either, so the rate is again 30.
      case 4: SetString(kMovieSection, u"FrameRate", u"25"); break;
      default: break;
    }
    PlayerAppState s;
    ReadMovieJob(info_, s);
    EXPECT_DOUBLE_EQ(s.frameRate, c.expected);
  }
}

}  // namespace
