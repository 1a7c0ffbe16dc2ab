// The keyboard in the running main frame, pressed as a user presses it: the
// keys go through the X server and the toolkit's own key handling to whichever
// window has the keyboard. Arrows nudge the selected object press after press
// while the canvas has the keyboard; Ctrl+Z and Ctrl+Y step through the undo
// steps wherever the keyboard was when the edits were made (the property grid,
// the canvas, a ribbon edit); every shortcut of the frame does its work without
// a complaint of the toolkit on standard error, File New's template chooser
// among them, opened by Ctrl+N and closed by Escape press after press; a
// message box answers the letters of its buttons and Tab stops on its buttons only.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>
#include <wx/button.h>
#include <wx/propgrid/manager.h>
#include <wx/propgrid/propgrid.h>
#include <wx/textctrl.h>
#include <wx/timer.h>
#include <wx/uiaction.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "foundation/product_info.h"
#include "foundation/ui/message_box.h"
#include "scene_model/data_file.h"
#include "scene_model/object_record.h"
#include "scene_model/record_stream.h"
#include "scene_model/scene_record.h"
#include "studio/document/properties/property_groups.h"
#include "studio/document/properties/ribbon_edits.h"
#include "studio/dialogs/new_document/template_chooser_dialog.h"
#include "studio/dialogs/startup/startup_dialogs.h"
#include "studio/shell/app/config_doc.h"
#include "studio/shell/app/frame_view_owners.h"
#include "studio/shell/app/main_frame.h"
#include "studio/shell/app/shell_services.h"
#include "studio/shell/app/startup_windows.h"
#include "studio/shell/app/template_choice.h"
#include "studio/shell/canvas/editing_canvas.h"
#include "studio/shell/properties/property_pane.h"
#include "studio/shell/ribbon/ribbon_builder.h"
#include "studio/shell/ribbon/ribbon_command_ids.h"
#include "studio/shell/ribbon/ribbon_controls.h"
#include "new_document_frame_fixture.h"
#include "support/stderr_capture.h"

using namespace scene_model;
using namespace studio::document;

namespace studio::shell {
namespace {

namespace fs = std::filesystem;
using test_support::ExpectNoComplaint;
using test_support::StandardErrorCapture;

std::vector<uint8_t> DocumentBytes(CdxDataFile& file) {
  MemoryStream stream;
  EXPECT_EQ(file.Write(&stream, 0, &file.Embedded()), S_OK);
  return stream.Bytes();
}

class FrameKeyboardTest : public NewDocumentFrameTest {
 protected:
  FrameKeyboardTest() : NewDocumentFrameTest("studio-frame-keyboard") {}

  void SetUp() override {
    NewDocumentFrameTest::SetUp();
    if (HasFatalFailure()) return;
    frame_->SetWebLauncher([this](const std::string& address) {
      launched_.push_back(address);
      return S_OK;
    });
    // A shape to work on, selected everywhere as a click selects it.
    ribbon::RibbonCommand insert;
    insert.id = studio::commands::kInsertObject2D;
    insert.galleryIndex = 0;
    ASSERT_TRUE(frame_->SendRibbonCommand(insert));
    PumpEvents();
    object_ = Core().SelectedObject();
    ASSERT_NE(object_, nullptr);
    // The frame as the studio shows it once started (maximised), when the run asks for it.
    if (std::getenv("STUDIO_TEST_STARTED_FRAME")) {
      ShowStarted();
      if (HasFatalFailure()) return;
    }
    frame_->Raise();
    Canvas()->SetFocus();
    ASSERT_TRUE(WaitFor([&] { return wxWindow::FindFocus() == Canvas(); })) << "the display gives the frame no keyboard";
  }

  wxWindow* Canvas() { return frame_->CanvasOwner().Canvas(); }
  // Shows the frame as the studio starts (maximised, under a window manager),
  // and waits until the manager has maximised it.
  void ShowStarted() {
    ShowStartedFrame(*frame_);
    ASSERT_TRUE(WaitFor([&] { return frame_->IsMaximized(); })) << "the window manager did not maximise the frame";
    WaitFor([] { return false; }, 10);
  }
  std::vector<uint8_t> Bytes() { return DocumentBytes(Core().Record()); }

  // One key with its modifiers, through the X server.
  void Press(int key, int modifiers = wxMOD_NONE) {
    wxUIActionSimulator keys;
    keys.Char(key, modifiers);
  }
  // A value typed into a text control that has the keyboard, then Enter.
  void Type(wxTextCtrl* edit, const std::string& text) {
    ASSERT_NE(edit, nullptr);
    edit->SetFocus();
    ASSERT_TRUE(WaitFor([&] { return wxWindow::FindFocus() == edit; }));
    edit->SelectAll();
    wxUIActionSimulator keys;
    keys.Text(text.c_str());
    keys.Char(WXK_RETURN);
  }

  // The three kinds of edit a user makes from the keyboard; each leaves the
  // keyboard where it was made.
  void GridEdit(const std::string& value) {
    wxPropertyGrid* grid = frame_->Pane(0)->Grid()->GetGrid();
    wxPGProperty* item = frame_->Pane(0)->Item(kSlotPositionY);
    ASSERT_NE(item, nullptr);
    ASSERT_TRUE(grid->SelectProperty(item, true));
    PumpEvents();
    Type(dynamic_cast<wxTextCtrl*>(grid->GetEditorControl()), value);
  }
  void Nudge() {
    Canvas()->SetFocus();
    ASSERT_TRUE(WaitFor([&] { return wxWindow::FindFocus() == Canvas(); }));
    Press(WXK_RIGHT);
  }
  void RibbonEdit(const std::string& value) {
    ribbon::RibbonEditHolder* edit = frame_->Ribbon()->FindRangeEdit(ribbon_id::kPositionX, 0);
    ASSERT_NE(edit, nullptr);
    Type(edit->edit(), value);
  }

  CdxDataObject* object_ = nullptr;
  std::vector<std::string> launched_;
};

// Three arrows in a row, and the other three directions: each press moves the
// selected object by one step, and the keyboard stays on the canvas (the
// toolkit's own arrow handling would take it to the next pane, where the next
// arrow selects another object).
TEST_F(FrameKeyboardTest, EveryArrowNudgesWhileTheCanvasHasTheKeyboard) {
  struct Step {
    int key;
    float dx, dy;
  };
  const Step steps[] = {{WXK_RIGHT, 0.05f, 0}, {WXK_RIGHT, 0.05f, 0}, {WXK_RIGHT, 0.05f, 0},
                        {WXK_UP, 0, 0.05f},    {WXK_LEFT, -0.05f, 0}, {WXK_DOWN, 0, -0.05f}};
  int n = 0;
  for (const Step& step : steps) {
    SCOPED_TRACE("press " + std::to_string(++n));
    const float x = object_->values.position[0].minimum, y = object_->values.position[1].minimum;
    const int undoSteps = Core().UndoStack().Position();
    Press(step.key);
    ASSERT_TRUE(WaitFor([&] { return Core().UndoStack().Position() != undoSteps; })) << "the arrow nudged nothing";
    EXPECT_EQ(Core().UndoStack().Position(), undoSteps + 1);
    EXPECT_NEAR(object_->values.position[0].minimum, x + step.dx, 1e-5);
    EXPECT_NEAR(object_->values.position[1].minimum, y + step.dy, 1e-5);
    EXPECT_EQ(Core().SelectedObject(), object_);
    EXPECT_EQ(wxWindow::FindFocus(), Canvas());
  }
}

// Three edits made from three places, in each order, and three grid edits in
// a row (past the ten states the stack keeps); then Ctrl+Z three times
// restores each earlier document in turn, and Ctrl+Y three times each later
// one, from wherever the keyboard was left.
TEST_F(FrameKeyboardTest, CtrlZAndCtrlYStepThroughEveryEditWhereverTheKeyboardWas) {
  enum Kind { InGrid, OnCanvas, InRibbon };
  const char* const kNames[] = {"grid", "nudge", "ribbon"};
  const Kind orders[][3] = {{InRibbon, InGrid, OnCanvas},
                            {InGrid, OnCanvas, InRibbon},
                            {OnCanvas, InRibbon, InGrid},
                            {InGrid, InGrid, InGrid}};
  int value = 10;
  for (const auto& order : orders) {
    std::string name;
    for (Kind kind : order) name += std::string(kNames[kind]) + " ";
    SCOPED_TRACE(name);
    // Undo and redo put back records of their own: the object is looked up again.
    object_ = Core().CurrentScene()->ObjectList().front().get();
    Select(object_);
    std::vector<std::vector<uint8_t>> documents{Bytes()};
    for (Kind kind : order) {
      SCOPED_TRACE(kNames[kind]);
      const int undoSteps = Core().UndoStack().Position();
      const std::string typed = std::to_string(value += 7);
      if (kind == InGrid) GridEdit(typed);
      if (kind == OnCanvas) Nudge();
      if (kind == InRibbon) RibbonEdit(typed);
      // The stack keeps the last ten states: once full, a step drops the
      // oldest and the position stays at the top. Ctrl+Z below shows each step.
      const int stepped = std::min(undoSteps + 1, UndoSnapshotStack::kDepth);
      ASSERT_TRUE(WaitFor([&] { return Core().UndoStack().Position() == stepped && Bytes() != documents.back(); }))
          << "the edit made no step";
      documents.push_back(Bytes());
      ASSERT_NE(documents.back(), documents[documents.size() - 2]);
    }
    for (size_t back = documents.size() - 1; back-- > 0;) {
      SCOPED_TRACE("Ctrl+Z back to document " + std::to_string(back));
      Press('Z', wxMOD_CONTROL);
      ASSERT_TRUE(WaitFor([&] { return Bytes() == documents[back]; })) << "Ctrl+Z did not undo";
    }
    for (size_t forward = 1; forward < documents.size(); ++forward) {
      SCOPED_TRACE("Ctrl+Y on to document " + std::to_string(forward));
      Press('Y', wxMOD_CONTROL);
      ASSERT_TRUE(WaitFor([&] { return Bytes() == documents[forward]; })) << "Ctrl+Y did not redo";
    }
  }
}

// The frame's shortcuts pressed on the keyboard (those of the document's
// files and the player aside: they hand over to the test's prompts and to
// programs of their own): the dialogs they open are closed as a user closes
// them, and nothing of the toolkit's complaints reaches standard error.
TEST_F(FrameKeyboardTest, EveryShortcutWorksWithoutAComplaintOfTheToolkit) {
  struct Shortcut {
    const char* name;
    int key, modifiers;
    bool opensDialog;
  };
  // The file questions go to the test's prompts (Ctrl+O asks for a path
  // there); File New leaves the changed document unsaved.
  prompts_.saveAnswer = StudioPrompts::SaveAnswer::Discard;
  // Ctrl+N opens the template chooser: a test of its own below.
  const Shortcut shortcuts[] = {
      {"F2", WXK_F2, wxMOD_NONE, true},
      {"Ctrl+O", 'O', wxMOD_CONTROL, false},  {"Ctrl+Z", 'Z', wxMOD_CONTROL, false},
      {"Ctrl+Y", 'Y', wxMOD_CONTROL, false},  {"F1", WXK_F1, wxMOD_NONE, false},
  };
  for (const Shortcut& shortcut : shortcuts) {
    SCOPED_TRACE(shortcut.name);
    // Undo and redo put back records of their own: the object is looked up again.
    const auto& objects = Core().CurrentScene()->ObjectList();
    object_ = objects.empty() ? nullptr : objects.front().get();
    Select(object_);
    frame_->Raise();
    Canvas()->SetFocus();
    ASSERT_TRUE(WaitFor([&] { return wxWindow::FindFocus() == Canvas(); }));
    test_support::ModalCloser closer;
    std::string complaints;
    {
      StandardErrorCapture capture;
      Press(shortcut.key, shortcut.modifiers);
      if (shortcut.opensDialog) WaitFor([&] { return closer.opened > 0; });
      else WaitFor([] { return false; }, 40);
      complaints = capture.Text();
    }
    if (shortcut.opensDialog) {
      EXPECT_GT(closer.opened, 0) << "no dialog opened";
    }
    ExpectNoComplaint(complaints);
  }
}

// Ctrl+N as the studio runs it once started: the template chooser opens over
// the frame with the keyboard on its templates, Escape closes it and leaves
// the document as it was, and the toolkit complains of nothing, press after
// press (its complaint about a window not yet realised came now and then).
TEST_F(FrameKeyboardTest, CtrlNOpensTheTemplateChooserAndEscapeClosesIt) {
  nsTolvar::ProductInfo info;
  nsTolvar::ProductInfo::Load(info, u"Prismadel");
  const studio::document::templates::TemplateFolders folders{root_ + "/install/Templates/", root_ + "/user/Templates/"};
  fs::create_directories(folders.installed + "Demos");
  manager_->chooseTemplateOnNew = true;
  manager_->chooseTemplate = [&] { return ChooseNewDocumentTemplate(*frame_, info, folders); };
  ConfigDoc* const document = frame_->ActiveDocument();

  for (int press = 1; press <= 6; ++press) {
    SCOPED_TRACE("Ctrl+N press " + std::to_string(press));
    frame_->Raise();
    Canvas()->SetFocus();
    ASSERT_TRUE(WaitFor([&] { return wxWindow::FindFocus() == Canvas(); }));
    // The user: once the chooser shows with the keyboard on its templates,
    // Escape; a chooser that never takes the keyboard is cancelled.
    int opened = 0, ticks = 0;
    bool keyboardOnTemplates = false, escaped = false;
    wxTimer user;
    user.Bind(wxEVT_TIMER, [&](wxTimerEvent&) {
      for (wxWindow* window : wxTopLevelWindows) {
        auto* chooser = dynamic_cast<studio::dialogs::CdlgFileNewTemplate*>(window);
        if (!chooser || !chooser->IsModal()) continue;
        if (opened == 0) opened = 1;
        if (escaped) return;
        if (wxWindow::FindFocus() == chooser->TemplateList()) {
          keyboardOnTemplates = true;
          escaped = true;
          chooser->CallAfter([] { wxUIActionSimulator().Char(WXK_ESCAPE); });
        } else if (++ticks > 250) {
          chooser->EndModal(wxID_CANCEL);
        }
      }
    });
    user.Start(20);
    std::string complaints;
    {
      StandardErrorCapture capture;
      Press('N', wxMOD_CONTROL);
      WaitFor([&] {
        if (opened == 0) return false;
        for (wxWindow* window : wxTopLevelWindows)
          if (dynamic_cast<studio::dialogs::CdlgFileNewTemplate*>(window)) return false;
        return true;
      });
      // The keys' releases and what else the display still sends.
      WaitFor([] { return false; }, 10);
      complaints = capture.Text();
    }
    user.Stop();
    EXPECT_EQ(opened, 1) << "Ctrl+N opened no chooser";
    EXPECT_TRUE(keyboardOnTemplates) << "the chooser's templates never had the keyboard";
    EXPECT_EQ(frame_->ActiveDocument(), document) << "Escape made a new document";
    ExpectNoComplaint(complaints);
  }
}

// Whether each button of `dialog` keeps a border from the window's edges; what
// is wrong if not.
std::vector<std::string> ButtonBorderFaults(wxDialog* dialog) {
  constexpr int kBorder = 5;
  std::vector<std::string> faults;
  const wxRect inside = wxRect(dialog->GetClientSize()).Deflate(kBorder);
  for (wxWindow* child : dialog->GetChildren()) {
    auto* button = dynamic_cast<wxButton*>(child);
    if (!button || !button->IsShown()) continue;
    if (!inside.Contains(button->GetRect())) {
      faults.push_back(button->GetLabelText().utf8_string() + " lies within " + std::to_string(kBorder) +
                       " px of the window's edge");
    }
  }
  return faults;
}

// The getting-started tasks after each new document open whole over the frame,
// with the keyboard on Done, and the toolkit complains of nothing, showing
// after showing (they opened squashed in the screen's corner now and then).
// Each follows a document made as the studio starts, the frame shown just
// before: the tasks open while a window manager is still placing the frame.
TEST_F(FrameKeyboardTest, GettingStartedOpensWholeOverTheFrame) {
  ASSERT_EQ(WriteStudioSetting(u"NewShowTasksForBlank", 1), S_OK);
  prompts_.saveAnswer = StudioPrompts::SaveAnswer::Discard;
  for (int showing = 1; showing <= 4; ++showing) {
    SCOPED_TRACE("showing " + std::to_string(showing));
    int shown = 0, ticks = 0, focusedAt = -1;
    std::vector<std::string> faults;
    wxTimer user;
    user.Bind(wxEVT_TIMER, [&](wxTimerEvent&) {
      for (wxWindow* window : wxTopLevelWindows) {
        auto* tasks = dynamic_cast<studio::dialogs::CdlgNewPostTasks*>(window);
        if (!tasks || !tasks->IsModal() || shown) continue;
        // Looked at a little after it has the keyboard, as the user sees it,
        // once it has centred itself again after the window manager framed it
        // and laid its controls out at that size (late when other processes
        // starve the manager).
        ++ticks;
        wxWindow* focus = wxWindow::FindFocus();
        if (focusedAt < 0 && focus && wxGetTopLevelParent(focus) == tasks) focusedAt = ticks;
        const bool settled = focusedAt >= 0 && ticks - focusedAt >= 10 && PlacementFaults(tasks, frame_).empty();
        if (!settled && ticks < 250) continue;
        if (focusedAt < 0) faults.push_back("never had the keyboard");
        shown = 1;
        for (std::string& fault : PlacementFaults(tasks, frame_)) faults.push_back(std::move(fault));
        tasks->EndModal(wxID_CANCEL);
      }
    });
    user.Start(20);
    std::string complaints;
    {
      StandardErrorCapture capture;
      frame_->Hide();
      PumpEvents();
      ShowStartedFrame(*frame_);
      ASSERT_TRUE(manager_->FileNew());
      WaitFor([&] { return shown != 0; });
      WaitFor([] { return false; }, 10);
      complaints = capture.Text();
    }
    user.Stop();
    EXPECT_EQ(shown, 1) << "no getting-started tasks";
    EXPECT_EQ(faults, std::vector<std::string>());
    ExpectNoComplaint(complaints);
  }
}

// The overlay text and material picture sheets open over the frame each time,
// not only the first (a second one opened in the screen's corner).
TEST_F(FrameKeyboardTest, TheOverlayTextAndPictureSheetsOpenOverTheFrameEachTime) {
  const uint32_t commands[] = {studio::commands::kObjectTextEdit, studio::commands::kObjectMaterialPicture};
  for (uint32_t command : commands) {
    for (int showing = 1; showing <= 3; ++showing) {
      SCOPED_TRACE("command " + std::to_string(command) + ", showing " + std::to_string(showing));
      Select(object_);
      int shown = 0, ticks = 0, focusedAt = -1;
      std::vector<std::string> faults;
      wxTimer user;
      user.Bind(wxEVT_TIMER, [&](wxTimerEvent&) {
        for (wxWindow* window : wxTopLevelWindows) {
          auto* sheet = dynamic_cast<wxDialog*>(window);
          if (!sheet || !sheet->IsModal() || shown) continue;
          ++ticks;
          wxWindow* focus = wxWindow::FindFocus();
          if (focusedAt < 0 && focus && wxGetTopLevelParent(focus) == sheet) focusedAt = ticks;
          const bool settled = focusedAt >= 0 && ticks - focusedAt >= 10 && PlacementFaults(sheet, frame_, false).empty();
          if (!settled && ticks < 250) continue;
          shown = 1;
          faults = PlacementFaults(sheet, frame_, false);
          sheet->EndModal(wxID_CANCEL);
        }
      });
      user.Start(20);
      std::string complaints;
      {
        StandardErrorCapture capture;
        ribbon::RibbonCommand open;
        open.id = command;
        if (ribbon::FindCommand(command)) {
          frame_->SendRibbonCommand(open);
        } else {
          RunStudioCommand(*frame_, command);
        }
        WaitFor([&] { return shown != 0; });
        WaitFor([] { return false; }, 5);
        complaints = capture.Text();
      }
      user.Stop();
      EXPECT_EQ(shown, 1) << "no sheet";
      EXPECT_EQ(faults, std::vector<std::string>());
      ExpectNoComplaint(complaints);
    }
  }
}

// The message boxes of the frame's editors, as a user answers them from the
// keyboard: the box opens over the frame with its buttons clear of its edges,
// the letter of a button (with or without Alt, either case) presses
// it, and Tab goes from button to button, never to the text. The object's
// Delete asks through the same box: N keeps the object, Y deletes it.
TEST_F(FrameKeyboardTest, MessageBoxesAnswerTheirButtonsLettersAndTabOnlyToButtons) {
  using studio::document::PromptAnswer;
  using studio::document::PromptButtons;
  using studio::document::PromptIcon;
  struct Case {
    const char* name;
    PromptButtons buttons;
    int key, modifiers;
    int tabs;  // pressed before the letter
    PromptAnswer answer;
  };
  const Case cases[] = {
      {"Y of Yes/No/Cancel", PromptButtons::YesNoCancel, 'Y', wxMOD_NONE, 3, PromptAnswer::Yes},
      {"N of Yes/No/Cancel", PromptButtons::YesNoCancel, 'N', wxMOD_NONE, 3, PromptAnswer::No},
      {"C of Yes/No/Cancel", PromptButtons::YesNoCancel, 'C', wxMOD_NONE, 3, PromptAnswer::Cancel},
      {"Alt+N of Yes/No/Cancel", PromptButtons::YesNoCancel, 'N', wxMOD_ALT, 3, PromptAnswer::No},
      {"Shift+Y of Yes/No", PromptButtons::YesNo, 'Y', wxMOD_SHIFT, 3, PromptAnswer::Yes},
      {"N of Yes/No", PromptButtons::YesNo, 'N', wxMOD_NONE, 3, PromptAnswer::No},
      {"C of OK/Cancel", PromptButtons::OkCancel, 'C', wxMOD_NONE, 3, PromptAnswer::Cancel},
      // The letter first, as the box opens.
      {"N of Yes/No/Cancel at once", PromptButtons::YesNoCancel, 'N', wxMOD_NONE, 0, PromptAnswer::No},
      {"C of Yes/No/Cancel at once", PromptButtons::YesNoCancel, 'C', wxMOD_NONE, 0, PromptAnswer::Cancel},
  };
  // The user, step by step on a timer: waits for the box with the keyboard,
  // presses Tab (three times, or as asked), each time noting where the keyboard
  // went, then the letter.
  struct User {
    int key = 0, modifiers = 0, tabsToPress = 3;
    int tabs = 0, ticks = 0, settle = 0;
    bool pressed = false, ignored = false;
    wxWindow* focus = nullptr;
    std::vector<std::string> stops;   // the class of each window Tab went to
    std::vector<std::string> faults;  // of the box's place and buttons, as it settled
  } user;
  wxTimer timer;
  timer.Bind(wxEVT_TIMER, [&](wxTimerEvent&) {
    nsTolvar::MessageBox* box = nullptr;
    for (wxWindow* window : wxTopLevelWindows) {
      if (auto* b = dynamic_cast<nsTolvar::MessageBox*>(window); b && b->IsModal()) box = b;
    }
    if (!box) return;
    if (user.pressed) {
      // A letter that does nothing leaves the box open.
      if (++user.ticks > 250) {
        user.ignored = true;
        box->EndModal(wxID_CANCEL);
      }
      return;
    }
    // Keys go where the server has the keyboard: the box's window once the
    // window manager has given it the keyboard, not only the toolkit's focus.
    wxWindow* focus = wxWindow::FindFocus();
    const bool inBox = focus && wxGetTopLevelParent(focus) == box && box->IsActive();
    if (++user.ticks > 250) {
      user.stops.push_back("(the keyboard never moved)");
      box->EndModal(wxID_CANCEL);
      return;
    }
    if (!inBox || focus == user.focus) return;
    // The box settles on the screen before the first key: centred again once
    // the window manager has framed it, its controls laid out at that size.
    if (!user.focus && (++user.settle < 5 || !PlacementFaults(box, frame_).empty()) && user.settle < 200) return;
    if (!user.focus) {
      user.faults = PlacementFaults(box, frame_);
      for (std::string& fault : ButtonBorderFaults(box)) user.faults.push_back(std::move(fault));
    } else {
      user.stops.push_back(dynamic_cast<wxButton*>(focus) ? std::string("button")
                                                         : wxString(focus->GetClassInfo()->GetClassName()).utf8_string());
    }
    user.focus = focus;
    user.ticks = 0;
    // Pressed after the timer's turn, as the keys of the other keyboard tests are.
    if (user.tabs < user.tabsToPress) {
      ++user.tabs;
      box->CallAfter([] { wxUIActionSimulator().Char(WXK_TAB); });
    } else {
      user.pressed = true;
      user.ticks = 0;
      box->CallAfter([key = user.key, modifiers = user.modifiers] { wxUIActionSimulator().Char(key, modifiers); });
    }
  });
  timer.Start(20);
  const auto ask = [&](int key, int modifiers, int tabs, const std::function<void()>& run) {
    user = User();
    user.key = key;
    user.modifiers = modifiers;
    user.tabsToPress = tabs;
    std::string complaints;
    {
      StandardErrorCapture capture;
      run();
      WaitFor([] { return false; }, 10);
      complaints = capture.Text();
    }
    EXPECT_EQ(user.stops, std::vector<std::string>(static_cast<size_t>(tabs), "button"));
    EXPECT_EQ(user.faults, std::vector<std::string>());
    EXPECT_FALSE(user.ignored) << "the letter did not answer the box";
    ExpectNoComplaint(complaints);
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PromptAnswer answer = PromptAnswer::Ok;
    ask(c.key, c.modifiers, c.tabs, [&] { answer = frame_->EditorPrompts().Ask(u"Go on?", c.buttons, PromptIcon::Question); });
    EXPECT_EQ(answer, c.answer);
  }

  Select(object_);
  const size_t objects = Core().CurrentScene()->ObjectList().size();
  const auto remove = [&] { RunStudioCommand(*frame_, studio::commands::kObjectDelete); };
  ask('N', wxMOD_NONE, 3, remove);
  EXPECT_EQ(Core().CurrentScene()->ObjectList().size(), objects) << "N deleted the object";
  ask('Y', wxMOD_NONE, 0, remove);
  EXPECT_EQ(Core().CurrentScene()->ObjectList().size(), objects - 1) << "Y kept the object";
}

}  // namespace
}  // namespace studio::shell
