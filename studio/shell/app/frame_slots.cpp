/*
 * Opens a document saved in one of the current user's screen saver slots: the product info gives
 * the slot folder, the slot dialog picks a number, and the checked path goes to the document
 * manager.
 */
#include "studio/shell/app/frame_slots.h"

#include <optional>
#include <string>

#include "foundation/product_info.h"
#include "foundation/settings_keys.h"
#include "foundation/ui/wx_text.h"
#include "platform/core/file_checks.h"
#include "platform/core/text.h"
#include "scene_model/screen_saver_slots.h"
#include "studio/dialogs/effects/wx/slot_dialog.h"
#include "studio/shell/app/config_doc.h"
#include "studio/shell/app/main_frame.h"

using namespace scene_model;

using nsTolvar::ToWx;

namespace studio::shell {

bool OpenScreenSaverSlot(MainFrame& frame) {
  nsTolvar::ProductInfo info;
  nsTolvar::ProductInfo::Load(info, nsTolvar::settings_keys::kProduct);
  // The folder the slot saves write into.
  const std::u16string folder = ScreenSaverSlotFolder(info, SlotScope::User);
  const std::optional<int> slot = studio::dialogs::ChooseSlotToOpen(&frame, folder, frame.EditorPrompts());
  // A cancelled choice or a number outside 1 to kScreenSaverSlotCount opens nothing.
  if (!slot || *slot < 1 || *slot > kScreenSaverSlotCount) return false;
  const std::u16string path = ScreenSaverSlotPath(folder, *slot);
  // A missing or non-regular file returns false without a message.
  if (!platform::IsRegularFile(platform::Utf16ToUtf8(path))) return false;
  return frame.Manager()->OpenPath(ToWx(path));
}

}  // namespace studio::shell
