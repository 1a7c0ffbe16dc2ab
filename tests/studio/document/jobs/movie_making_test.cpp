/*
 * Covers the movie jobs end to end. MovieCommands writes the job's values under kMovieJobSection,
 * saves the preview and starts the player. WriteTestMovie encodes frames straight to a file, asks
 * a progress sink about cancelling at a fixed frame interval, and ProbeMovie reports the result as
 * codec, width, height and frame count. The MovieTest fixture joins one document, fake services,
 * scripted prompts and registry-backed settings inside a private JobsEnvironment, so each test
 * starts with an empty settings store.
 */
#include "studio/document/jobs/movie_making.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>

#include "ffprobe_output.h"
#include "jobs_fixture.h"
#include "platform/core/crt_rand.h"

using namespace scene_model;
using namespace studio::document;

namespace {

// Records what Start was given and every Report. Cancelled counts its calls and returns true only
// on the call numbered cancelAtCheck, so the default of -1 never cancels.
class FakeProgress : public TestMovieProgress {
 public:
  void Start(const std::u16string& title, const std::u16string& line1, const std::u16string& line2,
             uint32_t total) override {
    started = true;
    this->title = title;
    lines = {line1, line2};
    this->total = total;
  }
  bool Cancelled() override { return ++checks == cancelAtCheck; }
  void Report(uint32_t done, uint32_t) override { reported.push_back(done); }
  void Stop() override { stopped = true; }

  bool started = false, stopped = false;
  std::u16string title;
  std::vector<std::u16string> lines;
  uint32_t total = 0;
  int checks = 0;
  int cancelAtCheck = -1;
  std::vector<uint32_t> reported;
};

// A 160x120 row whose render size equals its movie size and that has no aspect ratio, at the given
// rate.
MovieResolutionEntry Small(double fps = 10) { return {160, 120, fps, 160, 120, 0, 0}; }

class MovieTest : public ::testing::Test {
 protected:
  // The preview goes inside root so it can be written. Initialising the settings for "US" selects
  // the NTSC list, row 0.
  MovieTest() {
    LoadValueNameFallbacks();
    EXPECT_TRUE(doc.NewDocument({}));
    host.Take();
    services.previewPath = (env.root / "Preview.dat").string();
    settings.Init("US");
  }
  // The size passed is two bytes short of the buffer, so the last character stays zero and the
  // result is terminated even when the value fills the buffer.
  std::u16string MovieString(const char16_t* name) {
    std::u16string key;
    nsTolvar::BuildSettingsKeyPath(false, env.Maker().c_str(), env.Product().c_str(), kMovieJobSection, key);
    HKEY handle = nullptr;
    EXPECT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, key.c_str(), 0, KEY_READ, &handle), 0);
    char16_t buffer[300] = {};
    DWORD type = 0, size = sizeof buffer - 2;
    RegQueryValueExW(handle, name, nullptr, &type, reinterpret_cast<uint8_t*>(buffer), &size);
    RegCloseKey(handle);
    EXPECT_EQ(type, REG_SZ);
    return buffer;
  }
  // The frame rate is stored as raw binary, and the size check confirms it is a full 8-byte double
  // rather than a float.
  double MovieRate() {
    double rate = 0;
    DWORD size = sizeof rate;
    EXPECT_EQ(nsTolvar::ReadSettingBinary(HKEY_CURRENT_USER, false, env.Maker().c_str(), env.Product().c_str(),
                                          kMovieJobSection, u"FrameRate", &rate, &size),
              S_OK);
    EXPECT_EQ(size, 8u);
    return rate;
  }

  // Members are built in declaration order. env must come first because store reads env.info, and
  // player and movies keep references to the members declared above them.
  JobsEnvironment env;
  RecordingHost host;
  ScriptedDialogs dialogs;
  StudioDocument doc{host, dialogs, {1920, 1080}};
  FakeServices services;
  ScriptedPrompts prompts;
  RegistryMovieSettingsStore store{env.info};
  MovieOutputSettings settings{store};
  PlayerCommands player{doc, env.info, services, prompts};
  MovieCommands movies{player, doc, env.info, services, prompts, settings};
};

}  // namespace

// Row 7 of the NTSC list is encoded at 720x480 but drawn 654 wide for 4:3. The expected values
// below come from that row.
TEST_F(MovieTest, MakeMovieWritesTheJobSavesThePreviewAndStartsThePlayer) {
  settings.ChooseResolution(7);  // DVD Standard (4:3 NTSC) of the NTSC list
  settings.SetLength(10);
  settings.ChooseQuality(1);  // Medium
  const std::string movie = (env.root / "out.wmv").string();
  prompts.files = {movie};
  EXPECT_EQ(movies.MakeMovie(), S_OK);
  // The hint comes before the spawn, and the player is started from the install folder with the
  // "/movie" switch.
  EXPECT_EQ(services.calls, (std::vector<std::string>{"hint(49400)", "spawn"}));
  EXPECT_EQ(services.spawned[0], (std::vector<std::string>{(env.root / "install" / "orvanta").string(), "/movie"}));
  EXPECT_EQ(prompts.filters, (std::vector<std::string>{"Windows Video Files|*.wmv|WMV|*.wmv||"}));
  EXPECT_TRUE(fs::exists(services.previewPath));

  EXPECT_EQ(MovieString(u"FileName"), platform::Utf8ToUtf16(movie));
  const std::pair<const char16_t*, int64_t> values[] = {
      {u"SizeWidth", 720}, {u"SizeHeight", 480}, {u"RenderWidth", 654}, {u"RenderHeight", 480}, {u"AspectX", 4},
      {u"AspectY", 3},     {u"Length", 10},      {u"QualityPreset", 1}, {u"Smoothing", 0},
  };
  for (const auto& [name, value] : values)
    EXPECT_EQ(env.GetDword(kMovieJobSection, name), value) << platform::Utf16ToUtf8(name);
  // The stored rate is the float nearest 29.97, widened to double, so exact equality holds.
  EXPECT_EQ(MovieRate(), 29.970027923583984);
}

// The preview's folder does not exist, so saving it fails, yet the job is still written. With no
// row chosen it holds row 0's 320 width and 30 fps.
TEST_F(MovieTest, MakeMovieWithAnUnsavablePreviewWritesTheJobButStartsNothing) {
  services.previewPath = (env.root / "missing" / "Preview.dat").string();
  prompts.files = {(env.root / "out.wmv").string()};
  EXPECT_TRUE(FAILED(movies.MakeMovie()));
  EXPECT_TRUE(services.spawned.empty());
  EXPECT_EQ(env.GetDword(kMovieJobSection, u"SizeWidth"), 320);
  EXPECT_EQ(MovieRate(), 30.0);

  // A nullopt answer is the user cancelling the save dialog, which gives S_FALSE and starts
  // nothing.
  prompts.files = {std::nullopt};
  services.calls.clear();
  EXPECT_EQ(movies.MakeMovie(), S_FALSE);  // cancelled at the prompt
  EXPECT_TRUE(services.spawned.empty());
}

TEST_F(MovieTest, MakeMovieRefusesAPlaceThePlayerCannotWrite) {
  // A missing folder and a folder in place of the file: the write-access
  // message, no job, no player.
  const std::string taken = (env.root / "taken.wmv").string();
  fs::create_directories(taken);
  for (const std::string& path : {(env.root / "missing" / "out.wmv").string(), taken}) {
    prompts.files = {path};
    EXPECT_EQ(movies.MakeMovie(), E_ACCESSDENIED) << path;
    EXPECT_EQ(prompts.shown.back(),
              "Failed to create movie file.\nWrite access was prevented to the file or folder location of:\n" + path);
  }
  EXPECT_TRUE(services.spawned.empty());
  // -1 means no job value was stored for either refused path, so the access check runs before
  // anything is written.
  EXPECT_EQ(env.GetDword(kMovieJobSection, u"SizeWidth"), -1);

  // An existing movie file is replaced by the player.
  const std::string existing = (env.root / "old.wmv").string();
  // Creates an empty file: an ordinary existing file passes the check and is left for the player
  // to replace.
  std::fclose(std::fopen(existing.c_str(), "w"));
  prompts.files = {existing};
  EXPECT_EQ(movies.MakeMovie(), S_OK);
  EXPECT_EQ(services.spawned.size(), 1u);
}

// The interval is the truncated rate, for example 29.97 gives 29. Fractional, zero, negative and
// NaN rates all give 1, so the writer never divides by zero.
TEST(TestMovie, CheckIntervalIsOncePerSecondAndNeverZero) {
  const std::pair<double, uint32_t> cases[] = {{30, 30},  {29.970027923583984, 29}, {1, 1},
                                               {0.5, 1},  {0, 1},                  {-3, 1},
                                               {std::numeric_limits<double>::quiet_NaN(), 1}};
  for (const auto& [fps, interval] : cases) EXPECT_EQ(TestMovieCheckInterval(fps), interval) << fps;
}

// Seeding the CRT generator makes the frame contents repeatable. At 10 fps for 2 seconds that is
// 20 frames, checked every 10 frames, so progress is reported at frames 0 and 10.
TEST(TestMovie, WrittenMovieIsReadByFfprobe) {
  JobsEnvironment env;
  platform::CrtSrand(1);
  const std::string path = (env.root / "test.wmv").string();
  FakeProgress progress;
  const TestMovieOutcome out = WriteTestMovie(platform::Utf8ToUtf16(path), Small(10), 2, 2, u"Tool", progress);
  EXPECT_EQ(out.hr, S_OK);
  EXPECT_EQ(out.framesWritten, 20u);
  EXPECT_TRUE(progress.started && progress.stopped);
  EXPECT_EQ(progress.lines, (std::vector<std::u16string>{u"Creating Test Movie File", u"test.wmv"}));
  EXPECT_EQ(progress.total, 20u);
  EXPECT_EQ(progress.reported, (std::vector<uint32_t>{0, 10}));
  EXPECT_EQ(ProbeMovie(path), "wmv2,160,120,20");
}

// Frames are drawn at the 768x576 render size, but the probe sees only the 720x576 encoded size at
// 25 fps.
TEST(TestMovie, DvdRowDrawsAtRenderSizeAndEncodesAtMovieSize) {
  JobsEnvironment env;
  const std::string path = (env.root / "dvd.wmv").string();
  FakeProgress progress;
  const MovieResolutionEntry dvd{720, 576, 25, 768, 576, 4, 3};
  const TestMovieOutcome out = WriteTestMovie(platform::Utf8ToUtf16(path), dvd, 1, 0, u"Tool", progress);
  EXPECT_EQ(out.hr, S_OK);
  EXPECT_EQ(ProbeMovie(path), "wmv2,720,576,25");
}

// At 30 fps for 3 seconds the movie would be 90 frames, checked every 30. The second check, after
// frame 30, cancels, which leaves frames 0 to 30. hr stays S_OK and the shorter file remains
// readable.
TEST(TestMovie, CancelEndsAtTheNextCheckAndKeepsTheShorterMovie) {
  JobsEnvironment env;
  const std::string path = (env.root / "short.wmv").string();
  FakeProgress progress;
  progress.cancelAtCheck = 2;
  const TestMovieOutcome out = WriteTestMovie(platform::Utf8ToUtf16(path), Small(30), 3, 2, u"Tool", progress);
  EXPECT_EQ(out.hr, S_OK);
  EXPECT_TRUE(out.cancelled);
  EXPECT_EQ(out.framesWritten, 31u);  // checks after frames 0 and 30
  EXPECT_EQ(progress.checks, 2);
  EXPECT_EQ(ProbeMovie(path), "wmv2,160,120,31");
}

TEST(TestMovie, SlowRatesAndZeroSizesAreRefusedOrGuarded) {
  JobsEnvironment env;
  FakeProgress progress;
  // Half a frame per second: checks every frame instead of dividing by zero.
  const std::string slow = (env.root / "slow.wmv").string();
  // 0.5 fps for 8 seconds gives 4 frames, and with an interval of 1 each frame is checked.
  const TestMovieOutcome out = WriteTestMovie(platform::Utf8ToUtf16(slow), Small(0.5), 8, 2, u"Tool", progress);
  EXPECT_EQ(out.hr, S_OK);
  EXPECT_EQ(out.framesWritten, 4u);
  EXPECT_EQ(progress.checks, 4);

  // Zero render width, zero render height, zero movie width and zero rate are each refused with
  // E_INVALIDARG before Start runs and before any file is created.
  const MovieResolutionEntry bad[] = {{160, 120, 10, 0, 120, 0, 0}, {160, 120, 10, 160, 0, 0, 0},
                                      {0, 120, 10, 160, 120, 0, 0}, {160, 120, 0, 160, 120, 0, 0}};
  for (const MovieResolutionEntry& entry : bad) {
    const std::string path = (env.root / "bad.wmv").string();
    FakeProgress none;
    EXPECT_EQ(WriteTestMovie(platform::Utf8ToUtf16(path), entry, 1, 2, u"Tool", none).hr, E_INVALIDARG);
    EXPECT_FALSE(none.started);
    EXPECT_FALSE(fs::exists(path));
  }
}

// Row 0 of the US list is 320x200 at 30 fps, so a length of 1 gives 30 frames. The folder opened
// is the movie's parent, and the dialog title is the full product name.
TEST_F(MovieTest, TestMovieCommandOpensTheFolderOrExplainsTheFailure) {
  FakeProgress progress;
  const std::string path = (env.root / "try.wmv").string();
  prompts.files = {path};
  settings.SetLength(1);
  EXPECT_EQ(movies.MakeTestMovie(progress), S_OK);
  EXPECT_EQ(services.opened, (std::vector<std::string>{env.root.string()}));
  EXPECT_TRUE(prompts.shown.empty());
  EXPECT_EQ(ProbeMovie(path), "wmv2,320,200,30");
  EXPECT_EQ(progress.title, env.info.FullProductName());

  // A target that is a folder cannot be written: the write-access message
  // with the full path, and no folder is opened.
  const std::string folder = (env.root / "taken.wmv").string();
  fs::create_directories(folder);
  prompts.files = {folder};
  services.opened.clear();
  EXPECT_EQ(movies.MakeTestMovie(progress), E_ACCESSDENIED);
  EXPECT_TRUE(services.opened.empty());
  EXPECT_EQ(prompts.shown.back(),
            "Failed to create movie file.\nWrite access was prevented to the file or folder location of:\n" + folder);
  // Failures other than access denial show the HRESULT in hex, without the path.
  EXPECT_EQ(platform::Utf16ToUtf8(TestMovieErrorText(E_ABORT, u"x")), "Failed to create movie file.\nError Code = 0x80004004");
}

// With both display variables removed, this progress sink must still let a 10-frame write finish
// without being cancelled.
TEST(TestMovie, ProgressDialogOnItsOwnThreadLetsTheMovieRunWithoutADisplay) {
  JobsEnvironment env;
  ::unsetenv("DISPLAY");
  ::unsetenv("WAYLAND_DISPLAY");
  const std::string path = (env.root / "shown.wmv").string();
  ProgressDialogTestMovieProgress progress;
  const TestMovieOutcome out = WriteTestMovie(platform::Utf8ToUtf16(path), Small(10), 1, 1, u"Tool", progress);
  EXPECT_EQ(out.hr, S_OK);
  EXPECT_FALSE(out.cancelled);
  EXPECT_EQ(out.framesWritten, 10u);
}

// Settings that were never given Init have no current row, so both commands return S_FALSE before
// prompting or touching services.
TEST_F(MovieTest, WithoutAResolutionRowBothCommandsDoNothing) {
  MovieOutputSettings empty(store);  // never filled: no current row
  MovieCommands none{player, doc, env.info, services, prompts, empty};
  FakeProgress progress;
  EXPECT_EQ(none.MakeMovie(), S_FALSE);
  EXPECT_EQ(none.MakeTestMovie(progress), S_FALSE);
  EXPECT_TRUE(prompts.filters.empty());
  EXPECT_TRUE(services.calls.empty());

  // The movie command may pick a length and a row of the list.
  settings.SetLength(90);
  settings.ChooseResolution(2);
  EXPECT_EQ(settings.Length(), 90);
  EXPECT_EQ(settings.SelectedRow(), std::optional<size_t>(2));
}
