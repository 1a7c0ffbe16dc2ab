// The frame's message bar: the upgrade banner over the canvas, and the
// upgrade notice its button and a found upgrade show.
#include "studio/shell/app/main_frame.h"

#include "foundation/product_info.h"
#include "foundation/settings_keys.h"
#include "foundation/ui/wx_text.h"
#include "options_library/mendrix.h"
#include "options_library/message_format.h"
#include "platform/core/text.h"
#include "studio/commands/string_ids.h"
#include "studio/document/jobs/background_jobs.h"
#include "studio/document/start_up.h"
#include "studio/shell/app/frame_messages.h"

using namespace studio::document;

namespace studio::shell {

using nsTolvar::FromWx;

void MainFrame::SetMessageBarBanner(uint32_t state, uint32_t slot) {
  if (slot != 1) return;
  bannerState_ = state;
  if (state) {
    messageBarTextId_ = commands::str::kUpgradeDetails;
    if (!messageBar_->HasButtonId(kIdMessageBarButton))
      messageBar_->AddButton(kIdMessageBarButton, StudioString(commands::str::kUpgradeDetails));
    messageBar_->SetToolTip(StudioString(commands::str::kUpgradeTip));
    messageBar_->ShowMessage(StudioString(commands::str::kUpgradeBanner), wxICON_INFORMATION);
  } else {
    messageBarTextId_ = 0;
    if (messageBar_->IsShown()) messageBar_->Dismiss();
  }
  centre_->Layout();
}

void MainFrame::OnUpgradeAvailable() {
  // The user's own record of the upgrade (another user cannot plant one); a
  // failed write still shows the notice.
  nsTolvar::ProductInfo info;
  nsTolvar::ProductInfo::Load(info, nsTolvar::settings_keys::kProduct);
  StoreUpgradeResult(info, upgrade_);
  const bool newer = IsNewerThanRunning(upgrade_.versionHigh, upgrade_.versionLow);
  SetMessageBarBanner(newer ? 1 : 0, 1);
  // An answer that is not newer takes back a notice still waiting. The notice
  // never ends the studio by itself: unsaved work stays, whatever the server
  // answered.
  upgradeNoticeWaits_ = false;
  if (newer) ShowUpgradeNoticeWhenFree();
}

void MainFrame::ShowUpgradeNoticeWhenFree() {
  // Over a modal window (Getting Started as the studio starts, any dialog the
  // user has open) the notice would take the keys meant for that window: it
  // waits, and each modal dialog that ends tries again.
  if (ModalWindowShown()) {
    upgradeNoticeWaits_ = true;
    return;
  }
  messageBarTextId_ = commands::str::kUpgradeDetails;
  OnMessageBarButton();
}

void MainFrame::OnMessageBarButton() {
  if (messageBarTextId_ != commands::str::kUpgradeDetails) return;
  // Shown now, by the user's click or the check's report: one waiting is done.
  upgradeNoticeWaits_ = false;
  uint32_t captionId = commands::str::kUpgradeFreeCaption, bodyId = commands::str::kUpgradeFreeText;
  if (upgrade_.kind == 2) {
    captionId = commands::str::kUpgradeRecommendedCaption;
    bodyId = commands::str::kUpgradeRecommendedText;
  } else if (upgrade_.kind == 3) {
    captionId = commands::str::kUnsupportedCaption;
    bodyId = commands::str::kUnsupportedText;
  }
  const std::vector<std::u16string> parts = {
      platform::ToU16(upgrade_.versionHigh >> 16), platform::ToU16(upgrade_.versionHigh & 0xFFFF),
      platform::ToU16(upgrade_.versionLow >> 16), platform::ToU16(upgrade_.versionLow & 0xFFFF)};
  const std::string caption = std::string(StudioString(captionId).utf8_str());
  const std::string body =
      platform::Utf16ToUtf8(mendrix::FormatMessageText(FromWx(StudioString(bodyId)), parts));
  const std::string url = platform::Utf16ToUtf8(upgrade_.url);
  if (showUpgradeNotice) {
    showUpgradeNotice(caption, body, url);
  } else {
    DoOptionS(1000, caption.c_str(), body.c_str(), url.c_str());
  }
}

}  // namespace studio::shell
