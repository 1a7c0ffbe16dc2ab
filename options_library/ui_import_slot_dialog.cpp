/*
 * Offers the three slots an opened package can be imported into. The model loads the package's
 * title and each slot's state, and those fill every slot's title box and enable its button.
 * Clicking a slot's button imports there and ends the dialog with OK only when the import reports
 * IDOK.
 */
#include "options_library/ui_import_slot_dialog.h"

#include <wx/button.h>
#include <wx/sizer.h>
#include <wx/textctrl.h>

#include <string>

#include "options_library/library_state.h"
#include "options_library/ui_app.h"
#include "options_library/ui_dialog_kit.h"

namespace mendrix {

ImportSlotDialog::ImportSlotDialog(wxWindow* parent, const std::u16string& packagePath) {
  LoadLayout(this, parent, "IDD_IMPORT_SLOT");
  model_.Load(State().info, packagePath);
  Control<wxTextCtrl>(this, "ID_IMPORTING")->ChangeValue(ToWx(model_.importingTitle()));
  const wxBitmap icon = SharedPictures().slot.Bitmap();
  // Control names come from the slot number: for n = 2, "ID_SLOT2_TITLE" and "ID_SLOT2".
  for (int n = 1; n <= 3; ++n) {
    const std::string suffix = std::to_string(n);
    auto* title = Control<wxTextCtrl>(this, ("ID_SLOT" + suffix + "_TITLE").c_str());
    auto* button = Control<wxButton>(this, ("ID_SLOT" + suffix).c_str());
    title->ChangeValue(ToWx(model_.slotTitle(n)));
    title->Enable(model_.slotExists(n));
    if (icon.IsOk()) button->SetBitmap(icon);
    button->Enable(model_.slotButtonEnabled(n));
    button->Bind(wxEVT_BUTTON, [this, n](wxCommandEvent&) {
      const int end = model_.ImportToSlot(State().info, n);
      // Any other import result, failure included, closes the dialog as cancelled.
      EndModal(end == IDOK ? wxID_OK : wxID_CANCEL);
    });
  }
  // No OK button: Enter does not close the dialog.
  SetAffirmativeId(wxID_NONE);
  BindHelp(this, 10020);
  GetSizer()->SetSizeHints(this);
  Centre();
}

}  // namespace mendrix
