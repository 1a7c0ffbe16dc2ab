// The frame's ribbon and its owners' commands: the tabs a selection shows,
// every command's handler or state rule, a ribbon edit as one undo step, the
// File menu's recent documents and the application commands.
#include "main_frame_fixture.h"
#include "studio/shell/ribbon/ribbon_folding_panel.h"

using namespace scene_model;
using namespace studio::document;

namespace studio::shell {
namespace {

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

// On a 1024 x 768 screen every panel of every tab, the object's and the
// light's included, is on the tab as it shows or folded into a button that
// opens it whole, also after the contextual tabs swapped: none waits behind
// the tab's scroll arrows. (Real clicks on the buttons: frame_ribbon_folding_test.)
TEST_F(RibbonFrameTest, EveryPanelIsOneClickAwayAt1024x768) {
  frame_->SetSize(1024, 768);
  wxRibbonBar* bar = Ribbon().bar();
  // The toolkit sizes the bar, and the ribbon folds its panels, in its own time.
  for (int i = 0; i < 500 && (frame_->GetSize() != wxSize(1024, 768) || bar->GetSize().x > 1024); ++i) {
    wxYield();
    PumpEvents();
    wxMilliSleep(20);
  }
  ASSERT_LE(bar->GetSize().x, 1024);
  int folded = 0;
  for (const auto& pick : {std::function<scene_model::CdxDataObject*()>([this] { return FirstObject(); }),
                           std::function<scene_model::CdxDataObject*()>([this] { return FirstLight(); }),
                           std::function<scene_model::CdxDataObject*()>([this] { return FirstObject(); })}) {
    Select(pick());
    for (size_t i = 0; i < bar->GetPageCount(); ++i) {
      if (!bar->IsPageShown(i)) continue;
      wxRibbonPage* page = bar->GetPage(i);
      bar->SetActivePage(page);
      PumpEvents();
      const int width = page->GetClientSize().x;
      ASSERT_GT(width, 0);
      for (ribbon::FoldingPanel* panel : ribbon::StudioRibbon::PanelsOf(page)) {
        const std::string what = page->GetLabel().utf8_string() + ": " + panel->GetLabel().utf8_string();
        const wxRect rect = panel->GetRect();
        EXPECT_TRUE(panel->IsShown()) << what;
        EXPECT_GE(rect.GetLeft(), 0) << what;
        EXPECT_LE(rect.GetRight(), width) << what;
        if (!panel->IsFolded()) continue;
        // A folded panel opens whole: every control it holds is on the opened window.
        ++folded;
        const size_t controls = panel->GetChildren().size();
        ASSERT_TRUE(panel->Open()) << what;
        PumpEvents();
        ASSERT_NE(panel->opened(), nullptr) << what;
        wxWindow* opened = panel->opened()->GetChildren().front();
        EXPECT_EQ(opened->GetChildren().size() + 1, controls) << what;
        EXPECT_TRUE(opened->IsShownOnScreen()) << what;
        panel->Close();
        PumpEvents();
        EXPECT_EQ(panel->GetChildren().size(), controls) << what << ": the controls came back";
      }
    }
  }
  // The object's Format and Material tabs are wider than the screen.
  EXPECT_GT(folded, 0);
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
  const std::set<uint32_t> notRun = {commands::kAppExit, commands::kAppAbout, commands::kHelpFinder, commands::kVisitShapesOnline,
                                     commands::kFileNew, commands::kFileOpen, commands::kFileSaveAs, commands::kFileSave,
                                     commands::kPlaylistEditorRun, commands::kTemplateWizard,
                                     // the player, the screen saver settings, slot saves and packages
                                     commands::kPreviewPlay, commands::kPreviewWindowed, commands::kPreviewScreenSaver,
                                     commands::kScreenSaverActiveSlots, commands::kScreenSaverQuality, commands::kScreenSaverEco,
                                     commands::kScreenSaverUse, commands::kFileSaveAsScreenSaver, commands::kScreenSaverSave,
                                     commands::kPublishScreenSaver, commands::kPublishExport,
                                     // movies
                                     commands::kMovieCreate, commands::kMovieCreateTest,
                                     // printing: its dialogs are the desktop's (the walk test prints)
                                     commands::kFilePrintSetup, commands::kFilePrint, commands::kFilePrintDirect,
                                     commands::kFilePrintPreview};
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
      PumpEvents();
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
    const std::string shown = EditText(studio::document::ribbon_id::kPositionX);
    const wxString paneShown = frame_->Pane(0)->Item(kSlotPositionX)->GetValueAsString();
    ASSERT_FALSE(shown.empty());
    ASSERT_TRUE(frame_->Router().StateOf(studio::document::ribbon_id::kPositionX).enabled);
    ASSERT_FALSE(Doc()->GetCommandProcessor()->CanUndo());
    ribbon::RibbonEditHolder* edit = Ribbon().FindRangeEdit(studio::document::ribbon_id::kPositionX, light ? 1 : 0);
    ASSERT_NE(edit, nullptr);
    ASSERT_TRUE(edit->edit()->IsShownOnScreen());
    // The edit's own units, whatever they are: a little more than shown.
    double value = 0;
    ASSERT_TRUE(wxString::FromUTF8(shown).ToCDouble(&value)) << shown;
    edit->edit()->ChangeValue(wxString::FromCDouble(value + 10));
    ribbon::RibbonCommand command;
    command.id = studio::document::ribbon_id::kPositionX;
    command.text = edit->edit()->GetValue().utf8_string();
    ASSERT_TRUE(frame_->SendRibbonCommand(command));
    PumpEvents();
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
    EXPECT_EQ(EditText(studio::document::ribbon_id::kPositionX), shown);
  }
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
    PumpEvents();
    return sent;
  };
  // Options opens its sheet.
  ASSERT_TRUE(send(commands::kAppOptions));
  EXPECT_EQ(closer.titles.size(), 1u);
  // Exit asks about unsaved work; Cancel keeps the studio and its document.
  Core().AddLightSource(true, true);
  ASSERT_TRUE(Doc()->IsModified());
  prompts_->saveAnswer = StudioPrompts::SaveAnswer::Cancel;
  ASSERT_TRUE(send(commands::kAppExit));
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
}  // namespace studio::shell
