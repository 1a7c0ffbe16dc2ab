// The frame's docking panes: their places kept across runs, and an edit in a
// property pane as one undo step that the ribbon follows.
#include "main_frame_fixture.h"

using namespace studio::document;
using namespace studio::shell;

namespace studio::shell {
namespace {

TEST_F(MainFrameTest, PanesKeepTheirPlacesAcrossRuns) {
  frame_->TogglePane(kIdViewObjects);
  ASSERT_FALSE(frame_->IsPaneShown(kPaneObjects));
  ASSERT_TRUE(frame_->Close(false));
  PumpEvents();
  frame_ = new MainFrame(manager_, "Prismadel Studio");
  frame_->SetPrompts(std::make_unique<test_support::FakeStudioPrompts>(record_));
  EXPECT_FALSE(frame_->IsPaneShown(kPaneObjects));
  EXPECT_TRUE(frame_->IsPaneShown(kPaneAxis));
  frame_->Close(true);
  PumpEvents();

  // A damaged layout leaves the panes where they start.
  ASSERT_EQ(nsTolvar::WriteSettingString(u"layout2|name=134;garbage", HKEY_CURRENT_USER, u"Vexmora",
                                         u"Prismadel\\Studio", u"Workspace", u"Panes"),
            S_OK);
  frame_ = new MainFrame(manager_, "Prismadel Studio");
  frame_->SetPrompts(std::make_unique<test_support::FakeStudioPrompts>(record_));
  for (int pane : {kPaneObjects, kPaneAxis, kPaneGeneral}) EXPECT_TRUE(frame_->IsPaneShown(pane)) << pane;
}

TEST_F(RibbonFrameTest, PaneEditIsOneUndoStep) {
  Select(FirstObject());
  const float before = FirstObject()->values.position[0].minimum;
  const std::string ribbonShown = EditText(studio::document::ribbon_id::kPositionX);
  PropertyPane* general = frame_->Pane(0);
  wxPGProperty* x = general->Item(kSlotPositionX);
  ASSERT_NE(x, nullptr);
  const wxString shown = x->GetValueAsString();
  ASSERT_TRUE(general->Grid()->GetGrid()->ChangePropertyValue(x, wxVariant(shown == "25" ? "75" : "25")));
  PumpEvents();
  EXPECT_TRUE(Doc()->IsModified());
  EXPECT_NE(FirstObject()->values.position[0].minimum, before);
  // The ribbon follows the pane.
  EXPECT_NE(EditText(studio::document::ribbon_id::kPositionX), ribbonShown);

  ASSERT_TRUE(Doc()->GetCommandProcessor()->CanUndo());
  Command(wxID_UNDO);
  EXPECT_EQ(FirstObject()->values.position[0].minimum, before);
  EXPECT_FALSE(Doc()->GetCommandProcessor()->CanUndo());
  Select(FirstObject());
  EXPECT_EQ(general->Item(kSlotPositionX)->GetValueAsString(), shown);
}

}  // namespace
}  // namespace studio::shell
