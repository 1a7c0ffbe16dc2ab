// The main frame's test fixtures: the frame with its prompts answered
// (MainFrameTest), with the demo document open for the ribbon
// (RibbonFrameTest), and with a red square on its canvas (FrameViewsTest).
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>
#include <wx/dcclient.h>
#include <wx/dcmemory.h>
#include <wx/dialog.h>
#include <wx/filename.h>
#include <wx/iconbndl.h>
#include <wx/image.h>
#include <wx/menu.h>
#include <wx/ribbon/bar.h>
#include <wx/settings.h>
#include <wx/textctrl.h>
#include <wx/timer.h>
#include <wx/utils.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <set>

#include "foundation/settings.h"
#include "platform/core/text.h"
#include "scene_model/data_file.h"
#include "scene_model/object_record.h"
#include "scene_model/scene_record.h"
#include "studio/commands/command_ids.h"
#include "studio/commands/window_ids.h"
#include "studio/shell/app/config_doc.h"
#include "studio/shell/app/frame_view_owners.h"
#include "studio/shell/app/main_frame.h"
#include "studio/shell/app/shell_dialogs.h"
#include "studio/shell/ribbon/ribbon_controls.h"
#include "frame_test_support.h"
#include "wx_test_app.h"

namespace studio {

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

inline void Pump() {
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

}  // namespace studio
