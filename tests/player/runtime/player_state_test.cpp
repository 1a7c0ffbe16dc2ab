// Quality values from the settings store: defaults and clamps.
#include <gtest/gtest.h>

#include "foundation/settings.h"
#include "platform/registry/registry_fixture.h"
#include "player/runtime/player_state.h"

namespace {

constexpr const char16_t* kMaker = u"Vexmora";
constexpr const char16_t* kProduct = u"Prismadel";

TEST(PlayerState, QualityValuesAreReadWithDefaultsAndClamps) {
  struct Case {
    bool present;
    DWORD value;
    int expected;
  } cases[] = {{false, 0, 5}, {true, 0, 0}, {true, 7, 7}, {true, 10, 10}, {true, 11, 10}, {true, 0xFFFFFFFF, 10}};
  for (const Case& c : cases) {
    TempRegistryRoot store;
    if (c.present) {
      ASSERT_EQ(nsTolvar::WriteSettingDword(HKEY_CURRENT_USER, kMaker, kProduct, u"Settings\\ScreenSaver",
                                            u"QualityResolution", c.value), S_OK);
      ASSERT_EQ(nsTolvar::WriteSettingDword(HKEY_CURRENT_USER, kMaker, kProduct, u"Settings\\ScreenSaver",
                                            u"QualityMultiplier", c.value), S_OK);
    }
    PlayerState state;
    state.QualityResolution = state.QualityMultiplier = -1;
    LoadQualitySettings(state, kMaker, kProduct);
    EXPECT_EQ(state.QualityResolution, c.expected) << c.value;
    EXPECT_EQ(state.QualityMultiplier, c.expected) << c.value;
  }
}

TEST(PlayerState, AStringValueCountsAsAbsent) {
  TempRegistryRoot store;
  ASSERT_EQ(nsTolvar::WriteSettingString(u"9", HKEY_CURRENT_USER, kMaker, kProduct, u"Settings\\ScreenSaver",
                                         u"QualityMultiplier"), S_OK);
  PlayerState state;
  LoadQualitySettings(state, kMaker, kProduct);
  EXPECT_EQ(state.QualityMultiplier, 5);
  EXPECT_EQ(state.logHeader, std::string(79, '=') + "\n");
}

}  // namespace
