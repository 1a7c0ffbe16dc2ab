/*
 * Tests the options dialog's slot list and the import of a package into a slot. Six rows stand for
 * three user and three common slots. Each row's tick mirrors a per-slot flag in the screen-saver
 * active section, and its title comes from the slot's document. ImportSlotModel is loaded from a
 * package path first, then asked for titles and button states. Its ImportToSlot answers its
 * questions from shell_'s queued answers and reports through shell_'s prompts.
 */
#include "options_fixture.h"
#include "options_library/import_slot.h"
#include "options_library/slot_list.h"
#include "scene_model/screen_saver_slots.h"

using namespace mendrix;
using namespace scene_model;

class SlotList : public OptionsTest {};

// With no documents and no flags, every row shows Unused, is ticked and is marked missing. Item
// data is the slot number for user rows, and 0x1000000 plus the number for global rows.
TEST_F(SlotList, NoDocumentsGiveSixUnusedTickedGreyRows) {
  const std::vector<SlotRow> rows = ReadSlotRows(info());
  ASSERT_EQ(rows.size(), 6u);
  const char* labels[] = {"Slot 1", "Slot 2", "Slot 3", "Global Slot 1", "Global Slot 2", "Global Slot 3"};
  const uint32_t data[] = {1, 2, 3, 0x1000001, 0x1000002, 0x1000003};
  for (size_t i = 0; i < 6; ++i) {
    EXPECT_EQ(platform::Utf16ToUtf8(rows[i].label), labels[i]);
    EXPECT_EQ(rows[i].title, u"Unused");
    EXPECT_EQ(rows[i].itemData, data[i]);
    EXPECT_TRUE(rows[i].checked);
    EXPECT_TRUE(rows[i].missing);
  }
}

// Two settings dialogs open at once: each writes back only what its user
// changed, so neither undoes the other's toggles.
TEST_F(SlotList, TwoDialogsKeepEachOthersChanges) {
  // Global Slot 1 starts off, so ticking it in the second dialog is a change from what that dialog
  // read.
  SetDword(kScreenSaverActiveSection, u"Slot-G001", 0);
  std::vector<SlotRow> first = ReadSlotRows(info()), second = ReadSlotRows(info());
  first[0].checked = false;   // Slot 1 off
  second[1].checked = false;  // Slot 2 off
  second[3].checked = true;   // Global Slot 1 on
  WriteSlotFlags(info(), first);
  // The second write must not turn Slot 1 back on, even though the second dialog still showed it
  // ticked.
  WriteSlotFlags(info(), second);
  EXPECT_EQ(GetDword(kScreenSaverActiveSection, u"Slot-U001"), 0);
  EXPECT_EQ(GetDword(kScreenSaverActiveSection, u"Slot-U002"), 0);
  EXPECT_EQ(GetDword(kScreenSaverActiveSection, u"Slot-G001"), 1);
  // A dialog that reads after the first wrote and changes nothing writes nothing.
  std::vector<SlotRow> third = ReadSlotRows(info());
  // Slot 1 is turned on from outside after third read it. Since third changed nothing, its write
  // leaves that flag alone.
  SetDword(kScreenSaverActiveSection, u"Slot-U001", 1);
  WriteSlotFlags(info(), third);
  EXPECT_EQ(GetDword(kScreenSaverActiveSection, u"Slot-U001"), 1);
}

TEST_F(SlotList, RowsShowTitlesAndFlagsAsThePlayerReadsThem) {
  // Slot 2 has an empty title and Slot 3 holds no document, yet both show Unused and neither is
  // missing. Missing follows whether a file is there, not whether it loads.
  WriteDocument(UserSlot(1), u"Aurora");
  WriteDocument(UserSlot(2), u"");
  fs::create_directories(UserSlot(3).parent_path());
  std::ofstream(UserSlot(3)) << "not a document";
  WriteDocument(CommonSlot(2), u"Shared");
  SetDword(kScreenSaverActiveSection, u"Slot-G002", 0);
  // A flag that is not a DWORD does not switch a slot off: the player plays it.
  SetString(kScreenSaverActiveSection, u"Slot-U001", u"0");
  // A DWORD of 7, not just 1, also shows ticked.
  SetDword(kScreenSaverActiveSection, u"Slot-U002", 7);

  const std::vector<SlotRow> rows = ReadSlotRows(info());
  struct Expect {
    const char* title;
    bool checked;
    bool missing;
  };
  const Expect expected[] = {{"Aurora", true, false}, {"Unused", true, false}, {"Unused", true, false},
                             {"Unused", true, true},  {"Shared", false, false}, {"Unused", true, true}};
  for (size_t i = 0; i < 6; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(platform::Utf16ToUtf8(rows[i].title), expected[i].title);
    EXPECT_EQ(rows[i].checked, expected[i].checked);
    EXPECT_EQ(rows[i].missing, expected[i].missing);
  }
  // OK leaves the text flag's slot on (it was shown ticked) and keeps Global Slot 2 off.
  WriteSlotFlags(info(), rows);
  EXPECT_EQ(GetDword(kScreenSaverActiveSection, u"Slot-G002"), 0);
  EXPECT_TRUE(IsScreenSaverSlotActive(info(), SlotScope::User, 1));
}

TEST(SlotItems, DataNamesTheSlotOrNothing) {
  struct Case {
    uint32_t data;
    bool valid;
    SlotScope scope;
    int n;
  };
  // In these cases the low value gives the slot number and 0x1000000 marks the common scope. Other
  // high values, such as 0x2000001 and 0x0F000001, name no slot.
  const Case cases[] = {{1, true, SlotScope::User, 1},
                        {3, true, SlotScope::User, 3},
                        {0x1000002, true, SlotScope::Common, 2},
                        {0x2000001, false, SlotScope::User, 0},
                        {0x0F000001, false, SlotScope::User, 0}};
  for (const Case& c : cases) {
    const auto slot = SlotFromItemData(c.data);
    ASSERT_EQ(slot.has_value(), c.valid) << c.data;
    if (slot) {
      EXPECT_EQ(slot->scope, c.scope);
      EXPECT_EQ(slot->n, c.n);
    }
  }
  // The figures fit 16 being taken off the width first: (316 - 16) / 3 = 100 for active, doubled
  // to 200 for title. For 317, 301 / 3 is also 100 by integer division.
  EXPECT_EQ(SlotColumnWidths(316, 16).active, 100);
  EXPECT_EQ(SlotColumnWidths(316, 16).title, 200);
  EXPECT_EQ(SlotColumnWidths(317, 16).title, 200);  // width / 3 * 2
}

class ImportSlot : public OptionsTest {
 protected:
  // Writes a package document with the given title to one fixed path, so each call replaces the
  // previous package.
  fs::path Package(const std::u16string& title) {
    const fs::path path = root_ / "in" / "package.pmdlip";
    WriteDocument(path, title);
    return path;
  }
  void Load(ImportSlotModel& model, const fs::path& path) { model.Load(info(), platform::Utf8ToUtf16(path.string())); }
};

// An empty title imports as Untitled, and an unused slot is filled without a question. The only
// prompt is the success message.
TEST_F(ImportSlot, UntitledPackageGoesIntoAnEmptySlotWithoutAsking) {
  ImportSlotModel model;
    Load(model, Package(u""));
  ASSERT_TRUE(model.loaded());
  EXPECT_EQ(model.importingTitle(), u"Untitled");
  EXPECT_EQ(model.slotTitle(2), u"Unused");
  EXPECT_FALSE(model.slotExists(2));
  EXPECT_TRUE(model.slotButtonEnabled(2));
  EXPECT_EQ(model.ImportToSlot(info(), 2), IDOK);
  EXPECT_EQ(TitleOf(UserSlot(2)), "Untitled");
  EXPECT_EQ(shell_.prompts, std::vector<std::string>{"The package file was successfully imported."});
}

TEST_F(ImportSlot, ReplacingAskesFirstAndNoKeepsTheSlot) {
  WriteDocument(UserSlot(1), u"Old");
  ImportSlotModel model;
    Load(model, Package(u"New"));
  EXPECT_EQ(model.slotTitle(1), u"Old");
  // Answering IDNO to the replace question keeps the old document, yet the call still returns
  // IDOK. IDYES then replaces it, and IDOK acknowledges the success message, for three prompts in
  // all.
  shell_.answers = {IDNO};
  EXPECT_EQ(model.ImportToSlot(info(), 1), IDOK);
  EXPECT_EQ(TitleOf(UserSlot(1)), "Old");
  shell_.answers = {IDYES, IDOK};
  EXPECT_EQ(model.ImportToSlot(info(), 1), IDOK);
  EXPECT_EQ(TitleOf(UserSlot(1)), "New");
  EXPECT_EQ(shell_.prompts.size(), 3u);
}

TEST_F(ImportSlot, InactiveSlotOffersToBecomeActive) {
  // The slot file is removed each round, so no replace question comes first. The single answer
  // alone decides whether Slot-U003 becomes 1 or stays 0.
  for (int answer : {IDNO, IDYES}) {
    SetDword(kScreenSaverActiveSection, u"Slot-U003", 0);
    fs::remove(UserSlot(3));
    ImportSlotModel model;
    Load(model, Package(u"P"));
    shell_.prompts.clear();
    shell_.answers = {answer};
    EXPECT_EQ(model.ImportToSlot(info(), 3), IDOK);
    ASSERT_EQ(shell_.prompts.size(), 1u);
    EXPECT_EQ(shell_.prompts[0].rfind("The chosen screen saver slot is not currently selected as active", 0), 0u);
    EXPECT_EQ(GetDword(kScreenSaverActiveSection, u"Slot-U003"), answer == IDYES ? 1 : 0);
  }
}

TEST_F(ImportSlot, PackageThatDoesNotLoadImportsNothing) {
  fs::create_directories(root_ / "in");
  std::ofstream(root_ / "in" / "bad.pmdlip") << "garbage";
  // The message says why, as the studio's open failures do.
  const std::pair<fs::path, std::string> cases[] = {
      {root_ / "in" / "bad.pmdlip", "The file is not a document."},
      {root_ / "in" / "missing.pmdlip", "The file does not exist."},
  };
  // Both a non-document and a missing file leave the model unloaded with slot buttons disabled.
  // Each gives one prompt with the reason after a blank line, and ImportToSlot returns IDCANCEL
  // without writing the slot.
  for (const auto& [path, reason] : cases) {
    shell_.prompts.clear();
    ImportSlotModel model;
    Load(model, path);
    EXPECT_FALSE(model.loaded());
    EXPECT_FALSE(model.slotButtonEnabled(1));
    EXPECT_EQ(shell_.prompts, std::vector<std::string>{
                                  "The package file did not load successfully and cannot be imported.\n\n" + reason});
    EXPECT_EQ(model.ImportToSlot(info(), 1), IDCANCEL);
    EXPECT_FALSE(fs::exists(UserSlot(1)));
  }
}

TEST_F(ImportSlot, SlotThatCannotBeWrittenSaysSoAndKeepsTheFlag) {
  ImportSlotModel model;
    Load(model, Package(u"P"));
  // A folder in the slot file's place cannot be replaced by the save.
  fs::create_directories(UserSlot(1));
  // The one queued answer goes to the first prompt, so the failure message is the second prompt.
  shell_.answers = {IDYES};
  EXPECT_EQ(model.ImportToSlot(info(), 1), IDOK);
  ASSERT_EQ(shell_.prompts.size(), 2u);
  EXPECT_EQ(shell_.prompts[1], "The package file failed to import.");
  EXPECT_TRUE(fs::is_directory(UserSlot(1)));
  // The flag stays as it read before the import, -1 here, so a failed import ticks nothing.
  EXPECT_EQ(GetDword(kScreenSaverActiveSection, u"Slot-U001"), -1);
}
