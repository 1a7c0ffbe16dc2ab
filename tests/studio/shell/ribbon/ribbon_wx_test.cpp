// Builds the whole ribbon in a bare frame under a display and walks it as a
// user would: every control, drop-down entry, File menu entry, quick access
// button, gallery and accelerator must reach its owner.
#include <algorithm>
#include <cmath>
#include <map>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <gtk/gtk.h>
#include <wx/app.h>
#include <wx/artprov.h>
#include <wx/checkbox.h>
#include <wx/combobox.h>
#include <wx/frame.h>
#include <wx/menu.h>
#include <wx/ribbon/bar.h>
#include <wx/ribbon/buttonbar.h>
#include <wx/ribbon/page.h>
#include <wx/ribbon/panel.h>
#include <wx/textctrl.h>
#include <wx/uiaction.h>
#include <wx/utils.h>

#include <wx/dcmemory.h>

#include "scene_model/object_record.h"
#include "studio/commands/command_ids.h"
#include "studio/dialogs/kit/material_swatch_painter.h"
#include "studio/shell/ribbon/ribbon_builder.h"
#include "studio/shell/ribbon/ribbon_controls.h"
#include "studio/shell/ribbon/ribbon_gallery_popup.h"
#include "studio/shell/ribbon/ribbon_icons.h"
#include "dialog_shots.h"
#include "foundation/ui/font_caches.h"
#include "platform/core/leak_check_pause.h"

using namespace scene_model;
using namespace studio::dialogs;
using namespace studio::document;
using namespace studio::shell::ribbon;

namespace {

class WxEnvironment : public testing::Environment {
 public:
  void SetUp() override {
    // A failed wx check fails the test instead of opening a dialog no one closes.
    wxSetAssertHandler([](const wxString& file, int line, const wxString& func, const wxString& cond,
                          const wxString& msg) {
      ADD_FAILURE() << file << ":" << line << " " << func << ": " << cond << " " << msg;
    });
    static char name[] = "studio_ribbon_wx_test";
    static char* argv[] = {name, nullptr};
    int argc = 1;
    wxApp::SetInstance(new wxApp);
    bool started = false;
    {
      // GTK's accessibility bridge, started with it, is never freed.
      const platform::LeakCheckPause toolkitStart;
      started = wxEntryStart(argc, argv);
    }
    ASSERT_TRUE(started) << "no display";
    wxTheApp->CallOnInit();
  }
  void TearDown() override {
    wxEntryCleanup();
    // Every window is gone: nothing may hold the font map any more.
    EXPECT_TRUE(nsTolvar::ReleaseFontCachesAtExit());
  }
};
const testing::Environment* const kWx = testing::AddGlobalTestEnvironment(new WxEnvironment);

// One owner: records what reaches it and answers every command as enabled.
class Recorder : public RibbonCommandHandlers {
 public:
  explicit Recorder(CommandOwner owner) : owner_(owner) {}
  bool OnRibbonCommand(const RibbonCommand& command) override {
    EXPECT_EQ(FindCommand(command.id)->owner, owner_) << command.id;
    received.push_back(command);
    return true;
  }
  std::optional<RibbonCommandState> GetRibbonCommandState(uint32_t id) override {
    queried.insert(id);
    if (disabled.count(id)) return RibbonCommandState{false, std::nullopt};
    if (checked.count(id)) return RibbonCommandState{true, true};
    return RibbonCommandState{true, std::nullopt};
  }
  std::set<uint32_t> checked;
  std::vector<RibbonCommand> received;
  std::set<uint32_t> queried;
  std::set<uint32_t> disabled;

 private:
  CommandOwner owner_;
};

class RibbonWindow : public testing::Test {
 protected:
  void SetUp() override {
    RibbonDefinition definition;
    std::string error;
    ASSERT_EQ(LoadStudioRibbon(definition, error), S_OK) << error;
    for (Recorder* recorder : {&document_, &application_, &frame_}) {
      router_.SetOwner(recorder == &document_      ? CommandOwner::Document
                       : recorder == &application_ ? CommandOwner::Application
                                                   : CommandOwner::MainFrame,
                       recorder);
    }
    window_ = new wxFrame(nullptr, wxID_ANY, "ribbon", wxDefaultPosition, wxSize(1200, 400));
    ribbon_ = new StudioRibbon(window_, std::move(definition), router_);
    window_->Show();
    wxYield();
  }
  void TearDown() override {
    window_->Destroy();
    wxYield();
  }

  std::set<uint32_t> Received() const {
    std::set<uint32_t> out;
    for (const Recorder* recorder : {&document_, &application_, &frame_}) {
      for (const RibbonCommand& command : recorder->received) out.insert(command.id);
    }
    return out;
  }
  const RibbonCommand* Last(uint32_t id) const {
    const RibbonCommand* found = nullptr;
    for (const Recorder* recorder : {&document_, &application_, &frame_}) {
      for (const RibbonCommand& command : recorder->received) {
        if (command.id == id) found = &command;
      }
    }
    return found;
  }

  // The pointer over a button, as the bar sees it (buttons carry their command's number).
  static void Hover(wxRibbonButtonBar* bar, uint32_t command) {
    const int button = static_cast<int>(command);
    ASSERT_NE(bar->GetItemById(button), nullptr);
    wxMouseEvent move(wxEVT_MOTION);
    move.SetPosition(bar->GetItemRect(button).GetPosition() + wxPoint(4, 4));
    bar->GetEventHandler()->ProcessEvent(move);
  }

  static void SendMenu(wxWindow* target, const wxMenu& menu) {
    for (const wxMenuItem* item : menu.GetMenuItems()) {
      if (item->IsSubMenu()) {
        SendMenu(target, *item->GetSubMenu());
      } else if (!item->IsSeparator() && item->IsEnabled()) {
        wxCommandEvent event(wxEVT_MENU, item->GetId());
        event.SetEventObject(target);
        target->GetEventHandler()->ProcessEvent(event);
      }
    }
  }

  Recorder document_{CommandOwner::Document};
  Recorder application_{CommandOwner::Application};
  Recorder frame_{CommandOwner::MainFrame};
  RibbonCommandRouter router_;
  wxFrame* window_ = nullptr;
  StudioRibbon* ribbon_ = nullptr;
};

}  // namespace

TEST_F(RibbonWindow, BuildsEveryTabAndFindsEveryControlTheCodeNeeds) {
  wxRibbonBar* bar = ribbon_->bar();
  ASSERT_EQ(bar->GetPageCount(), 13u);
  size_t panels = 0;
  for (size_t i = 0; i < bar->GetPageCount(); ++i) {
    for (wxWindow* child : bar->GetPage(i)->GetChildren()) panels += dynamic_cast<wxRibbonPanel*>(child) != nullptr;
  }
  EXPECT_EQ(panels, 43u);
  for (uint32_t context : {cmd::kContextHidden, cmd::kContextObject, cmd::kContextLight}) {
    EXPECT_FALSE(ribbon_->IsContextShown(context)) << context;
  }

  struct Control {
    uint32_t id;
    int occurrences;
    char type;  // E edit, C combo, B check box, M material combo, I image combo
  };
  const auto isType = [](wxWindow* window, char type) {
    switch (type) {
      case 'E': return dynamic_cast<wxTextCtrl*>(window) != nullptr;
      case 'C': return dynamic_cast<wxComboBox*>(window) != nullptr;
      case 'B': return dynamic_cast<wxCheckBox*>(window) != nullptr;
      case 'M': return dynamic_cast<RibbonMaterialCombo*>(window) != nullptr;
      case 'I': return dynamic_cast<RibbonImageCombo*>(window) != nullptr;
    }
    return false;
  };
  const Control controls[] = {
      {cmd::kObjectScaleBy, 1, 'C'},  {cmd::kObjectPositionX, 2, 'E'}, {cmd::kObjectPositionY, 2, 'E'},
      {cmd::kObjectPositionZ, 2, 'E'},  {cmd::kObjectScaleX, 1, 'E'}, {cmd::kObjectScaleY, 1, 'E'},
      {cmd::kObjectScaleZ, 1, 'E'},  {cmd::kObjectOrientateX, 1, 'E'}, {cmd::kObjectOrientateY, 1, 'E'},
      {cmd::kObjectOrientateZ, 1, 'E'},  {cmd::kObjectMeshVariable1, 1, 'E'}, {cmd::kObjectQuantity, 1, 'E'},
      {cmd::kObjectMaterialSelection, 1, 'M'}, {cmd::kObjectFillType, 1, 'C'},
      {cmd::kObjectFillAngle, 1, 'E'},  {cmd::kMaterialLighting, 1, 'B'}, {cmd::kMaterialSpecularPower, 1, 'E'},
      {cmd::kObjectReflectivity, 1, 'C'},  {cmd::kMotionIntroDelay, 2, 'E'}, {cmd::kMotionIntroDuration, 2, 'E'},
      {cmd::kMotionIntroSpeed, 2, 'E'},  {cmd::kMotionMainSpeed, 2, 'E'}, {cmd::kMotionMainRange, 2, 'E'},
      {cmd::kMotionOutroDelay, 2, 'E'},  {cmd::kMotionOutroDuration, 2, 'E'}, {cmd::kMotionOutroSpeed, 2, 'E'},
      {cmd::kMotionCycleCount, 2, 'E'},  {cmd::kMotionCycleDelay, 2, 'E'}, {cmd::kObjectRotationX, 1, 'E'},
      {cmd::kObjectRotationY, 1, 'E'},  {cmd::kObjectRotationZ, 1, 'E'}, {cmd::kMovieLength, 1, 'E'},
      {cmd::kMovieResolution, 1, 'I'}, {cmd::kMovieQuality, 1, 'C'},
      {cmd::kMovieFrameRate, 1, 'E'},  {cmd::kMovieSmoothing, 1, 'C'}, {cmd::kObjectVisible, 2, 'B'},
  };
  for (const Control& control : controls) {
    for (int i = 0; i < control.occurrences; ++i) {
      wxWindow* window = ribbon_->FindControl(control.id, i);
      ASSERT_NE(window, nullptr) << control.id << " #" << i;
      EXPECT_TRUE(isType(window, control.type)) << control.id;
    }
    EXPECT_EQ(ribbon_->FindControl(control.id, control.occurrences), nullptr) << control.id;
  }
  for (uint32_t id : {cmd::kObjectPositionX, cmd::kObjectPositionY, cmd::kObjectPositionZ, cmd::kObjectScaleX,
                      cmd::kObjectScaleY, cmd::kObjectScaleZ}) {
    ASSERT_NE(ribbon_->FindRangeEdit(id), nullptr) << id;
    EXPECT_EQ(ribbon_->FindRangeEdit(id)->kind(), kRangeKindPercent);
  }
  for (uint32_t id : {cmd::kObjectOrientateX, cmd::kObjectOrientateY, cmd::kObjectOrientateZ}) {
    ASSERT_NE(ribbon_->FindRangeEdit(id), nullptr) << id;
    EXPECT_EQ(ribbon_->FindRangeEdit(id)->kind(), kRangeKindAngle);
  }
  ASSERT_NE(ribbon_->movieLength(), nullptr);
  EXPECT_EQ(ribbon_->movieLength()->edit(), ribbon_->FindControl(cmd::kMovieLength));
  ASSERT_NE(ribbon_->resolutionCombo(), nullptr);
  ASSERT_NE(ribbon_->materialCombo(), nullptr);
  EXPECT_EQ(static_cast<wxComboBox*>(ribbon_->FindControl(cmd::kObjectScaleBy))->GetCount(), 6u);
  // Every plain list is wide enough to show its longest entry.
  for (uint32_t id : {cmd::kObjectScaleBy, cmd::kObjectFillType, cmd::kObjectReflectivity, cmd::kMovieQuality,
                      cmd::kMovieSmoothing}) {
    auto* combo = static_cast<wxComboBox*>(ribbon_->FindControl(id));
    EXPECT_GE(combo->GetSize().x, combo->GetBestSize().x) << id;
  }
  EXPECT_EQ(static_cast<wxComboBox*>(ribbon_->FindControl(cmd::kObjectFillType))->GetCount(), 6u);
  EXPECT_EQ(static_cast<wxComboBox*>(ribbon_->FindControl(cmd::kObjectReflectivity))->GetString(5), "100% - Full ");

  for (uint32_t id : {cmd::kObjectMaterialColour1, cmd::kObjectMaterialColour2, cmd::kObjectMaterialAlpha1,
                      cmd::kObjectMaterialAlpha2, cmd::kMaterialSpecularColour, cmd::kObjectTextTitleColour,
                      cmd::kObjectTextTitleAlpha, cmd::kObjectTextBodyColour, cmd::kObjectTextBodyAlpha,
                      cmd::kObjectTextFooterColour, cmd::kObjectTextFooterAlpha, cmd::kSceneBackgroundColour,
                      cmd::kSceneAmbientColour, cmd::kRotateZClockwise, cmd::kRotateYCounterClockwise,
                      cmd::kObjectPosition, cmd::kInsertObject2D, cmd::kInsertObject3D, cmd::kInsertObject3DText,
                      cmd::kEditUndo, cmd::kEditRedo}) {
    EXPECT_NE(ribbon_->FindButtonBar(id), nullptr) << id;
  }
  EXPECT_NE(ribbon_->FindButtonBar(cmd::kObjectPosition, 1), nullptr);  // Light Tools' position gallery
  for (uint32_t alpha : {cmd::kObjectMaterialAlpha1, cmd::kObjectMaterialAlpha2, cmd::kObjectTextTitleAlpha,
                         cmd::kObjectTextBodyAlpha, cmd::kObjectTextFooterAlpha}) {
    std::unique_ptr<wxMenu> menu = ribbon_->MakeDropDownMenu(alpha);
    ASSERT_NE(menu, nullptr) << alpha;
    EXPECT_EQ(menu->GetMenuItemCount(), 11u);
    EXPECT_EQ(ribbon_->CommandOfWindow(menu->FindItemByPosition(0)->GetId()), cmd::kAlphaPreset100);
  }
}

TEST_F(RibbonWindow, EveryCommandOfTheFileReachesItsOwner) {
  const RibbonDefinition& definition = ribbon_->definition();
  for (uint32_t id : definition.Commands()) {
    for (int i = 0;; ++i) {
      wxRibbonButtonBar* bar = ribbon_->FindButtonBar(id, i);
      if (!bar) break;
      wxRibbonButtonBarEvent click(wxEVT_RIBBONBUTTONBAR_CLICKED, static_cast<int>(id), bar);
      click.SetEventObject(bar);
      bar->ProcessWindowEvent(click);
      if (std::unique_ptr<wxMenu> menu = ribbon_->MakeDropDownMenu(id, i)) SendMenu(bar, *menu);
    }
    for (int i = 0;; ++i) {
      wxWindow* control = ribbon_->FindControl(id, i);
      if (!control) break;
      wxEventType type = wxEVT_TEXT_ENTER;
      if (auto* check = dynamic_cast<wxCheckBox*>(control)) {
        type = wxEVT_CHECKBOX;
        check->SetValue(true);
      } else if (auto* combo = dynamic_cast<wxComboBox*>(control); combo && !combo->HasFlag(wxTE_PROCESS_ENTER)) {
        type = wxEVT_COMBOBOX;
      } else if (dynamic_cast<wxOwnerDrawnComboBox*>(control)) {
        type = wxEVT_COMBOBOX;
      }
      wxCommandEvent event(type, control->GetId());
      event.SetEventObject(control);
      event.SetInt(type == wxEVT_CHECKBOX ? 1 : -1);
      control->GetEventHandler()->ProcessEvent(event);
    }
    if (definition.FindGallery(id)) ribbon_->PickGalleryItem(id, 0);
  }
  SendMenu(ribbon_->fileButton(), *ribbon_->MakeApplicationMenu());
  for (wxWindow* child : ribbon_->GetChildren()) {
    if (ribbon_->CommandOfWindow(child->GetId()) == 0) continue;
    wxCommandEvent press(wxEVT_BUTTON, child->GetId());
    press.SetEventObject(child);
    child->GetEventHandler()->ProcessEvent(press);
  }
  ribbon_->InstallAccelerators(window_);
  for (const wxAcceleratorEntry& entry : ribbon_->AcceleratorEntries()) {
    wxCommandEvent key(wxEVT_MENU, entry.GetCommand());
    window_->GetEventHandler()->ProcessEvent(key);
  }

  const std::set<uint32_t> received = Received();
  std::set<uint32_t> queried;
  for (const Recorder* recorder : {&document_, &application_, &frame_}) {
    queried.insert(recorder->queried.begin(), recorder->queried.end());
  }
  for (uint32_t id : definition.Commands()) {
    EXPECT_TRUE(received.count(id) || queried.count(id)) << FindCommand(id)->name << " reaches no owner";
    EXPECT_TRUE(queried.count(id)) << FindCommand(id)->name << " has no state";
  }
  // The alpha buttons only open their preset menu; everything else runs.
  std::set<uint32_t> silent;
  for (uint32_t id : definition.Commands()) {
    if (!received.count(id)) silent.insert(id);
  }
  EXPECT_EQ(silent, (std::set<uint32_t>{cmd::kObjectMaterialAlpha1, cmd::kObjectMaterialAlpha2,
                                        cmd::kObjectTextTitleAlpha, cmd::kObjectTextBodyAlpha,
                                        cmd::kObjectTextFooterAlpha}));

  // What the commands carry.
  ASSERT_NE(Last(cmd::kInsertObject3DText), nullptr);
  EXPECT_EQ(Last(cmd::kInsertObject3DText)->galleryIndex, 0);
  ASSERT_NE(Last(cmd::kAlphaPreset100), nullptr);
  EXPECT_EQ(Last(cmd::kAlphaPreset100)->source, cmd::kObjectTextFooterAlpha);  // the last alpha button walked
  ASSERT_NE(Last(cmd::kMaterialLighting), nullptr);
  EXPECT_TRUE(Last(cmd::kMaterialLighting)->checked);
  ASSERT_NE(Last(cmd::kSceneBackgroundColour), nullptr);
  EXPECT_EQ(Last(cmd::kSceneBackgroundColour)->colour, 0xFFFFFFu);
  ASSERT_NE(Last(cmd::kPreviewWindowed), nullptr);
}

TEST_F(RibbonWindow, DisabledCommandsDoNotRun) {
  document_.disabled = {cmd::kEditCut};
  ribbon_->RefreshStates();
  wxRibbonButtonBar* bar = ribbon_->FindButtonBar(cmd::kEditCut);
  ASSERT_NE(bar, nullptr);
  wxRibbonButtonBarEvent click(wxEVT_RIBBONBUTTONBAR_CLICKED, cmd::kEditCut, bar);
  bar->ProcessWindowEvent(click);
  EXPECT_EQ(Received().count(cmd::kEditCut), 0u);
  frame_.disabled = {cmd::kObjectFillAngle};
  ribbon_->RefreshStates();
  EXPECT_FALSE(ribbon_->FindControl(cmd::kObjectFillAngle)->IsEnabled());
  // A disabled button's label is written apart from an enabled one's.
  const wxColour enabledLabel = bar->GetArtProvider()->GetColour(wxRIBBON_ART_BUTTON_BAR_LABEL_COLOUR);
  const wxColour disabledLabel = bar->GetArtProvider()->GetColour(wxRIBBON_ART_BUTTON_BAR_LABEL_DISABLED_COLOUR);
  EXPECT_GT(std::abs(enabledLabel.GetLuminance() - disabledLabel.GetLuminance()), 0.1);
  // Commands with no owner at all are disabled too.
  RibbonCommandRouter empty;
  EXPECT_FALSE(empty.StateOf(cmd::kEditCut).enabled);
  RibbonCommand cut;
  cut.id = cmd::kEditCut;
  EXPECT_FALSE(empty.Dispatch(cut));
}

// A command that takes the pointer away from the ribbon (a dialog, a menu)
// leaves no button lit behind it.
TEST_F(RibbonWindow, AButtonLetsGoOfItsHoverWhenThePointerWentAway) {
  wxRibbonButtonBar* bar = ribbon_->FindButtonBar(cmd::kEditCut);
  ASSERT_NE(bar, nullptr);
  if (bar->GetScreenRect().Contains(wxGetMousePosition())) GTEST_SKIP() << "the pointer lies over the bar";
  Hover(bar, cmd::kEditCut);
  ASSERT_NE(bar->GetHoveredItem(), nullptr);
  wxRibbonButtonBarEvent click(wxEVT_RIBBONBUTTONBAR_CLICKED, cmd::kEditCut, bar);
  bar->ProcessWindowEvent(click);
  EXPECT_EQ(Received().count(cmd::kEditCut), 1u);
  EXPECT_EQ(bar->GetHoveredItem(), nullptr);
}

// A drop-down's entries show which one is current, as the screen sizes do.
TEST_F(RibbonWindow, DropDownMenusMarkTheCurrentChoice) {
  document_.checked = {cmd::kScreenPortrait169};
  std::unique_ptr<wxMenu> menu = ribbon_->MakeDropDownMenu(cmd::kScreenSize);
  ASSERT_NE(menu, nullptr);
  std::map<uint32_t, const wxMenuItem*> entries;
  for (const wxMenuItem* item : menu->GetMenuItems()) entries[ribbon_->CommandOfWindow(item->GetId())] = item;
  ASSERT_TRUE(entries.count(cmd::kScreenPortrait169) && entries.count(cmd::kScreenLandscape43));
  EXPECT_TRUE(entries[cmd::kScreenPortrait169]->IsCheckable() && entries[cmd::kScreenPortrait169]->IsChecked());
  EXPECT_FALSE(entries[cmd::kScreenLandscape43]->IsCheckable() && entries[cmd::kScreenLandscape43]->IsChecked());
}

TEST_F(RibbonWindow, ContextualTabsComeAndGoWhole) {
  wxRibbonBar* bar = ribbon_->bar();
  ribbon_->ActivateContext(cmd::kContextObject);
  wxYield();
  EXPECT_TRUE(ribbon_->IsContextShown(cmd::kContextObject));
  EXPECT_FALSE(ribbon_->IsContextShown(cmd::kContextLight));
  EXPECT_EQ(ribbon_->ActivePageLabel(), "Format");
  // The panels of the shown page are laid out, not slivers.
  wxRibbonPage* page = bar->GetPage(bar->GetActivePage());
  for (wxWindow* child : page->GetChildren()) {
    if (dynamic_cast<wxRibbonPanel*>(child)) {
      EXPECT_GT(child->GetSize().x, 30) << child->GetLabel();
    }
  }
  ribbon_->ShowContext(cmd::kContextObject, false);
  ribbon_->ActivateContext(cmd::kContextLight);
  EXPECT_FALSE(ribbon_->IsContextShown(cmd::kContextObject));
  EXPECT_TRUE(ribbon_->IsContextShown(cmd::kContextLight));
  ribbon_->ShowContext(cmd::kContextLight, false);
  EXPECT_FALSE(ribbon_->IsContextShown(cmd::kContextLight));
  EXPECT_TRUE(bar->IsPageShown(bar->GetActivePage()));
  EXPECT_EQ(ribbon_->ActivePageLabel(), "Home");
}

TEST_F(RibbonWindow, EditsColoursAndGalleriesThroughTheWindows) {
  // The range edits are bound to their windows (their text comes from the property engine).
  RibbonEditHolder* position = ribbon_->FindRangeEdit(cmd::kObjectPositionX);
  ASSERT_NE(position, nullptr);
  EXPECT_NE(position->edit(), nullptr);
  ASSERT_NE(ribbon_->FindRangeEdit(cmd::kObjectOrientateX), nullptr);
  EXPECT_NE(ribbon_->FindRangeEdit(cmd::kObjectOrientateX)->edit(), nullptr);

  // The movie length is corrected when entered.
  wxTextCtrl* length = ribbon_->movieLength()->edit();
  length->ChangeValue("90");
  wxCommandEvent enter(wxEVT_TEXT_ENTER, length->GetId());
  enter.SetEventObject(length);
  length->GetEventHandler()->ProcessEvent(enter);
  EXPECT_EQ(length->GetValue(), "1:30");
  uint32_t seconds = 0;
  EXPECT_EQ(ribbon_->movieLength()->GetValue(seconds), S_OK);
  EXPECT_EQ(seconds, 90u);
  ASSERT_NE(Last(cmd::kMovieLength), nullptr);
  EXPECT_EQ(Last(cmd::kMovieLength)->text, "1:30");

  ribbon_->SetRibbonColor(cmd::kObjectMaterialColour1, 0x123456);
  EXPECT_EQ(ribbon_->GetRibbonColor(cmd::kObjectMaterialColour1), 0x123456u);
  EXPECT_EQ(ribbon_->GetRibbonColor(cmd::kEditCut), 0u);
  std::string text;
  static_cast<wxTextCtrl*>(ribbon_->FindControl(cmd::kObjectFillAngle))->ChangeValue("45");
  EXPECT_TRUE(ribbon_->GetRibbonEditText(cmd::kObjectFillAngle, text));
  EXPECT_EQ(text, "45");
  EXPECT_FALSE(ribbon_->GetRibbonEditText(cmd::kEditCut, text));
  EXPECT_EQ(text, "");

  // A gallery opens as a popup of its own and goes when dismissed.
  ribbon_->ShowGallery(cmd::kInsertObject2D);
  auto* popup = dynamic_cast<RibbonGalleryPopup*>(ribbon_->GetChildren().back());
  ASSERT_NE(popup, nullptr);
  EXPECT_EQ(popup->layout().items.size(), 51u);
  EXPECT_EQ(popup->layout().captions.size(), 4u);
  popup->CloseGallery();
  wxTheApp->ProcessIdle();
  EXPECT_EQ(dynamic_cast<RibbonGalleryPopup*>(ribbon_->GetChildren().back()), nullptr);

  // The popup holds the pointer, so the button that opened it never sees the
  // pointer leave: closing the popup lets go of the button's hover.
  wxRibbonButtonBar* bar = ribbon_->FindButtonBar(cmd::kInsertObject2D);
  ASSERT_NE(bar, nullptr);
  Hover(bar, cmd::kInsertObject2D);
  ASSERT_NE(bar->GetHoveredItem(), nullptr);
  ribbon_->ShowGallery(cmd::kInsertObject2D, bar);
  popup = dynamic_cast<RibbonGalleryPopup*>(ribbon_->GetChildren().back());
  ASSERT_NE(popup, nullptr);
  popup->CloseGallery();
  EXPECT_EQ(bar->GetHoveredItem(), nullptr);
  wxTheApp->ProcessIdle();

  EXPECT_EQ(ribbon_->Get2DShapeId(13), 0x104u);
  EXPECT_EQ(ribbon_->Get3DTextGalleryIndex(0xF10000E9), 47);
  EXPECT_EQ(ribbon_->Get3DGalleryIndex(0x104), -1);

  // The resolution combo keeps caller data per row.
  RibbonImageCombo* resolution = ribbon_->resolutionCombo();
  resolution->AddItemWithImage("1920 x 1080", 0, 7);
  resolution->AddItem("Custom", 9);
  EXPECT_EQ(resolution->GetItemCallerData(1), 9);
  EXPECT_EQ(resolution->GetItemCallerData(5), std::nullopt);

  // The accelerators are F5 and Ctrl+F5.
  const std::vector<wxAcceleratorEntry> keys = ribbon_->AcceleratorEntries();
  ASSERT_EQ(keys.size(), 2u);
  EXPECT_EQ(keys[0].GetKeyCode(), WXK_F5);
  EXPECT_EQ(keys[0].GetFlags(), wxACCEL_NORMAL);
  EXPECT_EQ(keys[1].GetFlags(), wxACCEL_CTRL);
  EXPECT_EQ(ribbon_->CommandOfWindow(keys[1].GetCommand()), cmd::kPreviewWindowed);
}

// The painter draws what the swatch plan says: the material's colours inside
// a raised edge, the label to the right.
TEST(MaterialSwatchPainter, PaintsTheMaterialColours) {
  CdxDataObject object(0x10000000);
  ASSERT_EQ(object.SetMaterialColors(kOwnMaterialKey, 1, 0xFF123456, 0xFF00C000, 0), S_OK);
  wxBitmap bitmap(120, 24, 24);
  {
    wxMemoryDC dc(bitmap);
    dc.SetBackground(*wxWHITE_BRUSH);
    dc.Clear();
    const wxString label = "Base";
    DrawMaterialSwatch(dc, &object, wxRect(0, 0, 120, 24), kOwnMaterialKey, &label);
  }
  const wxImage image = bitmap.ConvertToImage();
  const auto rgb = [&](int x, int y) {
    return (image.GetRed(x, y) << 16) | (image.GetGreen(x, y) << 8) | image.GetBlue(x, y);
  };
  EXPECT_EQ(rgb(5, 12), 0x123456);   // colour 1
  EXPECT_EQ(rgb(17, 12), 0x00C000);  // colour 2
  bool labelInk = false;
  for (int x = 28; x < 60; ++x) {
    for (int y = 4; y < 20; ++y) labelInk |= rgb(x, y) != 0xFFFFFF;
  }
  EXPECT_TRUE(labelInk);
  // A subset without a material: nothing where the swatch would be.
  wxBitmap empty(120, 24, 24);
  {
    wxMemoryDC dc(empty);
    dc.SetBackground(*wxWHITE_BRUSH);
    dc.Clear();
    DrawMaterialSwatch(dc, &object, wxRect(0, 0, 120, 24), 4, nullptr);
  }
  const wxImage blank = empty.ConvertToImage();
  EXPECT_EQ((blank.GetRed(12, 12) << 16) | (blank.GetGreen(12, 12) << 8) | blank.GetBlue(12, 12), 0xFFFFFF);
}

// Filling the material combo again replaces its entries and their keys, each
// row keeping its subset key, and selects the entry the list chose.
TEST(MaterialCombo, ShowSubsetEntriesReplacesEntriesAndKeys) {
  CdxDataObject object;
  object.mesh.SetSourceFile(u"/tmp/model.obj");
  object.mesh.subsetInfo.names = {u"Front", u"Back", u""};
  object.SetMaterialColor(1, 0x00FF0000u);
  auto* frame = new wxFrame(nullptr, wxID_ANY, "combo");
  auto* combo = new RibbonMaterialCombo(frame, wxID_ANY, 200);
  ShowSubsetEntries(*combo, &object, FillMaterialSubsetEntries(object, 1, true));
  const SubsetEntries entries = FillMaterialSubsetEntries(object, 1, true);
  ShowSubsetEntries(*combo, &object, entries);
  ASSERT_EQ(combo->GetCount(), entries.entries.size());
  for (size_t i = 0; i < entries.entries.size(); ++i) {
    EXPECT_EQ(combo->SubsetAt(static_cast<int>(i)), entries.entries[i].data);
  }
  EXPECT_EQ(combo->GetSelection(), entries.selected);
  EXPECT_EQ(combo->SubsetAt(combo->GetSelection()), 1);
  frame->Destroy();
  wxYield();
}

// Each symbol glyph of the 3D Text gallery shows its own picture (its face's
// character, drawn from the font that stands in for the face); a code whose
// character nothing maps shows the plain text tile.
TEST(ShapeIcons, SymbolGlyphsShowTheirOwnPicture) {
  // The light ink of a 20 x 20 icon: where the glyph is drawn on its tile.
  const auto ink = [](uint32_t code) {
    const wxImage image = MakeShapeIcon(code, 20).ConvertToImage();
    std::vector<bool> out;
    for (int y = 0; y < 20; ++y)
      for (int x = 0; x < 20; ++x)
        out.push_back(image.GetRed(x, y) > 200 && image.GetGreen(x, y) > 200 && image.GetBlue(x, y) > 200);
    return out;
  };
  const uint32_t glyphs[] = {
      0xF10000F5,  // Webdings (Animals)
      0xF1000022,  // Webdings (Animals)
      0xF1000141,  // Wingdings
      0xF1000264,  // Wingdings 2
      0xF10003C3,  // Wingdings 3
      0xF1000461,  // Symbol: alpha
  };
  const std::vector<bool> tile = ink(0xF10004FF);  // Symbol 0xFF maps to nothing
  EXPECT_EQ(ink(0xF1000541), tile);               // nor does a code beyond the faces
  std::set<std::vector<bool>> seen{tile};
  for (uint32_t code : glyphs) {
    const std::vector<bool> picture = ink(code);
    EXPECT_GT(std::count(picture.begin(), picture.end(), true), 8) << std::hex << code;
    EXPECT_TRUE(seen.insert(picture).second) << "not its own picture: " << std::hex << code;
  }
}

// The solid shapes are filled, not left pale as outlines: the middle of each
// icon is the solid colour, the same for the basic shapes as for the others.
TEST(ShapeIcons, SolidShapesAreFilled) {
  const uint32_t solids[] = {0x10000000, 0x10001001, 0x10001003, 0x10001004, 0x10001005, 0x10001006,
                             0x10001002, 0x10001104, 0x10000703, 0x11000001};
  for (uint32_t code : solids) {
    const wxImage image = MakeShapeIcon(code, 20).ConvertToImage();
    ASSERT_TRUE(image.HasAlpha());
    EXPECT_EQ(image.GetAlpha(10, 10), 255) << std::hex << code;
    // Orange, not near white: the blue channel well below the red.
    EXPECT_LT(image.GetBlue(10, 10) + 60, image.GetRed(10, 10)) << std::hex << code;
  }
}

// A shape's picture is kept once drawn: each size asked for is its own
// picture, and each shape's its own, however often and in whatever order the
// pane and the galleries ask.
TEST(ShapeIcons, EachShapeAndSizeKeepsItsOwnPicture) {
  const auto pixels = [](const wxBitmap& bitmap) {
    const wxImage image = bitmap.ConvertToImage();
    return std::vector<unsigned char>(image.GetData(), image.GetData() + image.GetWidth() * image.GetHeight() * 3);
  };
  const uint32_t shapes[] = {0x5, 0x10001001, 0x2};
  for (int round = 0; round < 2; ++round) {
    std::set<std::vector<unsigned char>> seen;
    for (int size : {32, 16, 20}) {
      for (uint32_t shape : shapes) {
        const wxBitmap icon = MakeShapeIcon(shape, size);
        EXPECT_EQ(icon.GetWidth(), size) << std::hex << shape;
        EXPECT_EQ(icon.GetHeight(), size) << std::hex << shape;
        EXPECT_TRUE(seen.insert(pixels(icon)).second) << "not its own picture: " << std::hex << shape << " at " << size;
      }
    }
  }
}

// Every button of the ribbon, the quick access row and the tab row shows a
// picture of what it does, not the first letter of its label on a tile.
TEST(CommandIcons, EveryButtonHasAPictureOfItsOwn) {
  RibbonDefinition definition;
  std::string error;
  ASSERT_EQ(LoadStudioRibbon(definition, error), S_OK) << error;
  // Two rotations are added in code.
  std::set<uint32_t> commands{definition.tabButton.command, cmd::kRotateZClockwise, cmd::kRotateYCounterClockwise};
  for (const QuickAccessItem& item : definition.quickAccess) commands.insert(item.command);
  const auto isButton = [](ElementKind kind) {
    return kind == ElementKind::Button || kind == ElementKind::ColourButton || kind == ElementKind::GalleryButton;
  };
  for (const RibbonCategory& category : definition.categories) {
    for (const RibbonPanel& panel : category.panels) {
      for (const RibbonElement& element : panel.elements) {
        if (isButton(element.kind) && element.command != 0) commands.insert(element.command);
        if (element.kind != ElementKind::Group) continue;
        for (const RibbonElement& member : element.menu) {
          if (isButton(member.kind) && member.command != 0) commands.insert(member.command);
        }
      }
    }
  }
  EXPECT_GT(commands.size(), 80u);
  for (uint32_t command : commands) EXPECT_TRUE(HasCommandPicture(command)) << command;
}

// Buttons side by side that do different things look different, at both sizes,
// and every drawn picture has something in it.
TEST(CommandIcons, NeighbouringButtonsCanBeToldApart) {
  const std::vector<std::vector<uint32_t>> rows = {
      // text alignment
      {cmd::kObjectTextTitleLeft, cmd::kObjectTextTitleCenter, cmd::kObjectTextTitleRight, cmd::kObjectTextBodyLeft,
       cmd::kObjectTextBodyCenter, cmd::kObjectTextBodyFooter, cmd::kObjectTextFooterRight,
       cmd::kObjectTextFooterCenter, cmd::kObjectTextFooterLeft},
      // rotations
      {cmd::kRotateXCounterClockwise, cmd::kRotateXClockwise, cmd::kRotateYCounterClockwise, cmd::kRotateYClockwise,
       cmd::kRotateZCounterClockwise, cmd::kRotateZClockwise},
      // scaling
      {cmd::kObjectScaleXPos, cmd::kObjectScaleXNeg, cmd::kObjectScaleYPos, cmd::kObjectScaleYNeg,
       cmd::kObjectScaleZPos, cmd::kObjectScaleZNeg},
      // intro, main, outro
      {cmd::kMaterialIntro, cmd::kMaterialMain, cmd::kMaterialOutro, cmd::kMotionIntro, cmd::kMotionMain,
       cmd::kMotionOutro, cmd::kObjectTextEffectIntro, cmd::kObjectTextEffectOutro},
      // screen sizes
      {cmd::kScreenLandscape43, cmd::kScreenLandscape169, cmd::kScreenLandscape1610, cmd::kScreenPortrait43,
       cmd::kScreenPortrait169, cmd::kScreenPortrait1610, cmd::kScreenSize, cmd::kScreenAuto},
      // screen saver
      {cmd::kScreenSaverLoad, cmd::kScreenSaverSave, cmd::kPreviewScreenSaver, cmd::kScreenSaverActiveSlots,
       cmd::kScreenSaverQuality, cmd::kScreenSaverEco, cmd::kScreenSaverUse, cmd::kPublishScreenSaver},
      // home and movie
      {cmd::kTextureAlbumManage, cmd::kTextAlbumManage, cmd::kSceneSetup, cmd::kSceneReflections,
       cmd::kSceneInsertLight, cmd::kTemplateWizard, cmd::kMovieCreate, cmd::kMovieCreateTest,
       cmd::kMovieCustomizeList},
  };
  const auto pixels = [](uint32_t command, int size) {
    const wxImage image = MakeDrawnCommandIcon(command, size).ConvertToImage();
    std::vector<unsigned char> out(image.GetData(), image.GetData() + size * size * 3);
    int opaque = 0;
    for (int i = 0; i < size * size; ++i) opaque += image.GetAlpha()[i] > 128;
    EXPECT_GT(opaque, size * size / 10) << command << " at " << size;
    out.insert(out.end(), image.GetAlpha(), image.GetAlpha() + size * size);
    return out;
  };
  for (int size : {16, 32}) {
    for (const std::vector<uint32_t>& row : rows) {
      std::map<std::vector<unsigned char>, uint32_t> seen;
      for (uint32_t command : row) {
        const auto [at, fresh] = seen.emplace(pixels(command, size), command);
        EXPECT_TRUE(fresh) << command << " looks like " << at->second << " at " << size;
      }
    }
  }
}

// Standard commands take the desktop theme's icon when the theme has one.
TEST(CommandIcons, StandardCommandsFollowTheDesktopTheme) {
  const std::pair<uint32_t, const char*> standard[] = {
      {cmd::kEditCut, "edit-cut"}, {cmd::kEditCopy, "edit-copy"}, {cmd::kEditPaste, "edit-paste"},
      {cmd::kEditUndo, "edit-undo"},
      {cmd::kEditRedo, "edit-redo"}, {cmd::kFileSave, "document-save"}, {cmd::kFileOpen, "document-open"},
      {cmd::kFilePrint, "document-print"},
      {cmd::kHelpFinder, "help-browser"}, {cmd::kObjectMaterialDelete, "edit-delete"},
      {cmd::kPreviewPlay, "media-playback-start"},
  };
  for (const auto& [command, name] : standard) {
    ASSERT_NE(CommandThemeIconName(command), nullptr) << command;
    EXPECT_STREQ(CommandThemeIconName(command), name);
    const wxBitmap themed = wxArtProvider::GetBitmap(name, wxART_OTHER, wxSize(32, 32));
    if (!themed.IsOk()) continue;  // no icon theme here: the drawn picture stands in
    const wxImage shown = MakeCommandIcon(command, "", 32).ConvertToImage();
    const wxImage drawn = MakeDrawnCommandIcon(command, 32).ConvertToImage();
    EXPECT_EQ(shown.GetSize(), wxSize(32, 32));
    EXPECT_FALSE(std::equal(shown.GetData(), shown.GetData() + 32 * 32 * 3, drawn.GetData())) << name;
  }
  EXPECT_EQ(CommandThemeIconName(cmd::kSceneReflections), nullptr) << "the product's own commands are drawn";
}

// Each panel is at least as wide as its caption, so no caption is cut, on the
// ordinary tabs and on those of the contextual groups.
TEST_F(RibbonWindow, PanelCaptionsFitTheirPanels) {
  window_->SetSize(1600, 400);
  wxRibbonBar* bar = ribbon_->bar();
  const wxFont font = bar->GetArtProvider()->GetFont(wxRIBBON_ART_PANEL_LABEL_FONT);
  int checked = 0;
  std::set<size_t> seen;
  const auto checkShownPages = [&](const char* group) {
    for (size_t i = 0; i < bar->GetPageCount(); ++i) {
      if (!bar->IsPageShown(i) || !seen.insert(i).second) continue;
      bar->SetActivePage(i);
      wxYield();
      for (wxWindow* child : bar->GetPage(i)->GetChildren()) {
        auto* panel = dynamic_cast<wxRibbonPanel*>(child);
        if (!panel || !panel->IsShown()) continue;
        int width = 0;
        panel->GetTextExtent(panel->GetLabel(), &width, nullptr, nullptr, nullptr, &font);
        EXPECT_GE(panel->GetSize().x, width + 8) << panel->GetLabel();
        ++checked;
      }
      Shot(window_, (std::string("ribbon_") + group + "_" + std::to_string(i)).c_str());
    }
  };
  checkShownPages("tab");
  ribbon_->ActivateContext(cmd::kContextObject);
  checkShownPages("object");
  ribbon_->ShowContext(cmd::kContextObject, false);
  ribbon_->ActivateContext(cmd::kContextLight);
  checkShownPages("light");
  EXPECT_GT(checked, 30);
}

namespace {

// The tooltip GTK shows, once shown: it is kept for the display's life.
bool TooltipShown() {
  GList* windows = gtk_window_list_toplevels();
  bool shown = false;
  for (GList* item = windows; item != nullptr; item = item->next) {
    GtkWidget* window = GTK_WIDGET(item->data);
    if (g_str_equal(G_OBJECT_TYPE_NAME(window), "GtkTooltipWindow") && gtk_widget_get_visible(window)) shown = true;
  }
  g_list_free(windows);
  return shown;
}

wxWindow* FirstWithTooltip(wxWindow* window) {
  if (window->IsShownOnScreen() && !window->GetToolTipText().empty()) return window;
  for (wxWindow* child : window->GetChildren()) {
    if (wxWindow* found = FirstWithTooltip(child)) return found;
  }
  return nullptr;
}

}  // namespace

// The pointer resting on a button past the tooltip delay, as on a slow machine
// whose pointer starts over the window: GTK keeps the tooltip and its text's
// fonts after every window is gone, and the font caches must still be freed at
// the end (the environment's tear-down checks it, and the leak check after it).
TEST_F(RibbonWindow, ATooltipShownOverAButtonLeavesTheFontCachesFreeable) {
  wxWindow* button = FirstWithTooltip(window_);
  ASSERT_NE(button, nullptr);
  const wxPoint before = wxGetMousePosition();
  wxUIActionSimulator pointer;
  pointer.MouseMove(button->GetScreenRect().GetPosition() + wxPoint(3, 3));
  const wxLongLong deadline = wxGetLocalTimeMillis() + 30000;
  while (!TooltipShown() && wxGetLocalTimeMillis() < deadline) {
    wxYield();
    wxMilliSleep(10);
  }
  EXPECT_TRUE(TooltipShown()) << "no tooltip over " << button->GetToolTipText();
  // Back where it was, so the other tests find the pointer as they expect.
  pointer.MouseMove(before);
  wxYield();
}
