#include "studio/dialogs/effects/slot_chooser.h"

#include "options_library/slot_list.h"

namespace studio::dialogs {

using namespace scene_model;

std::u16string SlotDocumentTitle(const std::u16string& path, bool* exists) {
  bool present = false, loaded = false;
  const std::u16string title = mendrix::ReadDocumentTitle(path, &present, &loaded);
  if (exists) *exists = present;
  return ScreenSaverSlotTitle(loaded, title);
}

SlotChooser::SlotChooser(bool openMode, const std::u16string& slotFolder) : openMode_(openMode) {
  for (int n = 1; n <= kScreenSaverSlotCount; ++n) {
    bool exists = false;
    SlotChoiceRow& row = rows_[static_cast<size_t>(n - 1)];
    row.title = SlotDocumentTitle(ScreenSaverSlotPath(slotFolder, n), &exists);
    // A file that exists but does not load can still be chosen: the open
    // then reports what is wrong with it.
    row.fieldEnabled = exists;
    row.buttonEnabled = exists || !openMode_;
  }
}

bool SlotChooser::PressSlot(int n, std::u16string* message) {
  if (n < 1 || n > kScreenSaverSlotCount) return false;
  slot = n;
  if (openMode_ || !title.empty()) return true;
  if (message) *message = kSlotNameMissingText;
  return false;
}

}  // namespace studio::dialogs
