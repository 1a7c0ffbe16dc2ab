#include "options_library/import_slot.h"

#include "foundation/product_info.h"
#include "foundation/settings.h"
#include "options_library/shell.h"
#include "options_library/slot_list.h"
#include "platform/core/resources.h"
#include "platform/core/text.h"
#include "scene_model/failure_reason.h"
#include "scene_model/screen_saver_slots.h"

using namespace scene_model;

namespace mendrix {

void ImportSlotModel::Load(const nsTolvar::ProductInfo& info, const std::u16string& packagePath) {
  loaded_ = false;
  if (const HRESULT hr = document_.Load(platform::Utf16ToUtf8(packagePath).c_str()); SUCCEEDED(hr)) {
    if (document_.title.empty()) {
      const std::u16string untitled = kSlotUntitledTitle;
      document_.SetTitle(&untitled);
    }
    importingTitle_ = document_.title;
    loaded_ = true;
  } else {
    // The reason as the studio's open failures give it.
    CurrentShell().Prompt(platform::LoadString(40301).value_or(u"") + u"\n\n" + scene_model::FailureReason(hr),
                          PromptStyle::Ok);
  }
  slotFolder_ = ScreenSaverSlotFolder(info, SlotScope::User);
  for (int n = 1; n <= kScreenSaverSlotCount; ++n) {
    bool exists = false, readable = false;
    const std::u16string title = ReadDocumentTitle(slotPath(n), &exists, &readable);
    slotTitles_[n - 1] = ScreenSaverSlotTitle(readable, title);
    slotExists_[n - 1] = exists;
  }
}

std::u16string ImportSlotModel::slotPath(int n) const { return ScreenSaverSlotPath(slotFolder_, n); }

int ImportSlotModel::ImportToSlot(const nsTolvar::ProductInfo& info, int n) {
  if (!loaded_) return IDCANCEL;
  const std::u16string path = slotPath(n);
  bool exists = false, readable = false;
  ReadDocumentTitle(path, &exists, &readable);
  if (exists && PromptString(40300, PromptStyle::YesNoWarning) == IDNO) return IDOK;
  if (FAILED(document_.Save(platform::Utf16ToUtf8(path).c_str(), 0))) {
    PromptString(40302, PromptStyle::OkWarning);
    return IDOK;
  }
  if (IsScreenSaverSlotActive(info, SlotScope::User, n)) {
    PromptString(40303, PromptStyle::OkInformation);
  } else if (CurrentShell().Prompt(u"The chosen screen saver slot is not currently selected as active and would not "
                                   u"be randomly chosen for playing.\nWould you like to mark this slot as active?",
                                   PromptStyle::YesNo) == IDYES) {
    const std::u16string maker = info.RegistryMakerName();
    const std::u16string product = info.RegistryProductName();
    const std::u16string name = ScreenSaverSlotFlagName(SlotScope::User, n);
    nsTolvar::WriteSettingDword(HKEY_CURRENT_USER, maker.c_str(), product.c_str(), kScreenSaverActiveSection,
                                name.c_str(), 1);
  }
  return IDOK;
}

}  // namespace mendrix
