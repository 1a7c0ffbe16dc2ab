// The studio's main window under a display: panes, opening, saving, undo,
// refused files, the upgrade message and closing with unsaved work.
#include "studio/commands/command_ids.h"
#include "studio/commands/window_ids.h"
#include "studio/shell/app/main_frame.h"

#include <gtest/gtest.h>
#include <wx/iconbndl.h>
#include <wx/image.h>
#include <wx/dcclient.h>
#include <wx/dcmemory.h>
#include <wx/settings.h>
#include <wx/utils.h>
#include <stdlib.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <set>
#include <chrono>
#include <thread>
#include <fstream>

#include "foundation/settings.h"
#include "platform/core/text.h"
#include "scene_model/data_file.h"
#include "scene_model/scene_record.h"
#include "studio/shell/app/config_doc.h"
#include "studio/shell/app/shell_dialogs.h"
#include "scene_model/object_record.h"
#include "studio/shell/app/frame_view_owners.h"
#include "studio/dialogs/kit/dialog_harness.h"
#include "studio/dialogs/startup/startup_dialogs.h"
#include "frame_test_support.h"
#include "wx_test_app.h"

#include <wx/dialog.h>
#include <wx/filename.h>
#include <wx/menu.h>
#include <wx/ribbon/bar.h>
#include <wx/textctrl.h>
#include <wx/timer.h>

#include "scene_model/object_record.h"
#include "foundation/product_info.h"
#include "platform/core/text.h"
#include "platform/net/loopback_http_server.h"
#include "studio/dialogs/new_document/template_chooser_dialog.h"
#include "studio/document/jobs/background_jobs.h"
#include "studio/shell/app/template_choice.h"
#include "studio/shell/ribbon/ribbon_controls.h"
#include "studio/templates/templates_fixture.h"

namespace studio {
namespace {

namespace fs = std::filesystem;

// What the prompts were asked; owned by the test, since the frame that owns
// the prompts may be gone before the test looks.
struct PromptRecord {
  std::vector<std::string> errors;
  std::vector<std::string> infos;
  int saveQuestions = 0;
  StudioPrompts::SaveAnswer saveAnswer = StudioPrompts::SaveAnswer::Cancel;
};

class RecordingPrompts : public StudioPrompts {
 public:
  explicit RecordingPrompts(PromptRecord& record) : r_(record) {}
  void Error(const wxString& text) override { r_.errors.push_back(std::string(text.utf8_str())); }
  void Info(const wxString& text) override { r_.infos.push_back(std::string(text.utf8_str())); }
  SaveAnswer AskSave(const wxString&) override {
    ++r_.saveQuestions;
    return r_.saveAnswer;
  }
  bool AskYesNo(const wxString&) override { return true; }
  wxString AskOpenPath(const wxString&) override { return {}; }

 private:
  PromptRecord& r_;
};

// The editors' questions: every question is recorded and answered Cancel, or
// No unless the test wants Yes.
class RecordingUiPrompts : public UiPrompts {
 public:
  RecordingUiPrompts(std::vector<std::u16string>& asked, const bool& answerYes)
      : asked_(asked), answerYes_(answerYes) {}
  PromptAnswer Ask(const std::u16string& text, PromptButtons buttons, PromptIcon) override {
    asked_.push_back(text);
    return buttons == PromptButtons::YesNo ? (answerYes_ ? PromptAnswer::Yes : PromptAnswer::No)
           : buttons == PromptButtons::Ok  ? PromptAnswer::Ok
                                           : PromptAnswer::Cancel;
  }
  std::optional<std::string> PromptForFile(const FilePromptRequest&) override { return std::nullopt; }
  std::optional<std::string> PromptForFolder(const std::string&) override { return std::nullopt; }
  std::optional<uint32_t> ChooseColour(uint32_t, bool) override { return std::nullopt; }
  std::optional<platform::LogFont> ChooseFont(const platform::LogFont&) override { return std::nullopt; }

 private:
  std::vector<std::u16string>& asked_;
  const bool& answerYes_;
};

// Cancels every modal dialog soon after it opens and keeps its title, so a
// command that opens one returns.
class ModalCloser {
 public:
  ModalCloser() {
    timer_.Bind(wxEVT_TIMER, [this](wxTimerEvent&) {
      for (wxWindow* window : wxTopLevelWindows) {
        auto* dialog = dynamic_cast<wxDialog*>(window);
        if (!dialog || !dialog->IsModal()) continue;
        titles.push_back(std::string(dialog->GetTitle().utf8_str()));
        dialog->EndModal(wxID_CANCEL);
      }
    });
    timer_.Start(30);
  }
  std::vector<std::string> titles;

 private:
  wxTimer timer_;
};

void Pump() {
  for (int i = 0; i < 5; ++i) {
    wxTheApp->ProcessPendingEvents();
    wxTheApp->ProcessIdle();
  }
}

class MainFrameTest : public ::testing::Test {
 protected:
  void SetUp() override {
    wxSetAssertHandler(&FailOnAssert);
    root_ = (fs::temp_directory_path() / "studio-frame-XXXXXX").string();
    ASSERT_NE(mkdtemp(root_.data()), nullptr);
    setenv("PRISMADEL_REGISTRY_ROOT", (root_ + "/registry").c_str(), 1);
    // The screen saver slots (Open Screen Saver looks there) and recent files.
    setenv("XDG_DATA_HOME", (root_ + "/data").c_str(), 1);
    // New documents offer no getting-started tasks here.
    ASSERT_EQ(WriteStudioSetting(u"NewShowTasksForBlank", 0), S_OK);
    ASSERT_EQ(WriteStudioSetting(u"NewShowTasks", 0), S_OK);
    manager_ = new DocManagerPlus;
    manager_->RegisterTemplates();
    frame_ = new MainFrame(manager_, "Prismadel Studio");
    frame_->SetPrompts(std::make_unique<RecordingPrompts>(record_));
    frame_->SetEditorPrompts(std::make_unique<RecordingUiPrompts>(asked_, answerYes_));
    frame_->Show();
    Pump();
  }

  void TearDown() override {
    if (frame_) {
      prompts_->saveAnswer = StudioPrompts::SaveAnswer::Discard;
      frame_->Close(true);
      Pump();
    }
    delete manager_;
    fs::remove_all(root_);
  }

  ConfigDoc* Doc() { return frame_->ActiveDocument(); }
  size_t Objects() { return Doc()->Core().CurrentScene()->ObjectList().size(); }
  size_t Lights() { return Doc()->Core().CurrentScene()->LightList().size(); }
  void Command(int id) {
    wxCommandEvent event(wxEVT_MENU, id);
    frame_->GetEventHandler()->ProcessEvent(event);
    Pump();
  }
  std::string Demo() const {
    const char* demo = std::getenv("STUDIO_TEST_DEMO");
    return demo ? demo : "";
  }

  std::string root_;
  DocManagerPlus* manager_ = nullptr;
  MainFrame* frame_ = nullptr;
  PromptRecord record_;
  PromptRecord* prompts_ = &record_;
  std::vector<std::u16string> asked_;
  bool answerYes_ = false;
};

// The frame with the demo document open and one of its objects or lights selected.
class RibbonFrameTest : public MainFrameTest {
 protected:
  void SetUp() override {
    MainFrameTest::SetUp();
    ASSERT_FALSE(Demo().empty());
    ASSERT_TRUE(manager_->OpenPath(wxString::FromUTF8(Demo())));
    ASSERT_NE(Doc(), nullptr);
    Pump();
  }
  StudioDocument& Core() { return Doc()->Core(); }
  CdxDataObject* FirstObject() { return Core().CurrentScene()->ObjectList().front().get(); }
  CdxDataObject* FirstLight() { return Core().CurrentScene()->LightList().front().get(); }
  void Select(CdxDataObject* object) {
    Core().SetSelection(Core().CurrentScene(), object);
    frame_->SelectObject(object, Core().CurrentScene(), &Core().Record());
    Pump();
  }
  ribbon::StudioRibbon& Ribbon() { return *frame_->Ribbon(); }
  ribbon::RibbonCommandHandlers* OwnerOf(uint32_t id) {
    switch (ribbon::FindCommand(id)->owner) {
      case ribbon::CommandOwner::Document: return &frame_->DocumentCommands();
      case ribbon::CommandOwner::Application: return &frame_->ApplicationCommands();
      case ribbon::CommandOwner::MainFrame: return frame_;
      case ribbon::CommandOwner::Ribbon: return nullptr;
    }
    return nullptr;
  }
  // The text a ribbon edit shows.
  std::string EditText(uint32_t id) {
    std::string text;
    Ribbon().GetRibbonEditText(id, text);
    return text;
  }
};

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

// A new document with one red square in the middle of its screen, shown on
// the frame's canvas and in its objects pane.
class FrameViewsTest : public MainFrameTest {
 protected:
  void SetUp() override {
    MainFrameTest::SetUp();
    ASSERT_TRUE(manager_->FileNew());
    StudioDocument& core = Doc()->Core();
    core.InsertObject2D(1);
    object_ = core.SelectedObject();
    ASSERT_NE(object_, nullptr);
    object_->values.position[0] = ValueRange::Of(0.5f, 0.5f);
    object_->values.position[1] = ValueRange::Of(0.5f, 0.5f);
    object_->values.scale[0] = ValueRange::Of(0.2f, 0.2f);
    object_->values.scale[1] = ValueRange::Of(0.2f, 0.2f);
    object_->SetMaterialColor(kOwnMaterialKey, 0xFFFF0000);
    object_->SetModified();
    frame_->UpdateAllViews(ViewHint::ObjectEdited);
    ASSERT_NE(Canvas(), nullptr);
    Settle();
    const studio_view::IntRect screen = Canvas()->View().Layout().Screen();
    ASSERT_GT(screen.Width(), 100);
    centre_ = wxPoint((screen.left + screen.right) / 2, (screen.top + screen.bottom) / 2);
    side_ = screen.Height() / 5;  // the square is a fifth of the screen's height
    width_ = screen.Width();
    height_ = screen.Height();
  }

  studio_view::EditingCanvas* Canvas() { return frame_->CanvasOwner().Canvas(); }
  ObjectsPane& Pane() { return *frame_->ObjectsOwner().Pane(); }
  // The pane's item of an object; invalid when the tree does not show it.
  wxTreeItemId ItemOf(const CdxDataObject* object) {
    return Pane().ItemOf(Pane().Model().FindItemByData(reinterpret_cast<uintptr_t>(object)));
  }
  CdxDataObject* TreeSelection() {
    const TreeItem* item = Pane().ModelItem(Pane().Tree().GetSelection());
    return item ? item->object : nullptr;
  }

  // Waits until the window system has painted the canvas anew at its present
  // size (GTK maps, sizes and paints on its frame clock, not at once).
  void Settle() {
    studio_view::EditingCanvas* canvas = Canvas();
    ASSERT_NE(canvas, nullptr);
    if (canvas != counted_) {  // the canvas of the document shown now
      counted_ = canvas;
      canvas->Bind(wxEVT_PAINT, [this, canvas](wxPaintEvent& event) {
        ++paints_;
        paintedSize_ = canvas->GetClientSize();
        event.Skip();  // the canvas paints as always
      });
    }
    const auto current = [&] {
      const wxSize size = canvas->GetClientSize();
      return paintedSize_ == size && canvas->View().Layout().Client().Width() == size.x &&
             canvas->View().Layout().Client().Height() == size.y;
    };
    Pump();
    const int before = paints_;
    canvas->Refresh();
    canvas->Update();
    for (int i = 0; i < 1000 && (paints_ == before || !current()); ++i) {
      const int seen = paints_;
      wxYield();
      wxMilliSleep(2);
      if (paints_ != seen && !current()) canvas->Refresh();  // painted before the new size arrived
    }
    ASSERT_GT(paints_, before) << "the canvas was never painted";
    ASSERT_TRUE(current()) << "the last paint was not at the canvas's size";
  }
  // The canvas as it is on the screen.
  wxImage Grab() {
    frame_->Raise();
    Settle();
    const wxSize size = Canvas()->GetClientSize();
    wxBitmap bitmap(size.x, size.y);
    wxMemoryDC memory(bitmap);
    wxClientDC window(Canvas());
    memory.Blit(0, 0, size.x, size.y, &window, 0, 0);
    memory.SelectObject(wxNullBitmap);
    return bitmap.ConvertToImage();
  }
  static wxColour At(const wxImage& image, wxPoint p) {
    return wxColour(image.GetRed(p.x, p.y), image.GetGreen(p.x, p.y), image.GetBlue(p.x, p.y));
  }
  static bool Reddish(const wxColour& c) { return c.Red() > 40 && c.Green() < 20 && c.Blue() < 20; }
  wxColour SceneColour() {
    const uint32_t argb = Canvas()->View().SceneColour();
    return wxColour((argb >> 16) & 0xFF, (argb >> 8) & 0xFF, argb & 0xFF);
  }
  // A point of the square away from its guide lines and markers.
  wxPoint InsideSquare() const { return centre_ + wxPoint(-side_ * 3 / 10, -side_ / 5); }

  void Mouse(wxEventType type, wxPoint at, bool leftDown) {
    wxMouseEvent event(type);
    event.SetPosition(at);
    event.SetLeftDown(leftDown);
    event.SetEventObject(Canvas());
    Canvas()->GetEventHandler()->ProcessEvent(event);
  }
  void Click(wxPoint at) {
    Mouse(wxEVT_LEFT_DOWN, at, true);
    Mouse(wxEVT_LEFT_UP, at, false);
    Pump();
  }

  CdxDataObject* object_ = nullptr;
  wxPoint centre_;
  int side_ = 0, width_ = 0, height_ = 0;
  // The canvas's paints as the window system asked for them.
  studio_view::EditingCanvas* counted_ = nullptr;
  int paints_ = 0;
  wxSize paintedSize_;
};

TEST_F(FrameViewsTest, TheCanvasShowsTheCurrentScene) {
  Click(centre_ - wxPoint(side_, side_));  // empty space: nothing selected, no markers
  ASSERT_EQ(Doc()->Core().SelectedObject(), nullptr);
  const wxImage shown = Grab();
  EXPECT_TRUE(Reddish(At(shown, InsideSquare()))) << At(shown, InsideSquare()).GetAsString().ToStdString();
  EXPECT_TRUE(Reddish(At(shown, centre_ + wxPoint(side_ / 4, side_ / 4))));
  EXPECT_EQ(At(shown, centre_ + wxPoint(side_, 0)), SceneColour());
  EXPECT_EQ(At(shown, centre_ - wxPoint(side_, side_)), SceneColour());
  // The workspace around the screen, right of it (the ruler takes the left).
  const studio_view::IntRect screen = Canvas()->View().Layout().Screen();
  const int client = Canvas()->GetClientSize().x;
  ASSERT_GT(client - screen.right, 2);
  EXPECT_EQ(At(shown, wxPoint((screen.right + client) / 2, centre_.y)).GetAsString(wxC2S_HTML_SYNTAX),
            wxSystemSettings::GetColour(wxSYS_COLOUR_APPWORKSPACE).GetAsString(wxC2S_HTML_SYNTAX));
}

TEST_F(FrameViewsTest, DraggingOnTheCanvasMovesTheObjectAsOneUndoStep) {
  StudioDocument& core = Doc()->Core();
  ASSERT_EQ(core.SelectedObject(), object_);
  Settle();
  const int undoBefore = core.UndoStack().Position();
  Mouse(wxEVT_MOTION, centre_, false);
  ASSERT_EQ(Canvas()->View().HoveredMarker(), studio_view::MarkerKind::BoxCentre);
  Mouse(wxEVT_LEFT_DOWN, centre_, true);
  const wxPoint by(width_ / 10, height_ / 10);  // a tenth of the screen each way
  Mouse(wxEVT_MOTION, centre_ + wxPoint(by.x / 2, by.y / 2), true);
  Mouse(wxEVT_MOTION, centre_ + by, true);
  EXPECT_EQ(core.UndoStack().Position(), undoBefore);
  Mouse(wxEVT_LEFT_UP, centre_ + by, false);
  Pump();
  EXPECT_EQ(core.UndoStack().Position(), undoBefore + 1);
  EXPECT_NEAR(object_->values.position[0].minimum, 0.6f, 0.011f);
  EXPECT_NEAR(object_->values.position[1].minimum, 0.4f, 0.011f);
  EXPECT_TRUE(Doc()->IsModified());

  // One Undo puts it back where it was.
  Command(wxID_UNDO);
  CdxDataObject* back = core.CurrentScene()->ObjectList().front().get();
  EXPECT_FLOAT_EQ(back->values.position[0].minimum, 0.5f);
  EXPECT_FLOAT_EQ(back->values.position[1].minimum, 0.5f);
  EXPECT_EQ(core.UndoStack().Position(), undoBefore);
  // The tree shows the scene after the undo, not freed objects.
  EXPECT_TRUE(ItemOf(back).IsOk());
}

TEST_F(FrameViewsTest, SelectingInTheTreeSelectsOnTheCanvasAndTheReverse) {
  StudioDocument& core = Doc()->Core();
  EXPECT_EQ(TreeSelection(), object_);  // the new object is selected in both
  Click(centre_ - wxPoint(side_, side_));
  EXPECT_EQ(core.SelectedObject(), nullptr);
  EXPECT_NE(TreeSelection(), object_);

  // The tree: the document selects it and the canvas shows its markers.
  const wxTreeItemId item = ItemOf(object_);
  ASSERT_TRUE(item.IsOk());
  Pane().Tree().SelectItem(item);
  Pump();
  EXPECT_EQ(core.SelectedObject(), object_);
  Settle();
  Mouse(wxEVT_MOTION, centre_, false);
  EXPECT_EQ(Canvas()->View().HoveredMarker(), studio_view::MarkerKind::BoxCentre);
  Mouse(wxEVT_MOTION, centre_ - wxPoint(side_, side_), false);

  // The canvas: a click on empty space and one on the square reach the tree.
  Click(centre_ - wxPoint(side_, side_));
  EXPECT_EQ(TreeSelection(), nullptr);
  Click(InsideSquare());
  EXPECT_EQ(core.SelectedObject(), object_);
  EXPECT_EQ(TreeSelection(), object_);

  // Tab on the canvas moves to the tree's next object, in both.
  core.InsertObject2D(1);
  CdxDataObject* second = core.SelectedObject();
  ASSERT_NE(second, object_);
  Click(InsideSquare());
  ASSERT_EQ(core.SelectedObject(), object_);
  wxKeyEvent tab(wxEVT_CHAR);
  tab.m_keyCode = WXK_TAB;
  tab.SetEventObject(Canvas());
  Canvas()->GetEventHandler()->ProcessEvent(tab);
  Pump();
  EXPECT_EQ(core.SelectedObject(), second);
  EXPECT_EQ(TreeSelection(), second);
  EXPECT_TRUE(prompts_->errors.empty());
}

TEST_F(FrameViewsTest, ADeletedObjectLeavesTheTreeAndTheCanvas) {
  StudioDocument& core = Doc()->Core();
  const wxTreeItemId item = ItemOf(object_);
  ASSERT_TRUE(item.IsOk());
  Pane().Tree().SelectItem(item);
  Pump();
  // Delete in the tree; the prompt answers yes.
  answerYes_ = true;
  wxKeyEvent key(wxEVT_KEY_DOWN);
  key.m_keyCode = WXK_DELETE;
  wxTreeEvent event(wxEVT_TREE_KEY_DOWN, &Pane().Tree());
  event.SetKeyEvent(key);
  Pane().Tree().ProcessWindowEvent(event);
  Pump();
  EXPECT_TRUE(core.CurrentScene()->ObjectList().empty());
  EXPECT_EQ(core.SelectedObject(), nullptr);
  EXPECT_FALSE(ItemOf(object_).IsOk());
  EXPECT_EQ(Canvas()->View().PickAt(centre_.x, centre_.y), nullptr);
  const wxImage shown = Grab();
  EXPECT_EQ(At(shown, InsideSquare()), SceneColour());
  EXPECT_EQ(At(shown, centre_), SceneColour());
}

TEST_F(FrameViewsTest, PaneAndCanvasCommandsReachTheRibbonsOwners) {
  // The objects pane's album actions and the canvas's menu send the studio's
  // command numbers; the album manager opens (and is cancelled).
  ModalCloser closer;
  RunStudioCommand(*frame_, studio::cmd::kTextAlbumManage);
  Pump();
  EXPECT_EQ(closer.titles, std::vector<std::string>{"Story Albums Manager"});
}

TEST_F(FrameViewsTest, TheCanvasGoesWithItsDocumentAndTheRulerIsRemembered) {
  const bool shown = Canvas()->RulerShown();
  Command(kIdViewRulers);
  EXPECT_EQ(Canvas()->RulerShown(), !shown);
  EXPECT_EQ(ReadStudioSetting(u"ShowRuler", 7), shown ? 0u : 1u);
  std::unique_ptr<wxPrintout> page(Doc()->GetFirstView()->OnCreatePrintout());
  EXPECT_NE(page, nullptr);

  // A document opened in its place gets a canvas of its own; the tree lets go of the old one's objects.
  ASSERT_FALSE(Demo().empty());
  prompts_->saveAnswer = StudioPrompts::SaveAnswer::Discard;
  ASSERT_TRUE(manager_->OpenPath(wxString::FromUTF8(Demo())));
  Pump();
  ASSERT_NE(Canvas(), nullptr);
  EXPECT_EQ(Canvas()->View().Document(), &Doc()->Core());
  EXPECT_EQ(Canvas()->RulerShown(), !shown);
  EXPECT_TRUE(ItemOf(Doc()->Core().CurrentScene()->ObjectList().front().get()).IsOk());
  manager_->CloseDocuments(true);
  Pump();
  EXPECT_EQ(Canvas(), nullptr);
  EXPECT_EQ(Pane().Model().Document(), nullptr);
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

TEST_F(MainFrameTest, FileNewFromTheTemplateChooser) {
  ASSERT_FALSE(Demo().empty());
  ASSERT_TRUE(manager_->FileNew());
  ConfigDoc* blank = Doc();
  manager_->chooseTemplateOnNew = true;
  int asked = 0;
  std::optional<NewDocumentRequest> answer;
  manager_->chooseTemplate = [&] {
    ++asked;
    return answer;
  };
  // Cancel changes nothing; a left-over template path is dropped first.
  manager_->pendingNew.templatePath = "/nowhere.pmdlit";
  EXPECT_FALSE(manager_->FileNew());
  EXPECT_EQ(asked, 1);
  EXPECT_EQ(Doc(), blank);
  EXPECT_FALSE(manager_->pendingNew.templatePath.has_value());

  answer = NewDocumentRequest{Demo(), 0};
  prompts_->saveAnswer = StudioPrompts::SaveAnswer::Discard;
  ASSERT_TRUE(manager_->FileNew());
  EXPECT_EQ(asked, 2);
  EXPECT_TRUE(Doc()->Core().FromTemplate());
  EXPECT_GT(Objects(), 0u);
  EXPECT_TRUE(Doc()->IsModified());
  EXPECT_FALSE(manager_->pendingNew.templatePath.has_value());
  EXPECT_TRUE(prompts_->errors.empty());
}

// A new document is followed by the getting-started tasks of its kind until
// the user switches them off there; their help buttons reach the frame's help pages.
TEST_F(MainFrameTest, GettingStartedFollowsNewDocumentsUntilSwitchedOff) {
  ASSERT_FALSE(Demo().empty());
  ASSERT_EQ(WriteStudioSetting(u"NewShowTasksForBlank", 1), S_OK);
  std::vector<std::string> opened;
  frame_->SetWebLauncher([&](const std::string& address) {
    opened.push_back(address);
    return S_OK;
  });
  int shown = 0;
  bool wizardEnabled = true;
  wxTimer timer;
  timer.Bind(wxEVT_TIMER, [&](wxTimerEvent&) {
    for (wxWindow* window : wxTopLevelWindows) {
      auto* d = dynamic_cast<studio_ui::CdlgNewPostTasks*>(window);
      if (!d || !d->IsModal()) continue;
      ++shown;
      wizardEnabled = d->Button(1094)->IsEnabled();
      studio_ui::ClickButton(d, d->Button(1091)->GetId());
      studio_ui::ClickButton(d, d->Button(1090)->GetId());
      d->TickDoNotShow(true);
      studio_ui::ClickButton(d, wxID_CANCEL);
    }
  });
  timer.Start(30);

  ASSERT_TRUE(manager_->FileNew());
  Pump();
  EXPECT_EQ(shown, 1);
  EXPECT_FALSE(wizardEnabled);
  EXPECT_EQ(ReadStudioSetting(u"NewShowTasksForBlank", 7), 0u);
  EXPECT_EQ(ReadStudioSetting(u"NewShowTasks", 7), 0u);  // as the fixture left it
  // The help index (posted, so it may come second) and the tutorials' topic.
  ASSERT_EQ(opened.size(), 2u);
  std::sort(opened.begin(), opened.end());
  EXPECT_NE(opened[0].find("topic=100"), std::string::npos) << opened[0];
  EXPECT_NE(opened[1].find("topic=900"), std::string::npos) << opened[1];

  // Switched off for blank documents; one from a template still offers them.
  prompts_->saveAnswer = StudioPrompts::SaveAnswer::Discard;
  ASSERT_TRUE(manager_->FileNew());
  Pump();
  EXPECT_EQ(shown, 1);
  ASSERT_EQ(WriteStudioSetting(u"NewShowTasks", 2), S_OK);  // not 0: shown
  manager_->pendingNew = NewDocumentRequest{Demo(), 0};
  ASSERT_TRUE(manager_->FileNew());
  Pump();
  EXPECT_EQ(shown, 2);
  EXPECT_EQ(ReadStudioSetting(u"NewShowTasks", 7), 0u);
}

// File New as the studio runs it: the chooser lists the installed demo and
// the templates a server on this machine offers; one is fetched through the
// frame's background jobs and opens as the new document.
TEST_F(MainFrameTest, FileNewChoosesAndDownloadsTemplatesThroughTheFrame) {
  ASSERT_FALSE(Demo().empty());
  const std::string cache = root_ + "/cache";
  const char* oldCache = std::getenv("XDG_CACHE_HOME");
  const std::string keptCache = oldCache ? oldCache : "";
  setenv("XDG_CACHE_HOME", cache.c_str(), 1);
  nsTolvar::ProductInfo info;
  nsTolvar::ProductInfo::Load(info, u"Prismadel");
  templates::TemplateFolders folders{root_ + "/install/Templates/", root_ + "/user/Templates/"};
  fs::create_directories(folders.installed + "Demos");
  fs::copy_file(Demo(), folders.installed + "Demos/Test.pmdlit");
  // Four groups with "Backgrounds": the chooser checks online.
  fs::create_directories(folders.installed + "Abstract");
  fs::create_directories(folders.installed + "Nature");

  testing_net::LoopbackHttpServer server;
  const std::string downloads = "/products/Prismadel/resources/templates/downloads/";
  server.Set(downloads + "?ver=2.1.1.13006",
             {200, "Templates\n{C476BF3C-A85C-4C00-96A4-6F39C301010F}\n+\"Demos\\Fire\" Fire2013\n", {}});
  server.Set(downloads + "Fire2013.zip",
             {200, templates_test::ZipBytes(root_ + "/fire.zip", {{"Fire.pmdlit", templates_test::ReadText(Demo())}}),
              {}});
  ASSERT_EQ(nsTolvar::WriteSettingString(platform::Utf8ToUtf16(server.Url("")).c_str(), HKEY_CURRENT_USER,
                                         u"Vexmora", u"Prismadel", u"Studio\\Settings", u"ServerAddress"),
            S_OK);

  manager_->chooseTemplateOnNew = true;
  manager_->chooseTemplate = [&] { return ChooseNewDocumentTemplate(*frame_, info, folders); };
  // The user: waits for the catalogue, asks for Fire, waits for it, creates from it.
  std::vector<std::string> labels, hints;
  int step = 0;
  const auto started = std::chrono::steady_clock::now();
  wxTimer user;
  user.Bind(wxEVT_TIMER, [&](wxTimerEvent&) {
    studio_ui::CdlgFileNewTemplate* dialog = nullptr;
    for (wxWindow* w : wxTopLevelWindows) {
      auto* d = dynamic_cast<wxDialog*>(w);
      if (!d || !d->IsModal()) continue;
      if (auto* chooser = dynamic_cast<studio_ui::CdlgFileNewTemplate*>(d)) {
        dialog = chooser;
      } else {
        hints.push_back(std::string(d->GetTitle().utf8_str()));  // the download's hint
        d->EndModal(wxID_OK);
        return;
      }
    }
    if (!dialog) return;
    if (std::chrono::steady_clock::now() - started > std::chrono::seconds(90)) {
      dialog->EndModal(wxID_CANCEL);
      return;
    }
    if (step == 0 && dialog->TemplateLabels().size() == 2 && !dialog->Session().Queue().Busy()) {
      labels = dialog->TemplateLabels();
      dialog->SelectTemplate("Fire");
      // Apart from this tick: the hint it shows runs a loop of its own. A
      // picture's download may start in between, and a busy queue only queues
      // the archive without a hint: then try again on a later tick.
      dialog->CallAfter([dialog, &step] {
        if (dialog->Session().Queue().Busy()) {
          step = 0;
          return;
        }
        dialog->PressOk();
      });
      step = 1;
    } else if (step == 1 && fs::exists(folders.user + "Demos/Fire.pmdlit") && !dialog->Session().Queue().Busy()) {
      dialog->SelectTemplate("Fire");
      dialog->PressOk();
    }
  });
  user.Start(50);
  prompts_->saveAnswer = StudioPrompts::SaveAnswer::Discard;
  const bool created = manager_->FileNew();
  user.Stop();
  setenv("XDG_CACHE_HOME", keptCache.c_str(), 1);
  if (!oldCache) unsetenv("XDG_CACHE_HOME");
  EXPECT_EQ(labels, (std::vector<std::string>{"Fire", "Test"}));
  EXPECT_EQ(hints.size(), 1u);
  ASSERT_TRUE(created);
  ASSERT_NE(Doc(), nullptr);
  EXPECT_TRUE(Doc()->Core().FromTemplate());
  EXPECT_GT(Objects(), 0u);
  EXPECT_FALSE(fs::exists(folders.user + "Demos/Fire.zip"));
  EXPECT_TRUE(prompts_->errors.empty());
}

// The open document keeps the frame's core dialogs: prompts replaced after it
// was made answer its questions (the delete question here).
TEST_F(MainFrameTest, EditorPromptsReplacedWhileADocumentIsOpenAnswerItsQuestions) {
  ASSERT_TRUE(manager_->FileNew());
  StudioDocument& core = Doc()->Core();
  core.InsertObject2D(1);
  ASSERT_NE(core.SelectedObject(), nullptr);
  const size_t objects = Objects();
  std::vector<std::u16string> later;
  const bool yes = true;
  frame_->SetEditorPrompts(std::make_unique<RecordingUiPrompts>(later, yes));
  Command(wxID_DELETE);
  ASSERT_EQ(later.size(), 1u);
  EXPECT_NE(later[0].find(u"object is about to be deleted"), std::u16string::npos);
  EXPECT_EQ(Objects(), objects - 1);
  EXPECT_TRUE(asked_.empty());
  // The fixture's prompts again, since these go with the test's body.
  frame_->SetEditorPrompts(std::make_unique<RecordingUiPrompts>(asked_, answerYes_));
  core.InsertObject2D(1);
  Command(wxID_DELETE);
  EXPECT_EQ(asked_.size(), 1u);
  EXPECT_EQ(later.size(), 1u);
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
  struct Case {
    std::string path;
    const char* says;
  };
  for (const Case& c : {Case{damaged, "Failed to open document."}, Case{missing, "does not exist"},
                        Case{newer, "newer version of this product"}}) {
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
  Pump();
  EXPECT_EQ(prompts_->saveQuestions, 1);
  ASSERT_NE(Doc(), nullptr);

  prompts_->saveAnswer = StudioPrompts::SaveAnswer::Discard;
  EXPECT_TRUE(frame_->Close(false));
  Pump();
  EXPECT_EQ(prompts_->saveQuestions, 2);
  frame_ = nullptr;  // destroyed
}

TEST_F(MainFrameTest, PanesKeepTheirPlacesAcrossRuns) {
  frame_->TogglePane(kIdViewObjects);
  ASSERT_FALSE(frame_->IsPaneShown(kPaneObjects));
  ASSERT_TRUE(frame_->Close(false));
  Pump();
  frame_ = new MainFrame(manager_, "Prismadel Studio");
  frame_->SetPrompts(std::make_unique<RecordingPrompts>(record_));
  EXPECT_FALSE(frame_->IsPaneShown(kPaneObjects));
  EXPECT_TRUE(frame_->IsPaneShown(kPaneAxis));
  frame_->Close(true);
  Pump();

  // A damaged layout leaves the panes where they start.
  ASSERT_EQ(nsTolvar::WriteSettingString(u"layout2|name=134;garbage", HKEY_CURRENT_USER, u"Vexmora",
                                         u"Prismadel\\Studio", u"Workspace", u"Panes"),
            S_OK);
  frame_ = new MainFrame(manager_, "Prismadel Studio");
  frame_->SetPrompts(std::make_unique<RecordingPrompts>(record_));
  for (int pane : {kPaneObjects, kPaneAxis, kPaneGeneral}) EXPECT_TRUE(frame_->IsPaneShown(pane)) << pane;
}

TEST_F(MainFrameTest, UpgradeMessageShowsANoticeAndBannerButNeverQuits) {
  ASSERT_TRUE(manager_->FileNew());
  std::vector<std::string> notices;
  frame_->showUpgradeNotice = [&](const std::string& caption, const std::string& body, const std::string& url) {
    notices.push_back(caption + "|" + body + "|" + url);
  };
  struct Case {
    uint32_t kind;
    uint32_t high, low;
    bool notice;
    std::string caption;
  };
  const Case cases[] = {
      {1, 0x00020001, 0x000132CF, true, "Upgrade Available"},
      {3, 0x00030000, 0x00000000, true, "Program no longer supported"},
      {2, 0x00020002, 0x00050006, true, "Upgrade Available"},
      {2, 0x00020001, 0x000132CE, false, ""},  // the running version: nothing, banner hidden
  };
  for (const Case& c : cases) {
    notices.clear();
    nsTolvar::UpgradeInfo info;
    info.kind = c.kind;
    info.versionHigh = c.high;
    info.versionLow = c.low;
    const std::u16string url = u"https://www.vexmora.example/upgrade";
    std::copy(url.begin(), url.end(), info.url);
    frame_->SetUpgradeInfo(info);
    frame_->Post(WM_APP_UPGRADE_AVAILABLE, 0, 0);
    EXPECT_TRUE(notices.empty()) << "handled later, never on the poster's call";
    Pump();
    ASSERT_EQ(notices.size(), c.notice ? 1u : 0u) << c.kind;
    if (c.notice) {
      EXPECT_EQ(notices[0].substr(0, c.caption.size()), c.caption);
      EXPECT_NE(notices[0].find("https://www.vexmora.example/upgrade"), std::string::npos);
    }
    EXPECT_EQ(MessageBarShown(frame_), c.notice) << c.kind;
    EXPECT_EQ(frame_->MessageBarTextId(), c.notice ? 241u : 0u);
    // The studio and its unsaved document are still there.
    EXPECT_TRUE(frame_->IsShown());
    ASSERT_NE(Doc(), nullptr);
    EXPECT_TRUE(Doc()->IsModified());
  }
}

TEST_F(MainFrameTest, UpgradeReportFromTheBackgroundReachesTheFrame) {
  ASSERT_TRUE(manager_->FileNew());
  std::vector<std::string> urls;
  frame_->showUpgradeNotice = [&](const std::string&, const std::string&, const std::string& url) {
    urls.push_back(url);
  };
  JobReport report;
  report.message = WM_APP_UPGRADE_AVAILABLE;
  report.succeeded = true;
  report.upgrade.kind = 1;
  report.upgrade.versionHigh = 0x00030000;
  const std::u16string url = u"https://www.vexmora.example/from-the-check";
  std::copy(url.begin(), url.end(), report.upgrade.url);
  // The check runs on a worker thread; its report is handled on the frame's.
  std::thread worker([&] { frame_->JobReports().Post(report); });
  worker.join();
  EXPECT_TRUE(urls.empty());
  Pump();
  ASSERT_EQ(urls.size(), 1u);
  EXPECT_EQ(urls[0], "https://www.vexmora.example/from-the-check");
  EXPECT_TRUE(MessageBarShown(frame_));
}

TEST_F(MainFrameTest, SettingsMessageRunsOnlyForItsOwnParameter) {
  int changes = 0;
  frame_->onSettingsChanged = [&] { ++changes; };
  frame_->Post(WM_APP_SETTINGS_CHANGED, 0, 0);
  frame_->Post(WM_APP_UPGRADE_CHECK_SKIPPED, 0, 0);
  Pump();
  EXPECT_EQ(changes, 0);
  frame_->Post(WM_APP_SETTINGS_CHANGED, 1, 0);
  Pump();
  EXPECT_EQ(changes, 1);
}

TEST_F(MainFrameTest, TextTagsGoIntoTextControls) {
  auto* edit = new wxTextCtrl(frame_, wxID_ANY);
  ASSERT_TRUE(InsertTextTag(edit, cmd::kTagClockDateTimeShort, false, false));
  EXPECT_EQ(edit->GetValue(), "<!CLOCK=%c>");
  long from = 0, to = 0;
  edit->GetSelection(&from, &to);
  EXPECT_EQ(from, 0);
  EXPECT_EQ(to, 11);
  // Into the selection, which then holds the bullet.
  edit->SetSelection(2, 7);
  ASSERT_TRUE(InsertTextTag(edit, cmd::kTagBulletCircleSmall, false, false));
  EXPECT_EQ(edit->GetValue(), wxString::FromUTF8("<!\u2022=%c>"));
  ASSERT_TRUE(InsertTextTag(edit, cmd::kTagCountdownFiveMinutes, true, true));
  EXPECT_EQ(edit->GetValue(), "-5:00");
  EXPECT_FALSE(InsertTextTag(edit, 1, false, false));
  EXPECT_EQ(edit->GetValue(), "-5:00");
  EXPECT_FALSE(InsertTextTag(frame_, cmd::kTagClockDateTimeShort, false, false));

  wxMenu menu;
  PictureFolders folders{root_, root_ + "/none", "", "", "", ""};
  EXPECT_EQ(FillPictureSourceMenu(menu, folders), static_cast<uint32_t>(kPictureGallery));
  EXPECT_NE(menu.FindItem(cmd::WindowIdOf(kPictureGallery)), nullptr);
  EXPECT_EQ(menu.FindItem(cmd::WindowIdOf(kPictureMine)), nullptr);
}

TEST_F(RibbonFrameTest, RibbonShowsItsTabsAndTheSelectionsContextualTabs) {
  ASSERT_NE(frame_->Ribbon(), nullptr);
  EXPECT_TRUE(frame_->Docking().GetPane("ribbon").IsShown());
  // The frame has no menu bar: the ribbon's File button covers it.
  EXPECT_EQ(frame_->GetMenuBar(), nullptr);
  wxRibbonBar* bar = Ribbon().bar();
  std::vector<std::string> shown;
  for (size_t i = 0; i < bar->GetPageCount(); ++i) {
    if (bar->IsPageShown(i)) shown.push_back(std::string(bar->GetPage(i)->GetLabel().utf8_str()));
  }
  EXPECT_EQ(shown, (std::vector<std::string>{"Home", "Design", "View", "Screen Saver", "Movie"}));

  struct Case {
    const char* what;
    std::function<CdxDataObject*()> pick;
    bool objectTabs;
    bool lightTabs;
  };
  const Case cases[] = {
      {"object", [this] { return FirstObject(); }, true, false},
      {"light", [this] { return FirstLight(); }, false, true},
      {"object again", [this] { return FirstObject(); }, true, false},
      {"nothing", [] { return nullptr; }, false, false},
  };
  for (const Case& c : cases) {
    Select(c.pick());
    EXPECT_EQ(Ribbon().IsContextShown(ribbon::cmd::kContextObject), c.objectTabs) << c.what;
    EXPECT_EQ(Ribbon().IsContextShown(ribbon::cmd::kContextLight), c.lightTabs) << c.what;
    EXPECT_FALSE(Ribbon().IsContextShown(ribbon::cmd::kContextHidden)) << c.what;
  }
  // A newly shown group comes to the front with its first tab.
  Select(FirstLight());
  std::string firstLightTab;
  for (const ribbon::RibbonCategory& category : Ribbon().definition().categories) {
    if (category.context == ribbon::cmd::kContextLight) {
      firstLightTab = category.label;
      break;
    }
  }
  ASSERT_FALSE(firstLightTab.empty());
  EXPECT_EQ(Ribbon().ActivePageLabel(), firstLightTab);
}

// With a light selected, nothing on the light's Format tab is dead, and its
// position gallery places the light.
TEST_F(RibbonFrameTest, TheLightsFormatTabWorksForALight) {
  Select(FirstLight());
  const ribbon::RibbonCategory* format = nullptr;
  for (const ribbon::RibbonCategory& category : Ribbon().definition().categories) {
    if (category.context == ribbon::cmd::kContextLight) {
      format = &category;
      break;
    }
  }
  ASSERT_NE(format, nullptr);
  for (const ribbon::RibbonPanel& panel : format->panels) {
    for (const ribbon::RibbonElement& element : panel.elements) {
      if (element.command == 0) continue;
      ribbon::RibbonCommandHandlers* owner = OwnerOf(element.command);
      ASSERT_NE(owner, nullptr) << element.command;
      const std::optional<ribbon::RibbonCommandState> state = owner->GetRibbonCommandState(element.command);
      ASSERT_TRUE(state.has_value()) << element.command;
      EXPECT_TRUE(state->enabled) << element.label << " " << element.command;
    }
  }
  ribbon::RibbonCommand topLeft;
  topLeft.id = ribbon::cmd::kObjectPosition;
  topLeft.galleryIndex = 0;
  ASSERT_TRUE(frame_->SendRibbonCommand(topLeft));
  EXPECT_FLOAT_EQ(FirstLight()->values.position[0].minimum, 0.25f);
  EXPECT_FLOAT_EQ(FirstLight()->values.position[1].minimum, 0.75f);
}

TEST_F(RibbonFrameTest, EveryRibbonCommandReachesAHandlerOrAStateRule) {
  // Commands that leave the frame, open the desktop's windows or ask for files
  // are walked for their state only.
  const std::set<uint32_t> notRun = {cmd::kAppExit, cmd::kAppAbout, cmd::kHelpFinder, cmd::kVisitShapesOnline,
                                     cmd::kFileNew, cmd::kFileOpen, cmd::kFileSaveAs, cmd::kFileSave,
                                     cmd::kPlaylistEditorRun, cmd::kTemplateWizard,
                                     // the player, the screen saver settings, slot saves and packages
                                     cmd::kPreviewPlay, cmd::kPreviewWindowed, cmd::kPreviewScreenSaver,
                                     cmd::kScreenSaverActiveSlots, cmd::kScreenSaverQuality, cmd::kScreenSaverEco,
                                     cmd::kScreenSaverUse, cmd::kFileSaveAsScreenSaver, cmd::kScreenSaverSave,
                                     cmd::kPublishScreenSaver, cmd::kPublishExport,
                                     // movies
                                     cmd::kMovieCreate, cmd::kMovieCreateTest,
                                     // printing: its dialogs are the desktop's (the walk test prints)
                                     cmd::kFilePrintSetup, cmd::kFilePrint, cmd::kFilePrintDirect,
                                     cmd::kFilePrintPreview};
  ModalCloser closer;
  // Commands change the scene, so the selection is looked up again each time.
  for (int selection : {0, 1, 2}) {
    for (uint32_t id : Ribbon().definition().Commands()) {
      ribbon::RibbonCommandHandlers* owner = OwnerOf(id);
      if (!owner) continue;
      const auto& objects = Core().CurrentScene()->ObjectList();
      const auto& lights = Core().CurrentScene()->LightList();
      Select(selection == 1 && !lights.empty()    ? lights.front().get()
             : selection == 2 && !objects.empty() ? objects.front().get()
                                                  : nullptr);
      const std::optional<ribbon::RibbonCommandState> state = owner->GetRibbonCommandState(id);
      ASSERT_TRUE(state.has_value()) << id;
      if (IsUnavailableCommand(id)) {
        EXPECT_FALSE(state->enabled) << id;
        continue;
      }
      if (!state->enabled || notRun.count(id)) continue;
      ribbon::RibbonCommand command;
      command.id = id;
      EXPECT_TRUE(frame_->SendRibbonCommand(command)) << id;
      Pump();
      ASSERT_NE(Doc(), nullptr) << id;
    }
  }
}

TEST_F(RibbonFrameTest, RibbonEditIsOneUndoStep) {
  // The object's tab and the light's tab each have their own position edits.
  for (bool light : {false, true}) {
    SCOPED_TRACE(light ? "light" : "object");
    const auto target = [&] { return light ? FirstLight() : FirstObject(); };
    Select(target());
    const float before = target()->values.position[0].minimum;
    const std::string shown = EditText(ribbon_id::kPositionX);
    const wxString paneShown = frame_->Pane(0)->Item(kSlotPositionX)->GetValueAsString();
    ASSERT_FALSE(shown.empty());
    ASSERT_TRUE(frame_->Router().StateOf(ribbon_id::kPositionX).enabled);
    ASSERT_FALSE(Doc()->GetCommandProcessor()->CanUndo());
    ribbon::RibbonEditHolder* edit = Ribbon().FindRangeEdit(ribbon_id::kPositionX, light ? 1 : 0);
    ASSERT_NE(edit, nullptr);
    ASSERT_TRUE(edit->edit()->IsShownOnScreen());
    // The edit's own units, whatever they are: a little more than shown.
    double value = 0;
    ASSERT_TRUE(wxString::FromUTF8(shown).ToCDouble(&value)) << shown;
    edit->edit()->ChangeValue(wxString::FromCDouble(value + 10));
    ribbon::RibbonCommand command;
    command.id = ribbon_id::kPositionX;
    command.text = edit->edit()->GetValue().utf8_string();
    ASSERT_TRUE(frame_->SendRibbonCommand(command));
    Pump();
    EXPECT_TRUE(Doc()->IsModified());
    EXPECT_GT(target()->values.position[0].minimum, before);
    // The property pane shows the edit too.
    EXPECT_NE(frame_->Pane(0)->Item(kSlotPositionX)->GetValueAsString(), paneShown);

    ASSERT_TRUE(Doc()->GetCommandProcessor()->CanUndo());
    Command(wxID_UNDO);
    EXPECT_EQ(target()->values.position[0].minimum, before);
    EXPECT_FALSE(Doc()->GetCommandProcessor()->CanUndo());
    // Undo restores the whole document and leaves nothing selected.
    EXPECT_FALSE(Ribbon().IsContextShown(ribbon::cmd::kContextObject));
    EXPECT_FALSE(Ribbon().IsContextShown(ribbon::cmd::kContextLight));
    Select(target());
    EXPECT_EQ(EditText(ribbon_id::kPositionX), shown);
  }
}

// The status bar names the selected object, and follows a new name.
TEST_F(RibbonFrameTest, TheStatusBarFollowsARename) {
  Select(FirstObject());
  EXPECT_EQ(frame_->GetStatusBar()->GetStatusText(), wxString::FromUTF8(platform::Utf16ToUtf8(FirstObject()->name)));
  PropertyPane* general = frame_->Pane(0);
  ASSERT_TRUE(general->Grid()->GetGrid()->ChangePropertyValue(general->Item(kSlotName), wxVariant("Renamed")));
  Pump();
  ASSERT_EQ(FirstObject()->name, u"Renamed");
  EXPECT_EQ(frame_->GetStatusBar()->GetStatusText(), "Renamed");
}

TEST_F(RibbonFrameTest, PaneEditIsOneUndoStep) {
  Select(FirstObject());
  const float before = FirstObject()->values.position[0].minimum;
  const std::string ribbonShown = EditText(ribbon_id::kPositionX);
  PropertyPane* general = frame_->Pane(0);
  wxPGProperty* x = general->Item(kSlotPositionX);
  ASSERT_NE(x, nullptr);
  const wxString shown = x->GetValueAsString();
  ASSERT_TRUE(general->Grid()->GetGrid()->ChangePropertyValue(x, wxVariant(shown == "25" ? "75" : "25")));
  Pump();
  EXPECT_TRUE(Doc()->IsModified());
  EXPECT_NE(FirstObject()->values.position[0].minimum, before);
  // The ribbon follows the pane.
  EXPECT_NE(EditText(ribbon_id::kPositionX), ribbonShown);

  ASSERT_TRUE(Doc()->GetCommandProcessor()->CanUndo());
  Command(wxID_UNDO);
  EXPECT_EQ(FirstObject()->values.position[0].minimum, before);
  EXPECT_FALSE(Doc()->GetCommandProcessor()->CanUndo());
  Select(FirstObject());
  EXPECT_EQ(general->Item(kSlotPositionX)->GetValueAsString(), shown);
}

TEST_F(RibbonFrameTest, DialogOpensFromItsCommand) {
  // The editors' dialogs; each is cancelled.
  for (uint32_t id : {studio::cmd::kSceneSetup, studio::cmd::kFileProperties,
                      studio::cmd::kTextureAlbumManage, studio::cmd::kTextAlbumManage}) {
    ModalCloser closer;
    ribbon::RibbonCommand command;
    command.id = id;
    ASSERT_TRUE(frame_->SendRibbonCommand(command)) << id;
    Pump();
    EXPECT_EQ(closer.titles.size(), 1u) << id;
    // Cancelled: nothing changed.
    EXPECT_FALSE(Doc()->IsModified()) << id;
    EXPECT_FALSE(Doc()->GetCommandProcessor()->CanUndo()) << id;
  }
  EXPECT_TRUE(prompts_->errors.empty());
}

TEST_F(RibbonFrameTest, FileMenuListsRecentDocuments) {
  std::unique_ptr<wxMenu> menu = Ribbon().MakeApplicationMenu();
  const wxMenuItem* recent = nullptr;
  for (const wxMenuItem* item : menu->GetMenuItems()) {
    if (item->IsSubMenu() && item->GetItemLabelText() == "Recent Documents") recent = item;
  }
  ASSERT_NE(recent, nullptr);
  ASSERT_GE(recent->GetSubMenu()->GetMenuItemCount(), 1u);
  const wxMenuItem* first = recent->GetSubMenu()->FindItemByPosition(0);
  EXPECT_EQ(first->GetId(), wxID_FILE1);
  EXPECT_TRUE(first->GetItemLabelText().Contains(wxFileName(wxString::FromUTF8(Demo())).GetName())) << first->GetItemLabelText();
}

TEST_F(RibbonFrameTest, ApplicationCommandsReachTheFrameAndItsDocuments) {
  ModalCloser closer;
  const auto send = [this](uint32_t id) {
    ribbon::RibbonCommand command;
    command.id = id;
    const bool sent = frame_->SendRibbonCommand(command);
    Pump();
    return sent;
  };
  // Options opens its sheet.
  ASSERT_TRUE(send(cmd::kAppOptions));
  EXPECT_EQ(closer.titles.size(), 1u);
  // Exit asks about unsaved work; Cancel keeps the studio and its document.
  Core().AddLightSource(true, true);
  ASSERT_TRUE(Doc()->IsModified());
  prompts_->saveAnswer = StudioPrompts::SaveAnswer::Cancel;
  ASSERT_TRUE(send(cmd::kAppExit));
  EXPECT_EQ(prompts_->saveQuestions, 1);
  ASSERT_NE(Doc(), nullptr);
  EXPECT_TRUE(frame_->IsShown());
  // New replaces the document once its changes are discarded.
  prompts_->saveAnswer = StudioPrompts::SaveAnswer::Discard;
  ASSERT_TRUE(send(ribbon::cmd::kFileNew));
  ASSERT_NE(Doc(), nullptr);
  EXPECT_EQ(Doc()->GetUserReadableName(), "Untitled");
  EXPECT_EQ(Lights(), 1u);
}

}  // namespace
}  // namespace studio
