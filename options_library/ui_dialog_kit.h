// What the library's dialogs share: their pictures, loading a layout, bold
// group labels, the Help button, Escape as Cancel and measured text lines.
#pragma once

#include <wx/dialog.h>
#include <wx/gdicmn.h>

#include <cstdint>

#include "foundation/ui/image_plus.h"

class wxSizer;
class wxStaticText;

namespace mendrix {

// The shared pictures, loaded once on first use and kept.
struct Pictures {
  nsTolvar::CImagePlus banner, band, product, slot, hint, header, watermark;
};
Pictures& SharedPictures();

// Loads the library's layout `name` into `dialog`; a missing one is reported and thrown as E_FAIL.
// Once shown, the dialog grows to what its controls need and settles over its
// parent (the screen's middle without one), also under a window manager.
void LoadLayout(wxDialog* dialog, wxWindow* parent, const char* name);

// Only the group's own label turns bold: its controls keep the dialog's font (and
// the line breaks their texts were wrapped with).
void SetBoxBold(wxWindow* dialog, const char* name);

// The help button opens the product's help page for the dialog's topic.
void BindHelp(wxDialog* dialog, uint32_t templateId);

// Escape and the close box end the dialog with Cancel, also when it has no
// Cancel button of its own (wx would otherwise press OK for them).
void EscapeCancels(wxDialog* dialog);

// A blank line of text: height only (a spacer in a row would add width).
void AddBlankLine(wxSizer* sizer, wxWindow* window);

// The room a label's text takes in its own font. The toolkit's best size may
// still be measured in the font the label had before (a bold heading came out
// as wide as regular text and lost its last word).
wxSize TextRoom(wxStaticText* label);

}  // namespace mendrix
