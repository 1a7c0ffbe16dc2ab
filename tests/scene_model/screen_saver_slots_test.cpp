#include "scene_model/screen_saver_slots.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include "foundation/product_info.h"
#include "foundation/settings.h"
#include "scene_model/data_file.h"
#include "platform/core/text.h"

using namespace scene_model;

namespace fs = std::filesystem;
using platform::Utf16ToUtf8;

class ScreenSaverSlots : public ::testing::Test {
 protected:
  void SetUp() override {
    root_ = fs::path(::testing::TempDir()) / ("slots_" + std::to_string(getpid()));
    fs::remove_all(root_);
    fs::create_directories(root_ / "common");
    setenv("XDG_DATA_HOME", (root_ / "data").c_str(), 1);
    setenv("PRISMADEL_COMMON_DATA", (root_ / "common").c_str(), 1);
    setenv("PRISMADEL_REGISTRY_ROOT", (root_ / "registry").c_str(), 1);
    nsTolvar::ProductInfo::Load(info_);
  }
  void TearDown() override { fs::remove_all(root_); }

  std::string Slot(SlotScope scope, int n) {
    return Utf16ToUtf8(ScreenSaverSlotPath(ScreenSaverSlotFolder(info_, scope), n));
  }
  // The all-users folder is the installer's to make.
  void MakeSlot(SlotScope scope, int n) {
    fs::create_directories(fs::path(Slot(scope, n)).parent_path());
    std::ofstream(Slot(scope, n)) << "x";
  }
  void SetFlag(SlotScope scope, int n, DWORD value) {
    nsTolvar::WriteSettingDword(HKEY_CURRENT_USER, maker().c_str(), product().c_str(), kScreenSaverActiveSection,
                                ScreenSaverSlotFlagName(scope, n).c_str(), value);
  }
  std::u16string maker() const { return info_.RegistryMakerName(); }
  std::u16string product() const { return info_.RegistryProductName(); }

  fs::path root_;
  nsTolvar::ProductInfo info_;
};

TEST_F(ScreenSaverSlots, NamesAreBuiltByConcatenation) {
  EXPECT_EQ(ScreenSaverSlotFlagName(SlotScope::User, 1), u"Slot-U001");
  EXPECT_EQ(ScreenSaverSlotFlagName(SlotScope::Common, 3), u"Slot-G003");
  // A folder holding printf directives stays text.
  EXPECT_EQ(ScreenSaverSlotPath(u"/home/a%s%d/", 2), u"/home/a%s%d/ScreenSaver2.pmdli");
}

TEST_F(ScreenSaverSlots, NoDocumentsCountNothingButMakeTheUserFolder) {
  for (const bool common : {false, true}) {
    uint32_t active = 9, inactive = 9;
    ASSERT_EQ(CountScreenSaverSlots(info_, &active, common, &inactive), S_OK);
    EXPECT_EQ(active, 0u);
    EXPECT_EQ(inactive, 0u);
    EXPECT_TRUE(fs::is_directory(root_ / "data" / "Vexmora" / "Prismadel"));
    // Counted or not, the all-users folder is left to the installer.
    EXPECT_FALSE(fs::exists(root_ / "common" / "Vexmora")) << common;
  }
}

TEST_F(ScreenSaverSlots, FlagsDecideActiveOnlyForDocumentsThatExist) {
  struct Case {
    SlotScope scope;
    int n;
    bool document;
    int flag;  // -1 none, -2 a text value
  } cases[] = {
      {SlotScope::User, 1, true, -1},     // no flag: active
      {SlotScope::User, 2, true, 0},      // 0: inactive
      {SlotScope::User, 3, true, 5},      // 5: active
      {SlotScope::Common, 1, true, -2},   // a text flag: active
      {SlotScope::Common, 2, false, 1},   // flag without a document: not in use
      {SlotScope::Common, 3, true, 0},    // inactive
  };
  for (const auto& c : cases) {
    if (c.document) MakeSlot(c.scope, c.n);
    if (c.flag >= 0) SetFlag(c.scope, c.n, static_cast<DWORD>(c.flag));
    if (c.flag == -2) {
      nsTolvar::WriteSettingString(u"0", HKEY_CURRENT_USER, maker().c_str(), product().c_str(),
                                   kScreenSaverActiveSection, ScreenSaverSlotFlagName(c.scope, c.n).c_str());
    }
  }
  uint32_t active = 0, inactive = 0;
  std::vector<std::u16string> paths;
  ASSERT_EQ(CountScreenSaverSlots(info_, &active, true, &inactive, &paths), S_OK);
  EXPECT_EQ(active, 3u);
  EXPECT_EQ(inactive, 2u);
  ASSERT_EQ(paths.size(), 3u);
  EXPECT_EQ(Utf16ToUtf8(paths[0]), Slot(SlotScope::User, 1));
  EXPECT_EQ(Utf16ToUtf8(paths[1]), Slot(SlotScope::User, 3));
  EXPECT_EQ(Utf16ToUtf8(paths[2]), Slot(SlotScope::Common, 1));

  ASSERT_EQ(CountScreenSaverSlots(info_, &active, false, &inactive), S_OK);
  EXPECT_EQ(active, 2u);
  EXPECT_EQ(inactive, 1u);
}

TEST_F(ScreenSaverSlots, UnusableCommonFolderOnlyMeansNoCommonSlots) {
  MakeSlot(SlotScope::User, 2);
  // The all-users base is a file: nothing can be created below it.
  fs::remove_all(root_ / "common");
  std::ofstream(root_ / "common") << "not a folder";
  uint32_t active = 0, inactive = 0;
  ASSERT_EQ(CountScreenSaverSlots(info_, &active, true, &inactive), S_OK);
  EXPECT_EQ(active, 1u);
  EXPECT_EQ(inactive, 0u);
}

TEST_F(ScreenSaverSlots, TheUserFolderIsPrivateWhicheverProgramMakesItAndSoAreItsDocuments) {
  const auto mode = [](const fs::path& p) {
    struct stat st {};
    return ::stat(p.c_str(), &st) == 0 ? st.st_mode & 07777 : 0u;
  };
  const fs::path folder = root_ / "data" / "Vexmora" / "Prismadel";
  // Made fresh (the player's count comes first on a new account), and found
  // open from an older release.
  for (const bool foundOpen : {false, true}) {
    if (foundOpen) fs::permissions(folder, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                                               fs::perms::others_read | fs::perms::others_exec);
    uint32_t active = 0, inactive = 0;
    ASSERT_EQ(CountScreenSaverSlots(info_, &active, false, &inactive), S_OK);
    EXPECT_EQ(mode(folder), 0700u) << foundOpen;
  }
  CdxDataFile document;
  ASSERT_EQ(document.Save(Slot(SlotScope::User, 1).c_str(), 0), S_OK);
  EXPECT_EQ(mode(Slot(SlotScope::User, 1)), 0600u);
}
