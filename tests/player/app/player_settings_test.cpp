/*
 * Tests the pure clamp helpers, then reads the screen-saver section of the settings into the app
 * state and into the global Player() qualities. A missing key and a value of the wrong type both
 * give the defaults, and a raw read of an oversized text fails without writing its output.
 */
#include "player/app/player_settings.h"

#include "app_test_env.h"

using namespace player::app;
using namespace player::runtime;

namespace {

// The rows fit a rule of the delay minus 4, floored at 0 and capped at 1000: 33 gives 29 and 5000
// gives 1000; the two values with the top bit set give 0.
TEST(PlayerSettings, Clamps) {
  const struct {
    uint32_t delay;
    int interval;
  } delays[] = {{0, 0}, {3, 0}, {4, 0}, {33, 29}, {1004, 1000}, {5000, 1000}, {0xFFFFFFF0u, 0}, {0x80000000u, 0}};
  for (const auto& d : delays) EXPECT_EQ(FrameIntervalFromDelay(d.delay), d.interval) << d.delay;
  // Quality is capped at 10 and the multisample type at 16.
  EXPECT_EQ(ClampQuality(10), 10u);
  EXPECT_EQ(ClampQuality(11), 10u);
  EXPECT_EQ(ClampQuality(0xFFFFFFFFu), 10u);
  EXPECT_EQ(ClampMultiSampleType(15), 15u);
  EXPECT_EQ(ClampMultiSampleType(20), 16u);
}

class PlayerSettingsStore : public PlayerAppTest {};

TEST_F(PlayerSettingsStore, DefaultsWithoutAnyKey) {
  PlayerAppState app;
  ReadScreenSaverSettings(info_, app, Player());
  ReadMultiSampleType(info_, app);
  // With no key stored, both intervals are 0, both qualities are 5 and the multisample type is 4.
  EXPECT_EQ(app.acInterval, 0);
  EXPECT_EQ(app.batteryInterval, 0);
  EXPECT_EQ(app.batteryLowSlow, 0u);
  EXPECT_EQ(Player().QualityResolution, 5);
  EXPECT_EQ(Player().QualityMultiplier, 5);
  EXPECT_EQ(app.multiSampleType, 4u);
}

TEST_F(PlayerSettingsStore, StoredValuesBecomeGlobals) {
  SetDword(kScreenSaverSection, u"AcDelay", 33);
  SetDword(kScreenSaverSection, u"BatteryDelay", 5000);
  SetDword(kScreenSaverSection, u"BatteryLowSlow", 1);
  SetDword(kScreenSaverSection, u"QualityResolution", 12);
  SetDword(kScreenSaverSection, u"QualityMultiplier", 3);
  SetDword(kScreenSaverSection, u"QualityMultiSampleTypeW", 20);
  SetDword(kScreenSaverSection, u"QualityMultiSampleTypeFS", 2);
  PlayerAppState app;
  ReadScreenSaverSettings(info_, app, Player());
  // Worked: a delay of 33 gives 29, a battery delay of 5000 is capped at 1000, and a resolution of
  // 12 is capped at 10.
  EXPECT_EQ(app.acInterval, 29);
  EXPECT_EQ(app.batteryInterval, 1000);
  EXPECT_EQ(app.batteryLowSlow, 1u);
  EXPECT_EQ(Player().QualityResolution, 10);
  EXPECT_EQ(Player().QualityMultiplier, 3);
  ReadMultiSampleType(info_, app);
  EXPECT_EQ(app.multiSampleType, 2u);  // full screen
  // Once windowed, the "W" value is used in place of the "FS" one, and its 20 is capped at 16.
  app.windowed = true;
  ReadMultiSampleType(info_, app);
  EXPECT_EQ(app.multiSampleType, 16u);
}

TEST_F(PlayerSettingsStore, ValuesOfAnotherTypeCountAsAbsent) {
  // As in the options library's dialogs: a text "7" is no delay of 7 ms (nor
  // the 51 ms its four bytes would make), and a text quality is the default.
  SetString(kScreenSaverSection, u"BatteryLowSlow", u"1");
  SetString(kScreenSaverSection, u"AcDelay", u"7");
  SetString(kScreenSaverSection, u"BatteryDelay", u"!");
  SetString(kScreenSaverSection, u"QualityResolution", u"9");
  SetString(kScreenSaverSection, u"QualityMultiplier", u"");
  SetString(kScreenSaverSection, u"QualityMultiSampleTypeFS", u"8");
  PlayerAppState app;
  // Seeding 77 shows that a mistyped delay resets the interval to 0 rather than leaving it as it
  // was.
  app.acInterval = app.batteryInterval = 77;
  EXPECT_EQ(ReadBatteryLowSlow(info_, app), TYPE_E_TYPEMISMATCH);
  ReadScreenSaverSettings(info_, app, Player());
  ReadMultiSampleType(info_, app);
  EXPECT_EQ(app.batteryLowSlow, 0u);
  EXPECT_EQ(app.acInterval, 0);
  EXPECT_EQ(app.batteryInterval, 0);
  EXPECT_EQ(Player().QualityResolution, 5);
  EXPECT_EQ(Player().QualityMultiplier, 5);
  EXPECT_EQ(app.multiSampleType, 4u);
}

TEST_F(PlayerSettingsStore, RawReadsOfTheMovieJob) {
  uint32_t value = 9;
  SetString(kScreenSaverSection, u"QualityResolution", u"long text");
  // The text does not fit a 32-bit read, so the call fails and value keeps its 9.
  EXPECT_EQ(ReadSettingRaw32(info_, kScreenSaverSection, u"QualityResolution", &value), HRESULT_FROM_WIN32(234));
  EXPECT_EQ(value, 9u);
}

}  // namespace
