// The frame's document windows: the canvas as it shows on the screen, drags
// and clicks on it, the objects tree beside it, and the canvas going with its
// document.
#include "main_frame_fixture.h"

using namespace scene_model;
using namespace studio::document;

namespace studio::shell {
namespace {

TEST_F(FrameViewsTest, TheCanvasShowsTheCurrentScene) {
  Click(centre_ - wxPoint(side_, side_));  // empty space: nothing selected, no markers
  ASSERT_EQ(Doc()->Core().SelectedObject(), nullptr);
  const wxImage shown = Grab();
  EXPECT_TRUE(Reddish(At(shown, InsideSquare()))) << At(shown, InsideSquare()).GetAsString().ToStdString();
  EXPECT_TRUE(Reddish(At(shown, centre_ + wxPoint(side_ / 4, side_ / 4))));
  EXPECT_EQ(At(shown, centre_ + wxPoint(side_, 0)), SceneColour());
  EXPECT_EQ(At(shown, centre_ - wxPoint(side_, side_)), SceneColour());
  // The workspace around the screen, right of it (the ruler takes the left).
  const studio::document::IntRect screen = Canvas()->View().Layout().Screen();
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
  ASSERT_EQ(Canvas()->View().HoveredMarker(), studio::document::MarkerKind::BoxCentre);
  Mouse(wxEVT_LEFT_DOWN, centre_, true);
  const wxPoint by(width_ / 10, height_ / 10);  // a tenth of the screen each way
  Mouse(wxEVT_MOTION, centre_ + wxPoint(by.x / 2, by.y / 2), true);
  Mouse(wxEVT_MOTION, centre_ + by, true);
  EXPECT_EQ(core.UndoStack().Position(), undoBefore);
  Mouse(wxEVT_LEFT_UP, centre_ + by, false);
  PumpEvents();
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
  PumpEvents();
  EXPECT_EQ(core.SelectedObject(), object_);
  Settle();
  Mouse(wxEVT_MOTION, centre_, false);
  EXPECT_EQ(Canvas()->View().HoveredMarker(), studio::document::MarkerKind::BoxCentre);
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
  PumpEvents();
  EXPECT_EQ(core.SelectedObject(), second);
  EXPECT_EQ(TreeSelection(), second);
  EXPECT_TRUE(prompts_->errors.empty());
}

TEST_F(FrameViewsTest, ADeletedObjectLeavesTheTreeAndTheCanvas) {
  StudioDocument& core = Doc()->Core();
  const wxTreeItemId item = ItemOf(object_);
  ASSERT_TRUE(item.IsOk());
  Pane().Tree().SelectItem(item);
  PumpEvents();
  // Delete in the tree; the prompt answers yes.
  editor_.yes = true;
  wxKeyEvent key(wxEVT_KEY_DOWN);
  key.m_keyCode = WXK_DELETE;
  wxTreeEvent event(wxEVT_TREE_KEY_DOWN, &Pane().Tree());
  event.SetKeyEvent(key);
  Pane().Tree().ProcessWindowEvent(event);
  PumpEvents();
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
  RunStudioCommand(*frame_, studio::commands::kTextAlbumManage);
  PumpEvents();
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
  PumpEvents();
  ASSERT_NE(Canvas(), nullptr);
  EXPECT_EQ(Canvas()->View().Document(), &Doc()->Core());
  EXPECT_EQ(Canvas()->RulerShown(), !shown);
  EXPECT_TRUE(ItemOf(Doc()->Core().CurrentScene()->ObjectList().front().get()).IsOk());
  manager_->CloseDocuments(true);
  PumpEvents();
  EXPECT_EQ(Canvas(), nullptr);
  EXPECT_EQ(Pane().Model().Document(), nullptr);
}

}  // namespace
}  // namespace studio::shell
