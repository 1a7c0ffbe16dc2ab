// The ribbon's folded panels under real clicks through the test's X server:
// after selections that swap the contextual tabs, every panel of every tab is
// on its tab whole or folded into one button; one click on such a button
// opens the panel whole and changes nothing in the document; the opened
// window closes on Escape or on the next click, which still does its own
// work, and leaves no window of its own behind.
#include <gtest/gtest.h>
#include <wx/dcclient.h>
#include <wx/textctrl.h>
#include <wx/frame.h>
#include <wx/ribbon/art.h>
#include <wx/ribbon/bar.h>
#include <wx/ribbon/buttonbar.h>
#include <wx/ribbon/page.h>

#include <cstdio>
#include <string>
#include <vector>

#include "scene_model/mesh_shapes.h"
#include "scene_model/record_stream.h"
#include "studio/shell/ribbon/ribbon_builder.h"
#include "studio/shell/ribbon/ribbon_folding_panel.h"
#include "studio/shell/ribbon/ribbon_gallery_popup.h"
#include "new_document_frame_fixture.h"

using namespace scene_model;

namespace studio::shell {
namespace {

using ribbon::FoldingPanel;

std::string Output(const std::string& command) {
  std::string out;
  if (FILE* pipe = popen(command.c_str(), "r")) {
    char buffer[4096];
    for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) out.append(buffer, n);
    pclose(pipe);
  }
  return out;
}

// A press and release of the left button at a point of the screen.
void ClickAt(wxPoint at) {
  const std::string command = "xdotool mousemove --sync " + std::to_string(at.x) + " " + std::to_string(at.y) + " click 1";
  ASSERT_EQ(std::system(command.c_str()), 0) << command;
}

wxPoint Centre(const wxRect& rect) { return rect.GetPosition() + wxPoint(rect.width / 2, rect.height / 2); }

// Where a page's panels stand, each one only folded when the row would not
// fit with it open.
void ExpectNoNeedlessFolding(wxRibbonPage* page, const std::string& what) {
  const std::vector<FoldingPanel*> panels = ribbon::StudioRibbon::PanelsOf(page);
  if (panels.empty()) return;
  const int right = panels.back()->GetRect().GetRight();
  for (FoldingPanel* panel : panels) {
    if (!panel->IsFolded()) continue;
    EXPECT_GT(right + panel->FullWidth() - panel->FoldedWidth(), page->GetClientSize().x)
        << what << ": " << panel->GetLabel() << " is folded with room to show it";
  }
}

// The windows a panel holds for its controls (its fold button aside).
std::vector<wxWindow*> Controls(FoldingPanel* panel) {
  wxWindow* holder = panel->opened() ? panel->opened()->GetChildren().front() : panel;
  std::vector<wxWindow*> controls;
  for (wxWindow* child : holder->GetChildren()) {
    if (child != panel->foldButton()) controls.push_back(child);
  }
  return controls;
}

// The controls of a panel shown whole (in the bar or in its opened window)
// lie inside the panel's client area, above its caption, and none covers
// another: a row of edits taller than the bar would otherwise draw over its
// neighbour and the caption.
void ExpectControlsApart(wxRibbonPanel* shown, const std::vector<wxWindow*>& controls, const std::string& what) {
  wxRibbonArtProvider* art = shown->GetArtProvider();
  ASSERT_NE(art, nullptr) << what;
  wxPoint offset;
  wxSize client;
  {
    wxClientDC dc(shown);
    client = art->GetPanelClientSize(dc, shown, shown->GetSize(), &offset);
  }
  const wxRect area(offset, client);
  const auto name = [](const wxWindow* control) {
    return wxString(control->GetClassInfo()->GetClassName()).utf8_string() + " \"" + control->GetLabel().utf8_string() + "\"";
  };
  for (size_t i = 0; i < controls.size(); ++i) {
    const wxRect rect = controls[i]->GetRect();
    EXPECT_TRUE(area.Contains(rect)) << what << ": " << name(controls[i]) << " at (" << rect.x << ", " << rect.y << ") "
                                     << rect.width << "x" << rect.height << " is not inside the panel's "
                                     << area.width << "x" << area.height << " at (" << area.x << ", " << area.y << ")";
    for (size_t k = i + 1; k < controls.size(); ++k) {
      EXPECT_FALSE(rect.Intersects(controls[k]->GetRect()))
          << what << ": " << name(controls[i]) << " and " << name(controls[k]) << " cover each other";
    }
  }
}

class RibbonFoldingTest : public NewDocumentFrameTest {
 protected:
  RibbonFoldingTest() : NewDocumentFrameTest("studio-ribbon-folding") {}

  void SetUp() override {
    NewDocumentFrameTest::SetUp();
    if (HasFatalFailure()) return;
    Core().InsertObject2D(1);
    object_ = Core().SelectedObject();
    Core().InsertObject3D(kShapeText3D);
    text_ = Core().SelectedObject();
    if (Core().CurrentScene()->LightList().empty()) Core().AddLightSource(true, false);
    light_ = Core().CurrentScene()->LightList().front().get();
    ASSERT_TRUE(object_ && text_ && light_);
    ASSERT_NE(object_, text_);
  }

  ribbon::StudioRibbon& Ribbon() { return *frame_->Ribbon(); }
  wxRibbonBar* Bar() { return Ribbon().bar(); }
  std::vector<uint8_t> Bytes() {
    MemoryStream stream;
    EXPECT_EQ(Core().Record().Write(&stream, 0, &Core().Record().Embedded()), S_OK);
    return stream.Bytes();
  }
  std::vector<wxRibbonPage*> ShownPages() {
    std::vector<wxRibbonPage*> pages;
    for (size_t i = 0; i < Bar()->GetPageCount(); ++i) {
      if (Bar()->IsPageShown(i)) pages.push_back(Bar()->GetPage(i));
    }
    return pages;
  }
  // Every window but the frame is hidden, and the X server maps none titled `label`.
  void ExpectNothingOpen(const std::string& what, const wxString& label) {
    for (wxWindow* window : wxTopLevelWindows) {
      if (window != frame_) {
        EXPECT_FALSE(window->IsShown()) << what << ": " << window->GetLabel();
      }
    }
    const std::string tree = Output("xwininfo -root -tree");
    EXPECT_EQ(tree.find("\"" + label.utf8_string() + "\""), std::string::npos) << what << ": still on the server\n" << tree;
  }

  // Each panel of the page is on it whole, or shows only its button.
  void ExpectPanelsWhole(wxRibbonPage* page, const std::string& when) {
    const int width = page->GetClientSize().x;
    ASSERT_GT(width, 0) << when;
    for (FoldingPanel* panel : ribbon::StudioRibbon::PanelsOf(page)) {
      const std::string what = when + ", " + page->GetLabel().utf8_string() + ": " + panel->GetLabel().utf8_string();
      const wxRect rect = panel->GetRect();
      EXPECT_TRUE(panel->IsShown()) << what;
      EXPECT_GE(rect.GetLeft(), 0) << what;
      EXPECT_LE(rect.GetRight(), width) << what;
      EXPECT_EQ(panel->opened(), nullptr) << what;
      EXPECT_EQ(panel->foldButton()->IsShown(), panel->IsFolded()) << what;
      for (wxWindow* control : Controls(panel)) {
        EXPECT_EQ(control->IsShown(), !panel->IsFolded()) << what << ": " << control->GetClassInfo()->GetClassName();
        if (panel->IsFolded()) continue;
        const wxRect inside = control->GetRect();
        EXPECT_GE(inside.GetLeft(), 0) << what;
        EXPECT_LE(inside.GetRight(), rect.width) << what << ": a control is cut off";
        EXPECT_GT(inside.width, 0) << what;
      }
      if (!panel->IsFolded()) ExpectControlsApart(panel, Controls(panel), what);
    }
  }

  CdxDataObject* object_ = nullptr;
  CdxDataObject* text_ = nullptr;
  CdxDataObject* light_ = nullptr;
};

TEST_F(RibbonFoldingTest, EveryFoldedPanelOpensWholeWithOneClickAndTakesNoOtherClick) {
  struct Size {
    int width, height;
    bool folds;  // the object's tabs are wider than the screen
  };
  int popupChecks = 0;
  for (const Size size : {Size{1024, 768, true}, Size{1600, 1000, false}}) {
    const std::string at = std::to_string(size.width) + "x" + std::to_string(size.height);
    SCOPED_TRACE(at);
    frame_->SetSize(0, 0, size.width, size.height);
    ASSERT_TRUE(WaitFor([&] { return frame_->GetSize() == wxSize(size.width, size.height) &&
                                      Bar()->GetSize().x > size.width - 20; }))
        << "the frame is " << frame_->GetSize().x << "x" << frame_->GetSize().y;

    // The selections swap the contextual tabs back and forth.
    const std::pair<const char*, CdxDataObject*> path[] = {
        {"object", object_}, {"light", light_}, {"object again", object_}, {"text", text_}, {"object at last", object_}};
    // The ribbon keeps one height whichever tabs show.
    int height = 0;
    for (const auto& [name, selected] : path) {
      Select(selected);
      for (wxRibbonPage* page : ShownPages()) {
        Bar()->SetActivePage(page);
        PumpEvents();
        if (height == 0) height = Ribbon().GetSize().y;
        EXPECT_EQ(Ribbon().GetSize().y, height) << at << " after the " << name << ", " << page->GetLabel();
        ExpectPanelsWhole(page, at + " after the " + name);
        ExpectNoNeedlessFolding(page, at + " after the " + name);
      }
    }

    // One real click on each folded panel of each tab, tabs chosen by clicks too.
    int folded = 0;
    int order = 0;
    for (wxRibbonPage* page : ShownPages()) {
      const std::string tab = page->GetLabel().utf8_string();
      ASSERT_TRUE(WaitFor([&] { return !Ribbon().TabRect(page).IsEmpty(); })) << tab << ": its tab was never drawn";
      ClickAt(Bar()->ClientToScreen(Centre(Ribbon().TabRect(page))));
      ASSERT_TRUE(WaitFor([&] { return Bar()->GetActivePage() == Bar()->GetPageNumber(page); }))
          << "the click on the " << tab << " tab did nothing";
      for (FoldingPanel* panel : ribbon::StudioRibbon::PanelsOf(page)) {
        if (!panel->IsFolded()) continue;
        const std::string what = tab + ": " + panel->GetLabel().utf8_string();
        ++folded;
        const std::vector<uint8_t> before = Bytes();
        const size_t undo = Core().UndoStack().Position();
        const size_t controls = Controls(panel).size();
        ClickAt(Centre(panel->foldButton()->GetScreenRect()));
        ASSERT_TRUE(WaitFor([&] { return panel->opened() && panel->opened()->IsShownOnScreen(); }))
            << what << ": the click opened nothing";
        WaitFor([] { return false; }, 5);
        EXPECT_EQ(Bytes(), before) << what << ": opening changed the document";
        EXPECT_EQ(Core().UndoStack().Position(), undo) << what;
        // Whole: every control came along and shows inside the opened window.
        const wxRect window(wxPoint(0, 0), panel->opened()->GetClientSize());
        ASSERT_EQ(Controls(panel).size(), controls) << what;
        for (wxWindow* control : Controls(panel)) {
          EXPECT_TRUE(control->IsShownOnScreen()) << what;
          EXPECT_TRUE(window.Contains(control->GetRect())) << what << ": a control is cut off";
        }
        ExpectControlsApart(dynamic_cast<wxRibbonPanel*>(panel->opened()->GetChildren().front()), Controls(panel), what);
        // The opened window takes the keyboard: a value typed into its first
        // edit that takes one is an edit of the object.
        if (popupChecks == 0) {
          for (wxWindow* control : Controls(panel)) {
            auto* edit = dynamic_cast<wxTextCtrl*>(control);
            if (!edit || !edit->IsEnabled() || !edit->IsEditable()) continue;
            ClickAt(Centre(edit->GetScreenRect()));
            ASSERT_EQ(std::system("xdotool key ctrl+a"), 0);
            ASSERT_EQ(std::system("xdotool type 37"), 0);
            ASSERT_EQ(std::system("xdotool key Return"), 0);
            EXPECT_TRUE(WaitFor([&] { return Bytes() != before; })) << what << ": the typed value changed nothing";
            ++popupChecks;
            break;
          }
        }
        const wxString label = panel->GetLabel();
        if (order++ % 2 == 0) {
          // Escape closes it; the next click below must still act.
          ASSERT_EQ(std::system("xdotool key Escape"), 0);
          ASSERT_TRUE(WaitFor([&] { return panel->opened() == nullptr; })) << what << ": Escape left it open";
          WaitFor([] { return false; }, 5);
          ExpectNothingOpen(what, label);
        }
        // Otherwise the next click (the next button, or the next tab) closes it and acts.
      }
    }
    // A last click on the first tab closes whatever is open and acts.
    wxRibbonPage* first = ShownPages().front();
    ClickAt(Bar()->ClientToScreen(Centre(Ribbon().TabRect(first))));
    ASSERT_TRUE(WaitFor([&] { return Bar()->GetActivePage() == Bar()->GetPageNumber(first); }))
        << "the click after the last opened panel did nothing";
    WaitFor([] { return false; }, 5);
    for (wxWindow* window : wxTopLevelWindows) {
      if (window != frame_) {
        EXPECT_FALSE(window->IsShown()) << window->GetLabel();
      }
    }
    if (size.folds) {
      EXPECT_GT(folded, 0);
    }
  }
  // An edit of the object's Format tab is folded away at 1024 x 768.
  EXPECT_GT(popupChecks, 0);
}

// A gallery closes on Escape or on a press elsewhere, and the next click (or
// that press) still does its work: here, choosing a tab.
TEST_F(RibbonFoldingTest, AGalleryTakesNoLaterClick) {
  frame_->SetSize(0, 0, 1024, 768);
  ASSERT_TRUE(WaitFor([&] { return frame_->GetSize() == wxSize(1024, 768); }));
  Select(nullptr);
  const auto pageNamed = [&](const char* label) -> wxRibbonPage* {
    for (wxRibbonPage* page : ShownPages()) {
      if (page->GetLabel() == label) return page;
    }
    return nullptr;
  };
  wxRibbonPage* home = pageNamed("Home");
  wxRibbonPage* saver = pageNamed("Screen Saver");
  ASSERT_TRUE(home && saver);
  const auto openGallery = [&]() -> ribbon::RibbonGalleryPopup* {
    for (wxWindow* child : Ribbon().GetChildren()) {
      auto* popup = dynamic_cast<ribbon::RibbonGalleryPopup*>(child);
      if (popup && popup->IsShown()) return popup;
    }
    return nullptr;
  };
  const auto clickTab = [&](wxRibbonPage* page) {
    ASSERT_TRUE(WaitFor([&] { return !Ribbon().TabRect(page).IsEmpty(); }));
    ClickAt(Bar()->ClientToScreen(Centre(Ribbon().TabRect(page))));
  };
  for (const bool escape : {true, false}) {
    SCOPED_TRACE(escape ? "Escape" : "a press on a tab");
    clickTab(home);
    ASSERT_TRUE(WaitFor([&] { return Bar()->GetActivePage() == Bar()->GetPageNumber(home); }));
    wxRibbonButtonBar* bar = Ribbon().FindButtonBar(studio::commands::kInsertObject3DText);
    ASSERT_NE(bar, nullptr);
    ASSERT_TRUE(WaitFor([&] { return bar->IsShownOnScreen(); }));
    const wxRect button = bar->GetItemRect(static_cast<int>(studio::commands::kInsertObject3DText));
    ASSERT_FALSE(button.IsEmpty());
    const std::vector<uint8_t> before = Bytes();
    ClickAt(bar->ClientToScreen(Centre(button)));
    ASSERT_TRUE(WaitFor([&] { return openGallery() != nullptr; })) << "the gallery did not open";
    EXPECT_EQ(Bytes(), before);
    if (escape) {
      ASSERT_EQ(std::system("xdotool key Escape"), 0);
      ASSERT_TRUE(WaitFor([&] { return openGallery() == nullptr; })) << "Escape left the gallery open";
    }
    clickTab(saver);
    EXPECT_TRUE(WaitFor([&] { return Bar()->GetActivePage() == Bar()->GetPageNumber(saver); }))
        << "the click on the Screen Saver tab did nothing";
    EXPECT_TRUE(WaitFor([&] { return openGallery() == nullptr; }));
    EXPECT_EQ(Bytes(), before);
  }
}

}  // namespace
}  // namespace studio::shell
