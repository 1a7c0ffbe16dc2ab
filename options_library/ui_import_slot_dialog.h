// Import to a slot: which of the three slots an opened package goes to.
#pragma once

#include <wx/dialog.h>

#include <string>

#include "options_library/import_slot.h"

namespace mendrix {

class ImportSlotDialog : public wxDialog {
 public:
  ImportSlotDialog(wxWindow* parent, const std::u16string& packagePath);

 private:
  ImportSlotModel model_;
};

}  // namespace mendrix
