/*
 * Tests MovieOutputSettings. The country, or a stored format, picks NTSC, PAL or both, and that
 * fixes the resolution list. Profile values are read through a MovieSettingsStore, checked against
 * the lists, and written back when they fall outside them. Helpers for lengths, frame counts, rate
 * text and smoothing levels are covered as well. MemoryStore keeps values in a map, so tests can
 * see exactly what was written, and the last test runs the registry-backed store in a
 * JobsEnvironment.
 */
#include "studio/document/jobs/movie_output_settings.h"

#include <gtest/gtest.h>

#include <map>

#include "jobs_fixture.h"

using namespace studio::document;

namespace {

// An unset mask reads as nullopt, which gives the shortest smoothing list.
class MemoryStore : public MovieSettingsStore {
 public:
  std::optional<uint32_t> ReadProfileDword(const char16_t* name) override {
    const auto it = values.find(name);
    if (it == values.end()) return std::nullopt;
    return it->second;
  }
  void WriteProfileDword(const char16_t* name, uint32_t value) override { values[name] = value; }
  std::optional<uint32_t> ReadMultiSampleMask() override { return mask; }
  std::map<std::u16string, uint32_t> values;
  std::optional<uint32_t> mask;
};

// Labels come out in list order.
std::vector<std::string> Labels(const MovieOutputSettings& s) {
  std::vector<std::string> out;
  for (const MovieResolutionRow* row : s.ResolutionRows()) out.push_back(row->label);
  return out;
}

bool AnyLabelHas(const MovieOutputSettings& s, const char* text) {
  for (const std::string& label : Labels(s))
    if (label.find(text) != std::string::npos) return true;
  return false;
}

}  // namespace

// The NTSC list has 25 rows, PAL 23 and both 29. The two lists therefore share rows. An
// unrecognised country such as the one from "C" gets both.
TEST(MovieSettings, CountryChoosesTheVideoStandard) {
  struct Case {
    const char* locale;
    int format;
    size_t rows;
  };
  const Case cases[] = {
      {"en_US.UTF-8", kVideoFormatNtsc, 25}, {"de_DE.UTF-8", kVideoFormatBoth, 29},
      {"en_GB.UTF-8", kVideoFormatPal, 23},  {"es_mx", kVideoFormatNtsc, 25},
      {"C", kVideoFormatBoth, 29},           {"en_ZA@euro", kVideoFormatPal, 23},
  };
  for (const Case& c : cases) {
    MemoryStore store;
    MovieOutputSettings s(store);
    s.Init(CountryOfLocale(c.locale));
    EXPECT_EQ(s.VideoFormat(), c.format) << c.locale;
    EXPECT_EQ(s.ResolutionRows().size(), c.rows) << c.locale;
    EXPECT_EQ(s.SelectedRow(), std::optional<size_t>(0)) << c.locale;
    // Init works out the format from the country but never stores it.
    EXPECT_EQ(store.values.count(u"MovieVideoFormat"), 0u) << "the country is held in memory only";
  }
  MemoryStore us;
  MovieOutputSettings s(us);
  s.Init("US");
  EXPECT_FALSE(AnyLabelHas(s, "PAL"));
  EXPECT_TRUE(AnyLabelHas(s, "(NTSC)"));
}

// Customize stores the chosen format, 1 for the PAL radio alone. It refills the list and resets
// the selection to row 0, with Current pointing at row 0's entry.
TEST(MovieSettings, CustomizeStoresTheFormatAndRefillsFromTheFirstRow) {
  MemoryStore store;
  MovieOutputSettings s(store);
  s.Init("US");
  s.ChooseResolution(5);
  s.Customize(VideoFormatFromRadios({false, true}));
  EXPECT_EQ(store.values[u"MovieVideoFormat"], 1u);
  EXPECT_FALSE(AnyLabelHas(s, "NTSC"));
  EXPECT_EQ(s.SelectedRow(), std::optional<size_t>(0));
  EXPECT_EQ(s.Current(), &s.ResolutionRows()[0]->entry);

  // Neither radio checked: both lists, stored as -1; a stored format beats the country.
  s.Customize(VideoFormatFromRadios({false, false}));
  EXPECT_EQ(store.values[u"MovieVideoFormat"], 0xFFFFFFFFu);
  EXPECT_EQ(s.ResolutionRows().size(), 29u);
  store.values[u"MovieVideoFormat"] = 0;
  MovieOutputSettings again(store);
  again.Init("DE");
  EXPECT_EQ(again.VideoFormat(), kVideoFormatNtsc);
  EXPECT_EQ(RadiosForVideoFormat(kVideoFormatBoth).ntsc || RadiosForVideoFormat(kVideoFormatBoth).pal, false);
}

// Row 8 is encoded at 720x576 but drawn 1048 wide for 16:9. Row 11 is NTSC, drawn 654 wide, at a
// rate that is exactly a float. Rate text trims to two decimals, and whole rates print without
// decimals.
TEST(MovieSettings, ResolutionRowsHoldTheirSizesAndRates) {
  const auto rows = MovieResolutionRowsFor(kVideoFormatBoth);  // every row, in list order
  ASSERT_EQ(rows.size(), 29u);
  const MovieResolutionRow& dvd = *rows[8];  // DVD widescreen PAL
  EXPECT_STREQ(dvd.label, "  720 x 576     DVD Widescreen (16:9 PAL)");
  EXPECT_EQ(dvd.entry.renderWidth, 1048);
  EXPECT_EQ(dvd.entry.aspectX, 16);
  EXPECT_EQ(dvd.entry.aspectY, 9);
  const MovieResolutionRow& ntsc = *rows[11];
  EXPECT_EQ(ntsc.entry.renderWidth, 654);
  EXPECT_EQ(ntsc.entry.framesPerSecond, 29.970027923583984);
  EXPECT_EQ(static_cast<double>(static_cast<float>(ntsc.entry.framesPerSecond)), ntsc.entry.framesPerSecond);
  EXPECT_EQ(FrameRateText(ntsc.entry.framesPerSecond), "29.97");
  EXPECT_EQ(FrameRateText(30), "30");
  EXPECT_EQ(rows[0]->entry.renderWidth, rows[0]->entry.width);
  EXPECT_EQ(rows[0]->entry.aspectX, 0);
  EXPECT_STREQ(rows.back()->label, "2048 x 1080   2K");
}

TEST(MovieSettings, SmoothingListFollowsThePlayersLevels) {
  using Items = std::vector<MovieListItem>;
  // Mask 10 offers the 2x and 4x anti-alias levels, each valued by its factor. The downscales are
  // always offered, valued at 256 times their factor.
  EXPECT_EQ(MovieSmoothingItems(10u), (Items{{"Off", 0},
                                             {"Anti-Alias 2x", 2},
                                             {"Anti-Alias 4x", 4},
                                             {"Downscale 2x", 512},
                                             {"Downscale 3x", 768},
                                             {"Downscale 4x", 1024}}));
  // Without a mask, only Off and the three downscales remain. A full mask adds the 14 levels 2 to
  // 15 and no others.
  EXPECT_EQ(MovieSmoothingItems(std::nullopt).size(), 4u);
  EXPECT_EQ(MovieSmoothingItems(0xFFFFFFFFu).size(), 4u + 14u);  // 2..15 only
  EXPECT_EQ(MovieQualityItems(), (Items{{"High", 2}, {"Medium", 1}, {"Low", 0}}));
}

// Mask 2 lacks 4x, so the stored 4 falls back to Off and is written back. Quality 7 is in no list
// and falls back to High, value 2. A length of 0 is raised to 1 when read.
TEST(MovieSettings, StoredChoicesTheListsLackFallBackAndAreOverwritten) {
  MemoryStore store;
  store.mask = 2;  // 2x only
  store.values[u"MovieSmoothing"] = 4;
  store.values[u"MovieQuality"] = 7;
  store.values[u"MovieLength"] = 0;
  MovieOutputSettings s(store);
  s.Init("");
  EXPECT_EQ(s.Smoothing(), 0);
  EXPECT_EQ(store.values[u"MovieSmoothing"], 0u);
  EXPECT_EQ(s.Quality(), 2);
  EXPECT_EQ(store.values[u"MovieQuality"], 2u);
  EXPECT_EQ(s.Length(), 1);
  EXPECT_EQ(s.LengthText(), "0:01");

  // The player found 4x since: only the smoothing list is refilled.
  store.mask = 10;
  store.values[u"MovieSmoothing"] = 4;
  s.ChooseResolution(3);
  s.Fill(true);
  EXPECT_EQ(s.Smoothing(), 4);
  EXPECT_EQ(s.SelectedRow(), std::optional<size_t>(3));
  s.ChooseSmoothing(s.SmoothingItems().size() - 1);
  EXPECT_EQ(store.values[u"MovieSmoothing"], 1024u);
  s.ChooseQuality(2);
  EXPECT_EQ(store.values[u"MovieQuality"], 0u);
}

TEST(MovieSettings, LengthShowsAsMinutesAndSecondsAndIsCapped) {
  // 65535 seconds is 1092 minutes and 15 seconds, and the seconds are always shown as two digits.
  EXPECT_EQ(FormatMovieLength(65535), "1092:15");
  EXPECT_EQ(FormatMovieLength(60), "1:00");
  EXPECT_EQ(FormatMovieLength(5), "0:05");

  MemoryStore store;
  MovieOutputSettings s(store);
  s.Init("");
  // SetLength clamps to 1..65535 and stores the clamped value, so 72000 becomes 65535 and 0
  // becomes 1.
  s.SetLength(1200 * 60);
  EXPECT_EQ(s.Length(), 65535);
  EXPECT_EQ(store.values[u"MovieLength"], 65535u);
  s.SetLength(0);
  EXPECT_EQ(s.Length(), 1);
  EXPECT_EQ(s.LengthText(), "0:01");
}

TEST(MovieSettings, TypedLengthIsDigitsOrMinutesAndSeconds) {
  // Accepted input is digits or minutes:seconds with surrounding spaces, and seconds above 59 are
  // allowed. Empty text, a missing side, a second colon, signs, decimals and words are refused.
  const std::pair<const char*, bool> cases[] = {{"90", true},    {" 1:75 ", true}, {"0", true},   {"0:00", true},
                                                {"", false},     {"  ", false},    {"1:", false}, {":30", false},
                                                {"1:2:3", false}, {"-5", false},   {"1.5", false}, {"soon", false}};
  for (const auto& [text, accepted] : cases) EXPECT_EQ(IsMovieLengthText(text), accepted) << text;

  MemoryStore store;
  MovieOutputSettings s(store);
  s.Init("");
  for (const auto& [given, kept] : {std::pair<uint32_t, uint16_t>{0, 1}, {90, 90}, {70000, 65535}}) {
    s.SetLength(given);
    EXPECT_EQ(s.Length(), kept);
    EXPECT_EQ(store.values[u"MovieLength"], kept);
  }
}

// Frames are the rate times the seconds, rounded half up: 29.97 times 10 is 299.7, giving 300, and
// 0.4 gives 0.
TEST(MovieSettings, FrameCountRoundsHalfUp) {
  EXPECT_EQ(MovieFrameCount(30, 10), 300u);
  EXPECT_EQ(MovieFrameCount(29.970027923583984, 10), 300u);
  EXPECT_EQ(MovieFrameCount(24, 0), 0u);
  EXPECT_EQ(MovieFrameCount(0.4, 1), 0u);
}

// The mask lives in the product's "Settings" section and the profile in "Studio\\Settings". The
// store reads both. Mask 10 gives six smoothing items, and the unset smoothing is written back as
// 0.
TEST(MovieSettings, RegistryStoreReadsTheProfileAndThePlayersMask) {
  JobsEnvironment env;
  env.SetDword(u"Settings", u"D3DCAP-MultiSampleTypesW", 10);
  env.SetDword(u"Studio\\Settings", u"MovieQuality", 1);
  RegistryMovieSettingsStore store(env.info);
  MovieOutputSettings s(store);
  s.Init("GB");
  EXPECT_EQ(s.Quality(), 1);
  EXPECT_EQ(s.SmoothingItems().size(), 6u);
  EXPECT_EQ(env.GetDword(u"Studio\\Settings", u"MovieSmoothing"), 0);
}
