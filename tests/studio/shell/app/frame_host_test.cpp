// The frame as the editors' host: the status bar following the selection,
// the editors' dialogs run from their commands, and the text tags and picture
// menus the frame gives their dialogs.
#include "main_frame_fixture.h"

using namespace studio::document;
using namespace studio::shell;

namespace studio::shell {
namespace {

// The status bar names the selected object, and follows a new name.
TEST_F(RibbonFrameTest, TheStatusBarFollowsARename) {
  Select(FirstObject());
  EXPECT_EQ(frame_->GetStatusBar()->GetStatusText(), wxString::FromUTF8(platform::Utf16ToUtf8(FirstObject()->name)));
  PropertyPane* general = frame_->Pane(0);
  ASSERT_TRUE(general->Grid()->GetGrid()->ChangePropertyValue(general->Item(kSlotName), wxVariant("Renamed")));
  PumpEvents();
  ASSERT_EQ(FirstObject()->name, u"Renamed");
  EXPECT_EQ(frame_->GetStatusBar()->GetStatusText(), "Renamed");
}

TEST_F(RibbonFrameTest, DialogOpensFromItsCommand) {
  // The editors' dialogs; each is cancelled.
  for (uint32_t id : {studio::commands::kSceneSetup, studio::commands::kFileProperties,
                      studio::commands::kTextureAlbumManage, studio::commands::kTextAlbumManage}) {
    ModalCloser closer;
    ribbon::RibbonCommand command;
    command.id = id;
    ASSERT_TRUE(frame_->SendRibbonCommand(command)) << id;
    PumpEvents();
    EXPECT_EQ(closer.titles.size(), 1u) << id;
    // Cancelled: nothing changed.
    EXPECT_FALSE(Doc()->IsModified()) << id;
    EXPECT_FALSE(Doc()->GetCommandProcessor()->CanUndo()) << id;
  }
  EXPECT_TRUE(prompts_->errors.empty());
}

TEST_F(MainFrameTest, TextTagsGoIntoTextControls) {
  auto* edit = new wxTextCtrl(frame_, wxID_ANY);
  ASSERT_TRUE(InsertTextTag(edit, commands::kTagClockDateTimeShort, false, false));
  EXPECT_EQ(edit->GetValue(), "<!CLOCK=%c>");
  long from = 0, to = 0;
  edit->GetSelection(&from, &to);
  EXPECT_EQ(from, 0);
  EXPECT_EQ(to, 11);
  // Into the selection, which then holds the bullet.
  edit->SetSelection(2, 7);
  ASSERT_TRUE(InsertTextTag(edit, commands::kTagBulletCircleSmall, false, false));
  EXPECT_EQ(edit->GetValue(), wxString::FromUTF8("<!\u2022=%c>"));
  ASSERT_TRUE(InsertTextTag(edit, commands::kTagCountdownFiveMinutes, true, true));
  EXPECT_EQ(edit->GetValue(), "-5:00");
  EXPECT_FALSE(InsertTextTag(edit, 1, false, false));
  EXPECT_EQ(edit->GetValue(), "-5:00");
  EXPECT_FALSE(InsertTextTag(frame_, commands::kTagClockDateTimeShort, false, false));

  wxMenu menu;
  PictureFolders folders{root_, root_ + "/none", "", "", "", ""};
  EXPECT_EQ(FillPictureSourceMenu(menu, folders), static_cast<uint32_t>(kPictureGallery));
  EXPECT_NE(menu.FindItem(commands::WindowIdOf(kPictureGallery)), nullptr);
  EXPECT_EQ(menu.FindItem(commands::WindowIdOf(kPictureMine)), nullptr);
}

}  // namespace
}  // namespace studio::shell
