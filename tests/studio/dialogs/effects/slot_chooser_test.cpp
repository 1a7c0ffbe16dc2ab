/*
 * Tests SlotChooser, which reads a folder of ScreenSaver<n>.pmdli files and builds one row per
 * slot. Each row has a title, an enabled state for its button and an enabled state for its field.
 * The first constructor argument selects open mode when true and save mode when false. Row 0
 * stands for slot 1. SaveSlot writes a real titled document through CdxDataFile at Path(n).
 * PressSlot records the slot, can fill a message, and returns false where the caller treats the
 * press as a cancel.
 */
#include "studio/dialogs/effects/slot_chooser.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "scene_model/data_file.h"

using namespace scene_model;
using namespace studio::dialogs;

namespace fs = std::filesystem;

namespace {

class SlotChooserTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id keeps parallel runs from sharing a folder.
    dir_ = fs::path(::testing::TempDir()) / ("slots_" + std::to_string(getpid()));
    fs::create_directories(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }

  std::u16string Folder() const {
    // Adds the trailing separator and widens byte by byte, which holds only for ASCII paths.
    const std::string s = dir_.string() + "/";
    return std::u16string(s.begin(), s.end());
  }
  void SaveSlot(int n, const std::u16string& title) {
    CdxDataFile document;
    document.SetTitle(&title);
    // An ASSERT inside a void helper returns from the helper only, and the calling test carries
    // on.
    ASSERT_EQ(document.Save(Path(n).c_str(), 0), S_OK);
  }
  std::string Path(int n) const { return (dir_ / ("ScreenSaver" + std::to_string(n) + ".pmdli")).string(); }

  fs::path dir_;
};

}  // namespace

TEST_F(SlotChooserTest, OpenModeWithOneSlot) {
  // Only slot 2 has a file. In open mode, only its row, index 1, has an enabled button and field.
  SaveSlot(2, u"Aquarium");
  SlotChooser chooser(true, Folder());
  EXPECT_FALSE(chooser.TitleShown());
  EXPECT_TRUE(chooser.InstructionShown());
  const auto& rows = chooser.Rows();
  EXPECT_EQ(rows[0].title, u"Unused");
  EXPECT_EQ(rows[1].title, u"Aquarium");
  EXPECT_EQ(rows[2].title, u"Unused");
  EXPECT_FALSE(rows[0].buttonEnabled);
  EXPECT_TRUE(rows[1].buttonEnabled);
  EXPECT_FALSE(rows[2].buttonEnabled);
  EXPECT_FALSE(rows[0].fieldEnabled);
  EXPECT_TRUE(rows[1].fieldEnabled);
  EXPECT_TRUE(chooser.PressSlot(2, nullptr));
  EXPECT_EQ(chooser.slot, 2);
}

TEST_F(SlotChooserTest, TitleRules) {
  SaveSlot(1, u"");
  // A file that does not parse as a document.
  std::ofstream(Path(3)) << "not a document";
  SlotChooser chooser(true, Folder());
  const auto& rows = chooser.Rows();
  // An empty stored title reads "Untitled".
  EXPECT_EQ(rows[0].title, u"Untitled");
  EXPECT_EQ(rows[1].title, u"Unused");
  // A damaged file reads "Unused" but stays open to choose: the open reports it.
  EXPECT_EQ(rows[2].title, u"Unused");
  EXPECT_TRUE(rows[2].buttonEnabled);
  EXPECT_TRUE(rows[2].fieldEnabled);
}

TEST_F(SlotChooserTest, SaveModeNeedsATitle) {
  SlotChooser chooser(false, Folder());
  EXPECT_TRUE(chooser.TitleShown());
  EXPECT_FALSE(chooser.InstructionShown());
  // In save mode every slot can be pressed, but no field is enabled.
  for (const SlotChoiceRow& row : chooser.Rows()) {
    EXPECT_EQ(row.title, u"Unused");
    EXPECT_TRUE(row.buttonEnabled);
    EXPECT_FALSE(row.fieldEnabled);
  }
  std::u16string message;
  // Pressing with no title refuses the press and writes the prompt into the message.
  EXPECT_FALSE(chooser.PressSlot(1, &message));
  EXPECT_EQ(message, u"Please enter a name for this screen saver slot.");
  EXPECT_EQ(chooser.slot, 1);  // kept, though the caller sees a cancel
  chooser.title = u"Garden";
  EXPECT_TRUE(chooser.PressSlot(3, &message));
  EXPECT_EQ(chooser.slot, 3);
  // Even with a title set, PressSlot(4) is refused.
  EXPECT_FALSE(chooser.PressSlot(4, nullptr));
}
