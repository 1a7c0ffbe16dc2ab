// The frame's message bar: the upgrade banner over the canvas, and the
// upgrade notice its button and a found upgrade show.
#include "studio/shell/app/main_frame.h"

#include "foundation/product_info.h"
#include "foundation/settings_keys.h"
#include "foundation/ui/wx_text.h"
#include "options_library/mendrix.h"
#include "options_library/message_format.h"
#include "platform/core/text.h"
#include "studio/document/jobs/background_jobs.h"
#include "studio/shell/app/start_up.h"

namespace studio {

using nsTolvar::FromWx;

void MainFrame::SetMessageBarBanner(uint32_t state, uint32_t slot) {
  if (slot != 1) return;
  bannerState_ = state;
  if (state) {
    messageBarTextId_ = 241;
    if (!messageBar_->HasButtonId(kIdMessageBarButton)) messageBar_->AddButton(kIdMessageBarButton, StudioString(241));
    messageBar_->SetToolTip(StudioString(242));
    messageBar_->ShowMessage(StudioString(240), wxICON_INFORMATION);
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
  // The notice never ends the studio by itself: unsaved work stays, whatever the
  // server answered.
  if (newer) {
    messageBarTextId_ = 241;
    OnMessageBarButton();
  }
  SetMessageBarBanner(newer ? 1 : 0, 1);
}

void MainFrame::OnMessageBarButton() {
  if (messageBarTextId_ != 241) return;
  uint32_t captionId = 2510, bodyId = 2511;
  if (upgrade_.kind == 2) {
    captionId = 2512;
    bodyId = 2513;
  } else if (upgrade_.kind == 3) {
    captionId = 2514;
    bodyId = 2515;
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

}  // namespace studio
