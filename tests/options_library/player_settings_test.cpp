/*
 * Tests how the player's quality and eco settings are read, limited and written, together with the
 * pure rules for smoothing lists, redraw times and rate labels. Fixture tests put DWORD or text
 * values in the private store, then check what the Read functions return. Write tests call the
 * Write functions and read the stored values back with GetDword. The Smoothing and EcoRules tests
 * use no store.
 */
#include "options_fixture.h"
#include "options_library/player_settings.h"
#include "options_library/screen_saver_settings.h"

using namespace mendrix;

namespace {
// Converts the entries to UTF-8 so that expected lists can be compared as vectors of std::string.
std::vector<std::string> Texts(const SmoothingChoices& c) {
  std::vector<std::string> out;
  for (const ComboEntry& e : c.entries) out.push_back(platform::Utf16ToUtf8(e.text));
  return out;
}
}  // namespace

class QualitySettings : public OptionsTest {};

TEST_F(QualitySettings, NothingRecordedGivesDefaultsAndTryEntries) {
  const QualityValues v = ReadQualityValues(info());
  EXPECT_EQ(v.resolution, 5u);
  EXPECT_EQ(v.multiplier, 5u);
  const SmoothingChoices fs = SmoothingChoicesFor(v.maskFullScreen, v.samplesFullScreen);
  const SmoothingChoices w = SmoothingChoicesFor(v.maskWindowed, v.samplesWindowed);
  // With no mask recorded, the list offers "try 4x" after Off and selects it.
  EXPECT_EQ(Texts(fs), (std::vector<std::string>{"Off", "try 4x"}));
  EXPECT_EQ(fs.selected, 1);
  EXPECT_EQ(platform::Utf16ToUtf8(SmoothingMessage(fs, w)), "(Populated after preview.)");
}

TEST_F(QualitySettings, StoredValuesAreLimited) {
  struct Case {
    const char16_t* name;
    DWORD stored;
    uint32_t shown;
  };
  // Resolution is capped at 10, so both 12 and 0xFFFFFFFF show 10. Full-screen samples are capped
  // at 16, so 99 shows 16 and 15 is kept. A multiplier of 0 is kept as it is.
  const Case cases[] = {{u"QualityResolution", 12, 10}, {u"QualityResolution", 0xFFFFFFFFu, 10},
                        {u"QualityMultiplier", 0, 0},   {u"QualityMultiplier", 7, 7},
                        {u"QualityMultiSampleTypeFS", 15, 15}, {u"QualityMultiSampleTypeFS", 99, 16}};
  for (const Case& c : cases) {
    SetDword(kScreenSaverSection, c.name, c.stored);
    const QualityValues v = ReadQualityValues(info());
    // The case's setting name picks which field of the values is compared.
    const uint32_t got = std::u16string_view(c.name) == u"QualityResolution"   ? v.resolution
                         : std::u16string_view(c.name) == u"QualityMultiplier" ? v.multiplier
                                                                                : v.samplesFullScreen;
    EXPECT_EQ(got, c.shown) << platform::Utf16ToUtf8(c.name) << " " << c.stored;
  }
}

TEST(Smoothing, ListsFollowTheRecordedMasks) {
  struct Case {
    uint32_t mask;
    uint32_t stored;
    std::vector<std::string> texts;
    int selected;
    int reset;
  };
  // Bit k of the mask adds "(k+1)x": 0b1010 gives 2x and 4x, and a stored 4 selects index 2. When
  // the stored count is not in the list, as with 4 on mask 0 or 16 on 0x7FFE, the selection is -1.
  // The reset value (3 for 0x7FFE) is then used instead.
  const Case cases[] = {
      {0b1010, 4, {"Off", " 2x", " 4x"}, 2, 2},
      {0, 4, {"Off"}, -1, 0},
      {0xFFFFFFFEu & 0x7FFF, 16, {"Off", " 2x", " 3x", " 4x", " 5x", " 6x", " 7x", " 8x", " 9x", " 10x", " 11x",
                                  " 12x", " 13x", " 14x", " 15x"}, -1, 3},
      {0b0010, 0, {"Off", " 2x"}, 0, 1},
      {kMaskNotRecorded, 0, {"Off"}, 0, 0},
  };
  for (const Case& c : cases) {
    const SmoothingChoices s = SmoothingChoicesFor(c.mask, c.stored);
    EXPECT_EQ(Texts(s), c.texts) << c.mask;
    EXPECT_EQ(s.selected, c.selected) << c.mask;
    EXPECT_EQ(DefaultSmoothingSelection(s), c.reset) << c.mask;
  }
  // Two lists holding only Off give no message. A list that offers 2x gives the performance note.
  const SmoothingChoices none = SmoothingChoicesFor(0, 4);
  EXPECT_EQ(SmoothingMessage(none, none), u"");
  const SmoothingChoices two = SmoothingChoicesFor(0b10, 4);
  EXPECT_EQ(platform::Utf16ToUtf8(SmoothingMessage(none, two)), "(Higher setting may affect performance.)");
  // OK with nothing selected keeps the stored count, never a list error value.
  EXPECT_EQ(SmoothingToStore(none, -1, 4), 4u);
  // Index 1 of the 0b10 list is " 2x", so 2 is stored in place of the previous 4.
  EXPECT_EQ(SmoothingToStore(two, 1, 4), 2u);
}

TEST_F(QualitySettings, OkStoresWhatTheDialogShows) {
  // The multiplier of 99 is stored as 10, so writing limits the value just as reading does.
  WriteQualityValues(info(), 3, 99, 2, 0);
  EXPECT_EQ(GetDword(kScreenSaverSection, u"QualityResolution"), 3);
  EXPECT_EQ(GetDword(kScreenSaverSection, u"QualityMultiplier"), 10);
  EXPECT_EQ(GetDword(kScreenSaverSection, u"QualityMultiSampleTypeFS"), 2);
  EXPECT_EQ(GetDword(kScreenSaverSection, u"QualityMultiSampleTypeW"), 0);
}

class EcoSettings : public OptionsTest {};

TEST_F(EcoSettings, StoredDelaysAreShownLimited) {
  struct Case {
    DWORD stored;
    bool on;
    int time;
    const char* label;
  };
  // Zero means off: the time shows 33 and the label is Maximum. Other delays are clamped to 5–1000
  // ms and the label is 1000 divided by the time, with the fraction dropped. So 3 gives 5 and 200
  // Hertz, 16 gives 62, 33 gives 30, and 2000 or 0xFFFFFFFF gives 1000 and 1 Hertz.
  const Case cases[] = {{0, false, 33, "Maximum"},   {3, true, 5, "200 Hertz"}, {2000, true, 1000, "1 Hertz"},
                        {16, true, 16, "62 Hertz"}, {33, true, 33, "30 Hertz"}, {0xFFFFFFFFu, true, 1000, "1 Hertz"}};
  for (const Case& c : cases) {
    SetDword(kScreenSaverSection, u"AcDelay", c.stored);
    const EcoValues v = ReadEcoValues(info());
    EXPECT_EQ(v.mainsOn, c.on) << c.stored;
    EXPECT_EQ(v.mainsTime, c.time) << c.stored;
    EXPECT_EQ(platform::Utf16ToUtf8(RateLabel(v.mainsOn, v.mainsTime)), c.label) << c.stored;
  }
}

TEST_F(EcoSettings, ValuesStoredAsTextAreIgnored) {
  // Each value is stored as text, so the reads below give their defaults, just as if nothing had
  // been stored.
  SetString(kScreenSaverSection, u"BatteryLowSlow", u"1");
  SetString(kScreenSaverSection, u"AcDelay", u"7");
  SetString(kScreenSaverSection, u"QualityResolution", u"9");
  const EcoValues eco = ReadEcoValues(info());
  EXPECT_FALSE(eco.lowBatterySlow);
  EXPECT_FALSE(eco.mainsOn);
  EXPECT_EQ(platform::Utf16ToUtf8(RateLabel(eco.mainsOn, eco.mainsTime)), "Maximum");
  EXPECT_EQ(ReadQualityValues(info()).resolution, 5u);
  // The player reads them with the same function: no pacing, default quality.
  EXPECT_EQ(ReadScreenSaverSetting(info(), kScreenSaverSection, u"AcDelay", 0), 0u);
  EXPECT_EQ(ReadScreenSaverSetting(info(), kScreenSaverSection, u"QualityResolution", 5), 5u);
  // The same name stored as a DWORD is read back.
  SetDword(kScreenSaverSection, u"BatteryLowSlow", 1);
  EXPECT_TRUE(ReadEcoValues(info()).lowBatterySlow);
}

TEST(EcoRules, TypingSpinningAndLimits) {
  // The clamp range is 5 to 1000.
  EXPECT_EQ(ClampRedrawTime(2), 5);
  EXPECT_EQ(ClampRedrawTime(-7), 5);
  EXPECT_EQ(ClampRedrawTime(1001), 1000);
  // A step of -1 adds one and a step of +1 subtracts one, and the result never goes below 5.
  EXPECT_EQ(SpinRedrawTime(33, -1), 34);  // the up arrow lengthens
  EXPECT_EQ(SpinRedrawTime(33, 1), 32);
  EXPECT_EQ(SpinRedrawTime(5, 1), 5);
  // Unlimited while typing: the label uses the limited time, the field keeps the text.
  EXPECT_EQ(platform::Utf16ToUtf8(RateLabel(true, 2)), "200 Hertz");
  // Spaces around the number and negative values are accepted. 32767 passes, while 32768 fails, as
  // do text and fractions.
  const std::pair<const char16_t*, int> good[] = {{u"40", 40}, {u" 7 ", 7}, {u"-3", -3}, {u"32767", 32767}};
  for (const auto& [text, value] : good) {
    int v = 0;
    EXPECT_TRUE(ParseRedrawTime(text, &v));
    EXPECT_EQ(v, value);
  }
  for (const char16_t* bad : {u"", u"abc", u"4x", u"32768", u"1.5"}) {
    int v = 0;
    EXPECT_FALSE(ParseRedrawTime(bad, &v)) << platform::Utf16ToUtf8(bad);
  }
}

TEST_F(EcoSettings, OkStoresZeroForAnUntickedDelay) {
  EcoValues v;
  v.mainsOn = false;
  v.mainsTime = 200;
  v.batteryOn = true;
  v.batteryTime = 2;
  v.lowBatterySlow = true;
  // The unticked mains delay is stored as 0, whatever its time of 200. The battery time of 2 is
  // stored as 5 after clamping, and the true flag is stored as 1.
  WriteEcoValues(info(), v);
  EXPECT_EQ(GetDword(kScreenSaverSection, u"AcDelay"), 0);
  EXPECT_EQ(GetDword(kScreenSaverSection, u"BatteryDelay"), 5);
  EXPECT_EQ(GetDword(kScreenSaverSection, u"BatteryLowSlow"), 1);
}
