// The screen-saver slot chooser on wx: the three slots with their documents'
// titles and a button each; in save mode also the title the document gets.
// Only a slot button or Cancel closes it.
#pragma once

#include <wx/dialog.h>

#include <array>
#include <optional>

#include "studio/dialogs/effects/slot_chooser.h"

namespace studio::document {
class UiPrompts;
}  // namespace studio::document
class wxButton;
class wxStaticText;
class wxTextCtrl;

namespace studio::dialogs {

// What save mode ends with: the slot (1 to 3) and the title for it.
struct SlotSaveChoice {
  int slot = 1;
  std::u16string title;
};

class CdlgSelectScreenSaverSlot : public wxDialog {
 public:
  CdlgSelectScreenSaverSlot(wxWindow* parent, bool openMode, const std::u16string& slotFolder, studio::document::UiPrompts* prompts);

  SlotChooser& Chooser() { return chooser_; }
  wxTextCtrl* TitleBox() const { return title_; }
  wxTextCtrl* SlotTitle(int n) const { return fields_.at(static_cast<size_t>(n - 1)); }
  wxButton* SlotButton(int n) const { return buttons_.at(static_cast<size_t>(n - 1)); }
  // A slot button as the user presses it: true when the dialog closes with OK.
  bool PressSlot(int n);

 private:
  SlotChooser chooser_;
  studio::document::UiPrompts* prompts_;
  wxTextCtrl* title_;
  std::array<wxTextCtrl*, scene_model::kScreenSaverSlotCount> fields_{};
  std::array<wxButton*, scene_model::kScreenSaverSlotCount> buttons_{};
};

// Open mode: the slot to open (1 to 3), or nothing when cancelled.
std::optional<int> ChooseSlotToOpen(wxWindow* parent, const std::u16string& slotFolder, studio::document::UiPrompts& prompts);
// Save mode, starting with the document's title: the slot and the title.
std::optional<SlotSaveChoice> ChooseSlotToSave(wxWindow* parent, const std::u16string& slotFolder,
                                           const std::u16string& title, studio::document::UiPrompts& prompts);

}  // namespace studio::dialogs
