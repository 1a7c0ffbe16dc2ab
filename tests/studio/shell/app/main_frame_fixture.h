// The main frame's test fixtures: the frame with its prompts answered
// (MainFrameTest), at a fixed size for the panes and the keyboard
// (SizedFrameTest), with the demo document open for the ribbon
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
#include "support/canvas_paints.h"
#include "support/modal_closer.h"
#include "support/studio_prompt_fakes.h"
#include "support/studio_test_root.h"
#include "frame_test_support.h"
#include "wx_test_app.h"

namespace studio::shell {

namespace fs = std::filesystem;

using test_support::ModalCloser;

class MainFrameTest : public ::testing::Test {
 protected:
  void SetUp() override {
    wxSetAssertHandler(&FailOnAssert);
    root_ = test_support::MakeStudioTestRoot("studio-frame");
    ASSERT_FALSE(root_.empty());
    // The frame's questions: Cancel to saving, yes to the rest; the editors'
    // three-way questions Cancel.
    record_.saveAnswer = StudioPrompts::SaveAnswer::Cancel;
    record_.yes = true;
    editor_.yesNoCancel = studio::document::PromptAnswer::Cancel;
    manager_ = new DocManagerPlus;
    manager_->RegisterTemplates();
    frame_ = new MainFrame(manager_, "Prismadel Studio");
    frame_->SetPrompts(std::make_unique<test_support::FakeStudioPrompts>(record_));
    frame_->SetEditorPrompts(std::make_unique<test_support::FakeUiPrompts>(editor_));
    frame_->Show();
    PumpEvents();
  }

  void TearDown() override {
    if (frame_) {
      prompts_->saveAnswer = StudioPrompts::SaveAnswer::Discard;
      frame_->Close(true);
      PumpEvents();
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
    PumpEvents();
  }
  std::string Demo() const {
    const char* demo = std::getenv("STUDIO_TEST_DEMO");
    return demo ? demo : "";
  }

  std::string root_;
  DocManagerPlus* manager_ = nullptr;
  MainFrame* frame_ = nullptr;
  test_support::FramePromptLog record_;
  test_support::FramePromptLog* prompts_ = &record_;
  test_support::EditorPromptLog editor_;
};

// The frame at 1200 x 900 in a private studio named after the test program,
// its errors kept and its questions answered yes: for the tests that work its
// panes and press keys in it.
class SizedFrameTest : public ::testing::Test {
 protected:
  explicit SizedFrameTest(const char* rootName) : rootName_(rootName) {}

  void SetUp() override {
    wxSetAssertHandler(&FailOnAssert);
    root_ = test_support::MakeStudioTestRoot(rootName_);
    ASSERT_FALSE(root_.empty());
    manager_ = new DocManagerPlus;
    manager_->RegisterTemplates();
    frame_ = new MainFrame(manager_, "Prismadel Studio");
    prompts_.yes = true;
    frame_->SetPrompts(std::make_unique<test_support::FakeStudioPrompts>(prompts_));
    frame_->SetClientSize(1200, 900);
    frame_->Show();
    PumpEvents();
  }

  void TearDown() override {
    if (frame_) {
      frame_->Close(true);
      PumpEvents();
    }
    delete manager_;
    fs::remove_all(root_);
  }

  studio::document::StudioDocument& Core() { return frame_->ActiveDocument()->Core(); }
  // Selected everywhere, as a click selects it.
  void Select(scene_model::CdxDataObject* object) {
    Core().SetSelection(Core().CurrentScene(), object);
    frame_->SelectObject(object, Core().CurrentScene(), &Core().Record());
    PumpEvents();
  }

  std::string root_;
  DocManagerPlus* manager_ = nullptr;
  MainFrame* frame_ = nullptr;
  test_support::FramePromptLog prompts_;

 private:
  const char* rootName_;
};

// The frame with the demo document open and one of its objects or lights selected.
class RibbonFrameTest : public MainFrameTest {
 protected:
  void SetUp() override {
    MainFrameTest::SetUp();
    ASSERT_FALSE(Demo().empty());
    ASSERT_TRUE(manager_->OpenPath(wxString::FromUTF8(Demo())));
    ASSERT_NE(Doc(), nullptr);
    PumpEvents();
  }
  studio::document::StudioDocument& Core() { return Doc()->Core(); }
  scene_model::CdxDataObject* FirstObject() { return Core().CurrentScene()->ObjectList().front().get(); }
  scene_model::CdxDataObject* FirstLight() { return Core().CurrentScene()->LightList().front().get(); }
  void Select(scene_model::CdxDataObject* object) {
    Core().SetSelection(Core().CurrentScene(), object);
    frame_->SelectObject(object, Core().CurrentScene(), &Core().Record());
    PumpEvents();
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
    studio::document::StudioDocument& core = Doc()->Core();
    core.InsertObject2D(1);
    object_ = core.SelectedObject();
    ASSERT_NE(object_, nullptr);
    object_->values.position[0] = scene_model::ValueRange::Of(0.5f, 0.5f);
    object_->values.position[1] = scene_model::ValueRange::Of(0.5f, 0.5f);
    object_->values.scale[0] = scene_model::ValueRange::Of(0.2f, 0.2f);
    object_->values.scale[1] = scene_model::ValueRange::Of(0.2f, 0.2f);
    object_->SetMaterialColor(scene_model::kOwnMaterialKey, 0xFFFF0000);
    object_->SetModified();
    frame_->UpdateAllViews(studio::document::ViewHint::ObjectEdited);
    ASSERT_NE(Canvas(), nullptr);
    Settle();
    const studio::document::IntRect screen = Canvas()->View().Layout().Screen();
    ASSERT_GT(screen.Width(), 100);
    centre_ = wxPoint((screen.left + screen.right) / 2, (screen.top + screen.bottom) / 2);
    side_ = screen.Height() / 5;  // the square is a fifth of the screen's height
    width_ = screen.Width();
    height_ = screen.Height();
  }

  studio::shell::EditingCanvas* Canvas() { return frame_->CanvasOwner().Canvas(); }
  studio::shell::ObjectsPane& Pane() { return *frame_->ObjectsOwner().Pane(); }
  // The pane's item of an object; invalid when the tree does not show it.
  wxTreeItemId ItemOf(const scene_model::CdxDataObject* object) {
    return Pane().ItemOf(Pane().Model().FindItemByData(reinterpret_cast<uintptr_t>(object)));
  }
  scene_model::CdxDataObject* TreeSelection() {
    const studio::document::TreeItem* item = Pane().ModelItem(Pane().Tree().GetSelection());
    return item ? item->object : nullptr;
  }

  // The canvas of the document shown now, painted at its present size.
  void Settle() {
    ASSERT_NE(Canvas(), nullptr);
    paints_.Watch(Canvas());
    PumpEvents();
    paints_.Settle();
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
    PumpEvents();
  }

  scene_model::CdxDataObject* object_ = nullptr;
  wxPoint centre_;
  int side_ = 0, width_ = 0, height_ = 0;
  test_support::CanvasPaints paints_;
};

}  // namespace studio::shell
