// The screen-saver slot chooser: the three per-user slots with the titles of
// the documents in them, to open one or to save the current document into one
// under a title.
#pragma once

#include <array>
#include <string>

#include "scene_model/screen_saver_slots.h"

namespace studio::dialogs {

inline constexpr char16_t kSlotNameMissingText[] = u"Please enter a name for this screen saver slot.";

struct SlotChoiceRow {
  std::u16string title;  // the document's title, "Untitled", or "Unused"
  bool fieldEnabled = true;
  bool buttonEnabled = true;
};

// The title of a slot document: "Unused" for a missing or unreadable file,
// "Untitled" for a document without a title.
std::u16string SlotDocumentTitle(const std::u16string& path, bool* exists);

class SlotChooser {
 public:
  // `slotFolder` holds "ScreenSaver1.pmdli" to "ScreenSaver3.pmdli".
  SlotChooser(bool openMode, const std::u16string& slotFolder);

  // Open mode hides the title box; save mode hides the instruction.
  bool TitleShown() const { return !openMode_; }
  bool InstructionShown() const { return openMode_; }
  const std::array<SlotChoiceRow, scene_model::kScreenSaverSlotCount>& Rows() const { return rows_; }

  int slot = 0;               // 1 to 3 once a slot button was pressed
  std::u16string title;       // save mode: the title the document gets

  // A slot button: remembers the slot; true when the dialog closes with OK.
  // Save mode with an empty title stays open and sets `message`.
  bool PressSlot(int n, std::u16string* message);

 private:
  bool openMode_;
  std::array<SlotChoiceRow, scene_model::kScreenSaverSlotCount> rows_;
};

}  // namespace studio::dialogs
