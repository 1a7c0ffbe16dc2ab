// The main window built and torn down with its documents: panes and icon at
// start, opening, editing, undo and saving, recent files, refused files, a
// failed save, closing with unsaved work, and prompts replaced while a
// document is open.
#include "main_frame_fixture.h"

#include <sys/stat.h>

#include <wx/bmpbuttn.h>
#include <wx/button.h>
#include <wx/choice.h>
#include <wx/listbox.h>

#include "studio/shell/ribbon/ribbon_builder.h"

using namespace scene_model;
using namespace studio::document;

namespace studio::shell {
namespace {

TEST_F(MainFrameTest, OpensWithItsPanesAndANewDocument) {
  for (int pane : {kPaneObjects, kPaneAxis, kPaneGeneral}) EXPECT_TRUE(frame_->IsPaneShown(pane)) << pane;
  EXPECT_FALSE(MessageBarShown(frame_));
  // The window's icon is the launcher's picture: the prism, light blue under its apex.
  const wxIconBundle& icons = frame_->GetIcons();
  ASSERT_GE(icons.GetIconCount(), 4u);
  const wxIcon icon = icons.GetIcon(wxSize(32, 32), wxIconBundle::FALLBACK_NONE);
  ASSERT_TRUE(icon.IsOk());
  wxBitmap bitmap;
  bitmap.CopyFromIcon(icon);
  const wxImage picture = bitmap.ConvertToImage();
  EXPECT_GT(picture.GetBlue(16, 9), 200);
  EXPECT_LT(picture.GetRed(16, 9), picture.GetBlue(16, 9));
  ASSERT_TRUE(manager_->FileNew());
  ASSERT_NE(Doc(), nullptr);
  EXPECT_EQ(Doc()->Core().Record().SceneList().size(), 1u);
  EXPECT_EQ(Lights(), 1u);
  EXPECT_TRUE(prompts_->errors.empty());

  // A property pane's command shows its page; the same command again hides the pane.
  frame_->TogglePane(kIdViewMotion);
  EXPECT_TRUE(frame_->IsPaneShown(kPaneGeneral));
  frame_->TogglePane(kIdViewMotion);
  EXPECT_FALSE(frame_->IsPaneShown(kPaneGeneral));
  frame_->TogglePane(kIdViewObjects);
  EXPECT_FALSE(frame_->IsPaneShown(kPaneObjects));
}

TEST_F(MainFrameTest, OpensEditsUndoesRedoesAndSaves) {
  ASSERT_FALSE(Demo().empty());
  ASSERT_TRUE(manager_->OpenPath(wxString::FromUTF8(Demo())));
  ASSERT_NE(Doc(), nullptr);
  const size_t objects = Objects();
  const size_t lights = Lights();
  EXPECT_GT(objects, 0u);
  EXPECT_FALSE(Doc()->IsModified());

  Doc()->Core().AddLightSource(true, true);
  EXPECT_EQ(Lights(), lights + 1);
  EXPECT_TRUE(Doc()->IsModified());
  ASSERT_TRUE(Doc()->GetCommandProcessor()->CanUndo());

  Command(wxID_UNDO);
  EXPECT_EQ(Lights(), lights);
  EXPECT_EQ(Objects(), objects);
  Command(wxID_REDO);
  EXPECT_EQ(Lights(), lights + 1);

  // The menu's object commands: copy, paste, delete, each undoable.
  CdxDataObject* first = Doc()->Core().CurrentScene()->ObjectList().front().get();
  Doc()->Core().SetSelection(Doc()->Core().CurrentScene(), first);
  Command(wxID_COPY);
  Command(wxID_PASTE);
  EXPECT_EQ(Objects(), objects + 1);
  Command(wxID_UNDO);
  EXPECT_EQ(Objects(), objects);
  Command(wxID_REDO);
  EXPECT_EQ(Objects(), objects + 1);
  Command(wxID_UNDO);

  const std::string saved = root_ + "/saved.pmdli";
  ASSERT_TRUE(Doc()->OnSaveDocument(wxString::FromUTF8(saved)));
  EXPECT_FALSE(Doc()->IsModified());
  EXPECT_TRUE(fs::exists(saved));

  // The saved file opens again with the edit in it.
  ASSERT_TRUE(manager_->OpenPath(wxString::FromUTF8(saved)));
  EXPECT_EQ(Lights(), lights + 1);
  EXPECT_EQ(Objects(), objects);
  EXPECT_TRUE(prompts_->errors.empty());
}

TEST_F(MainFrameTest, RecentFilesAreKeptInTheProfile) {
  ASSERT_FALSE(Demo().empty());
  const std::string copy = root_ + "/copy.pmdli";
  fs::copy_file(Demo(), copy);
  ASSERT_TRUE(manager_->OpenPath(wxString::FromUTF8(Demo())));
  ASSERT_TRUE(manager_->OpenPath(wxString::FromUTF8(copy)));
  ASSERT_EQ(manager_->GetFileHistory()->GetCount(), 2u);
  manager_->SaveRecentFiles();
  HKEY stored = nullptr;
  ASSERT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, u"Software\\Vexmora\\Prismadel\\Studio\\Recent File List", 0, KEY_READ,
                          &stored),
            ERROR_SUCCESS);
  RegCloseKey(stored);

  // The next run starts with an empty list and reads it back in the same order.
  wxFileHistory* history = manager_->GetFileHistory();
  while (history->GetCount() > 0) history->RemoveFileFromHistory(0);
  manager_->LoadRecentFiles();
  ASSERT_EQ(history->GetCount(), 2u);
  EXPECT_EQ(std::string(history->GetHistoryFile(0).utf8_str()), copy);
  EXPECT_EQ(std::string(history->GetHistoryFile(1).utf8_str()), Demo());
}

// The Options sheet's second page chooses the ribbon's quick access buttons:
// a command added from a tab shows in the header, the choice is kept in the
// user's settings and the next start shows it; Cancel keeps what was there.
TEST_F(MainFrameTest, QuickAccessButtonsChosenInOptionsAreKeptForTheNextStart) {
  ribbon::StudioRibbon& ribbon = *frame_->Ribbon();
  const std::vector<uint32_t> before = ribbon.QuickAccess();
  ASSERT_EQ(before, ribbon.DefaultQuickAccess());
  ASSERT_FALSE(LoadQuickAccess().has_value());
  const auto pressNamed = [](wxWindow& dialog, const wxString& label) {
    std::function<wxButton*(wxWindow*)> find = [&](wxWindow* parent) -> wxButton* {
      for (wxWindow* child : parent->GetChildren()) {
        if (auto* button = dynamic_cast<wxButton*>(child); button && button->GetLabel() == label) return button;
        if (wxButton* inner = find(child)) return inner;
      }
      return nullptr;
    };
    wxButton* button = find(&dialog);
    if (!button) {
      ADD_FAILURE() << "no button " << label;
      return;
    }
    wxCommandEvent press(wxEVT_BUTTON, button->GetId());
    press.SetEventObject(button);
    button->GetEventHandler()->ProcessEvent(press);
  };
  // On the page: the Home tab's first command, moved to the front of the buttons.
  std::string added;
  const auto choose = [&](wxDialog& dialog, int answer) {
    std::vector<wxListBox*> lists;
    wxChoice* from = nullptr;
    std::function<void(wxWindow*)> collect = [&](wxWindow* parent) {
      for (wxWindow* child : parent->GetChildren()) {
        if (auto* list = dynamic_cast<wxListBox*>(child)) lists.push_back(list);
        if (auto* choice = dynamic_cast<wxChoice*>(child); choice && !from) from = choice;
        collect(child);
      }
    };
    collect(&dialog);
    if (lists.size() != 2 || !from) {
      ADD_FAILURE() << "the page has no command lists";
      dialog.EndModal(wxID_CANCEL);
      return;
    }
    from->SetSelection(from->FindString("Home"));
    wxCommandEvent picked(wxEVT_CHOICE, from->GetId());
    picked.SetEventObject(from);
    picked.SetInt(from->GetSelection());
    from->GetEventHandler()->ProcessEvent(picked);
    lists[0]->SetSelection(0);
    added = lists[0]->GetString(0).utf8_string();
    wxCommandEvent row(wxEVT_LISTBOX, lists[0]->GetId());
    row.SetEventObject(lists[0]);
    row.SetInt(0);
    lists[0]->GetEventHandler()->ProcessEvent(row);
    pressNamed(dialog, "&Add >>");
    while (lists[1]->GetSelection() > 0) pressNamed(dialog, "Move &Up");
    if (auto* end = wxDynamicCast(dialog.FindWindow(answer), wxButton)) {
      wxCommandEvent press(wxEVT_BUTTON, answer);
      press.SetEventObject(end);
      end->GetEventHandler()->ProcessEvent(press);
    } else {
      ADD_FAILURE() << "no button " << answer;
      dialog.EndModal(answer);
    }
  };
  {
    ModalCloser modals;
    modals.step = [&](wxDialog& dialog) { choose(dialog, wxID_CANCEL); };
    ribbon::RibbonCommand options;
    options.id = commands::kAppOptions;
    ASSERT_TRUE(frame_->SendRibbonCommand(options));
    PumpEvents();
    EXPECT_EQ(modals.opened, 1);
  }
  EXPECT_EQ(ribbon.QuickAccess(), before);
  EXPECT_FALSE(LoadQuickAccess().has_value());
  {
    ModalCloser modals;
    modals.step = [&](wxDialog& dialog) { choose(dialog, wxID_OK); };
    ribbon::RibbonCommand options;
    options.id = commands::kAppOptions;
    ASSERT_TRUE(frame_->SendRibbonCommand(options));
    PumpEvents();
  }
  ASSERT_EQ(ribbon.QuickAccess().size(), before.size() + 1);
  const uint32_t command = ribbon.QuickAccess().front();
  EXPECT_EQ(ribbon.CommandLabel(command), added);
  // The header shows it, first, as a button that runs the command.
  std::vector<uint32_t> header;
  for (wxWindow* child : ribbon.GetChildren()) {
    if (dynamic_cast<wxBitmapButton*>(child)) {
      if (const uint32_t shown = ribbon.CommandOfWindow(child->GetId())) header.push_back(shown);
    }
  }
  EXPECT_NE(std::find(header.begin(), header.end(), command), header.end());
  EXPECT_EQ(LoadQuickAccess(), ribbon.QuickAccess());

  // The next start.
  prompts_->saveAnswer = StudioPrompts::SaveAnswer::Discard;
  frame_->Close(true);
  PumpEvents();
  frame_ = new MainFrame(manager_, "Prismadel Studio");
  frame_->SetPrompts(std::make_unique<test_support::FakeStudioPrompts>(record_));
  frame_->Show();
  PumpEvents();
  EXPECT_EQ(frame_->Ribbon()->QuickAccess().front(), command);
  EXPECT_EQ(frame_->Ribbon()->QuickAccess().size(), before.size() + 1);
}

// The open document keeps the frame's core dialogs: prompts replaced after it
// was made answer its questions (the delete question here).
TEST_F(MainFrameTest, EditorPromptsReplacedWhileADocumentIsOpenAnswerItsQuestions) {
  ASSERT_TRUE(manager_->FileNew());
  StudioDocument& core = Doc()->Core();
  core.InsertObject2D(1);
  ASSERT_NE(core.SelectedObject(), nullptr);
  const size_t objects = Objects();
  test_support::EditorPromptLog later;
  later.yes = true;
  later.yesNoCancel = PromptAnswer::Cancel;
  frame_->SetEditorPrompts(std::make_unique<test_support::FakeUiPrompts>(later));
  Command(wxID_DELETE);
  ASSERT_EQ(later.asked.size(), 1u);
  EXPECT_NE(later.asked[0].find(u"object is about to be deleted"), std::u16string::npos);
  EXPECT_EQ(Objects(), objects - 1);
  EXPECT_TRUE(editor_.asked.empty());
  // The fixture's prompts again, since these go with the test's body.
  frame_->SetEditorPrompts(std::make_unique<test_support::FakeUiPrompts>(editor_));
  core.InsertObject2D(1);
  Command(wxID_DELETE);
  EXPECT_EQ(editor_.asked.size(), 1u);
  EXPECT_EQ(later.asked.size(), 1u);
}

TEST_F(MainFrameTest, RefusedFilesKeepTheCurrentDocument) {
  ASSERT_TRUE(manager_->FileNew());
  Doc()->Core().AddLightSource(true, true);
  ConfigDoc* before = Doc();
  const size_t lights = Lights();

  const std::string damaged = root_ + "/damaged.pmdli";
  std::ofstream(damaged) << "not a document at all";
  const std::string missing = root_ + "/missing.pmdli";
  // A document of a later format: the demo with its version one above ours.
  ASSERT_FALSE(Demo().empty());
  const std::string newer = root_ + "/newer.pmdli";
  {
    std::ifstream in(Demo(), std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    ASSERT_GT(bytes.size(), 8u);
    bytes[4] = static_cast<char>(bytes[4] + 1);
    std::ofstream(newer, std::ios::binary) << bytes;
  }
  // A pipe where a document should be would keep the window waiting for ever.
  const std::string pipe = root_ + "/pipe.pmdli";
  ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0);
  struct Case {
    std::string path;
    const char* says;
  };
  for (const Case& c : {Case{damaged, "Failed to open document."}, Case{missing, "does not exist"},
                        Case{newer, "newer version of this product"}, Case{pipe, "Failed to open document."}}) {
    const std::string& path = c.path;
    prompts_->errors.clear();
    EXPECT_FALSE(manager_->OpenPath(wxString::FromUTF8(path))) << path;
    ASSERT_EQ(prompts_->errors.size(), 1u) << path;
    EXPECT_NE(prompts_->errors[0].find(c.says), std::string::npos) << prompts_->errors[0];
    EXPECT_EQ(Doc(), before) << path;
    EXPECT_EQ(Lights(), lights) << path;
    EXPECT_TRUE(Doc()->IsModified()) << path;
    EXPECT_EQ(prompts_->saveQuestions, 0) << path;
  }
}

TEST_F(MainFrameTest, FailedSaveKeepsTheDocumentModifiedAndSaysWhy) {
  ASSERT_TRUE(manager_->FileNew());
  const std::string target = root_ + "/no-such-folder/x.pmdli";
  EXPECT_FALSE(Doc()->OnSaveDocument(wxString::FromUTF8(target)));
  EXPECT_TRUE(Doc()->IsModified());
  ASSERT_EQ(prompts_->errors.size(), 1u);
  EXPECT_NE(prompts_->errors[0].find("Failed to save document."), std::string::npos);
  EXPECT_GT(prompts_->errors[0].size(), std::string("Failed to save document.\n\n").size());
  EXPECT_FALSE(fs::exists(target));
}

TEST_F(MainFrameTest, ClosingAsksAboutUnsavedWork) {
  ASSERT_TRUE(manager_->FileNew());
  ASSERT_TRUE(Doc()->IsModified());
  prompts_->saveAnswer = StudioPrompts::SaveAnswer::Cancel;
  EXPECT_FALSE(frame_->Close(false));
  PumpEvents();
  EXPECT_EQ(prompts_->saveQuestions, 1);
  ASSERT_NE(Doc(), nullptr);

  prompts_->saveAnswer = StudioPrompts::SaveAnswer::Discard;
  EXPECT_TRUE(frame_->Close(false));
  PumpEvents();
  EXPECT_EQ(prompts_->saveQuestions, 2);
  frame_ = nullptr;  // destroyed
}

}  // namespace
}  // namespace studio::shell
