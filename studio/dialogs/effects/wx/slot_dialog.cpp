/*
 * Builds the screen-saver slot dialog from its layout and mirrors the SlotChooser's rows into one
 * title field and one button per slot. Each button press goes through the chooser, which decides
 * whether the dialog may close. The typed title is copied into the chooser before each press, so
 * its checks see the current text. ChooseSlotToOpen and ChooseSlotToSave create the dialog on the
 * heap and run it modally. They read the chooser's slot, and the title in save mode, only after
 * OK, then destroy the dialog.
 */
#include "studio/dialogs/effects/wx/slot_dialog.h"

#include <wx/button.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include "studio/dialogs/kit/dialog_kit.h"
#include "studio/document/ui_prompts.h"

using namespace scene_model;
using namespace studio::document;

namespace studio::dialogs {

CdlgSelectScreenSaverSlot::CdlgSelectScreenSaverSlot(wxWindow* parent, bool openMode,
                                                     const std::u16string& slotFolder, UiPrompts* prompts)
    : chooser_(openMode, slotFolder), prompts_(prompts) {
  LoadDialogLayout(this, parent, "IDD_SELECT_SLOT");
  title_ = BindControl<wxTextCtrl>(this, "ID_TITLE");
  wxWindow* label = BindControl<wxStaticText>(this, "ID_TITLE_LABEL");
  wxWindow* instruction = BindControl<wxStaticText>(this, "ID_INSTRUCTION");
  label->Show(chooser_.TitleShown());
  title_->Show(chooser_.TitleShown());
  title_->Enable(chooser_.TitleShown());
  instruction->Show(chooser_.InstructionShown());
  // Slots are numbered from 1 in control names and in PressSlot, but the arrays start at 0; n = 2
  // binds ID_SLOT_TITLE2 and ID_SLOT2 at index 1.
  for (int n = 1; n <= kScreenSaverSlotCount; ++n) {
    const size_t i = static_cast<size_t>(n - 1);
    fields_[i] = BindControl<wxTextCtrl>(this, ("ID_SLOT_TITLE" + std::to_string(n)).c_str());
    buttons_[i] = BindControl<wxButton>(this, ("ID_SLOT" + std::to_string(n)).c_str());
    const SlotChoiceRow& row = chooser_.Rows()[i];
    fields_[i]->ChangeValue(ToWx(row.title));
    fields_[i]->Enable(row.fieldEnabled);
    buttons_[i]->Enable(row.buttonEnabled);
    // n is captured by value so that each button reports its own slot.
    buttons_[i]->Bind(wxEVT_BUTTON, [this, n](wxCommandEvent&) {
      if (PressSlot(n)) EndModal(wxID_OK);
    });
  }
  // Enter chooses no slot.
  SetAffirmativeId(wxID_NONE);
  // An empty handler takes the OK button's click, so wx's default OK handling never ends the
  // dialog.
  Bind(wxEVT_BUTTON, [](wxCommandEvent&) {}, wxID_OK);
  Layout();
  Fit();
}

bool CdlgSelectScreenSaverSlot::PressSlot(int n) {
  // The chooser checks the title as typed, so it is copied in before every press.
  chooser_.title = FromWx(title_->GetValue());
  std::u16string message;
  if (chooser_.PressSlot(n, &message)) return true;
  // A refusal with an empty message stays silent; with no prompts object the focus still moves to
  // the title box.
  if (!message.empty()) {
    if (prompts_) prompts_->Ask(message, PromptButtons::Ok, PromptIcon::Warning);
    title_->SetFocus();
  }
  return false;
}

std::optional<int> ChooseSlotToOpen(wxWindow* parent, const std::u16string& slotFolder, UiPrompts& prompts) {
  // Heap-allocated and closed with Destroy, as wx top-level windows are.
  auto* dialog = new CdlgSelectScreenSaverSlot(parent, true, slotFolder, &prompts);
  std::optional<int> slot;
  // On Cancel the result stays empty.
  if (dialog->ShowModal() == wxID_OK) slot = dialog->Chooser().slot;
  dialog->Destroy();
  return slot;
}

std::optional<SlotSaveChoice> ChooseSlotToSave(wxWindow* parent, const std::u16string& slotFolder,
                                           const std::u16string& title, UiPrompts& prompts) {
  auto* dialog = new CdlgSelectScreenSaverSlot(parent, false, slotFolder, &prompts);
  // ChangeValue fills the title box without sending a text event.
  dialog->TitleBox()->ChangeValue(ToWx(title));
  std::optional<SlotSaveChoice> choice;
  if (dialog->ShowModal() == wxID_OK) choice = SlotSaveChoice{dialog->Chooser().slot, dialog->Chooser().title};
  dialog->Destroy();
  return choice;
}

}  // namespace studio::dialogs
