#include "studio/dialogs/effects/slot_chooser.h"

#include <sys/stat.h>

#include "platform/core/text.h"
#include "scene_model/data_file.h"

std::u16string SlotDocumentTitle(const std::u16string& path, bool* exists) {
  const std::string file = platform::Utf16ToUtf8(path);
  struct stat st;
  const bool present = stat(file.c_str(), &st) == 0;
  if (exists) *exists = present;
  if (!present) return kSlotUnusedTitle;
  CdxDataFile document;
  if (FAILED(document.Load(file.c_str()))) return kSlotUnusedTitle;
  return document.title.empty() ? std::u16string(kSlotUntitledTitle) : document.title;
}

SlotChooser::SlotChooser(bool openMode, const std::u16string& slotFolder) : openMode_(openMode) {
  for (int n = 1; n <= kScreenSaverSlotCount; ++n) {
    bool exists = false;
    SlotRow& row = rows_[static_cast<size_t>(n - 1)];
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
