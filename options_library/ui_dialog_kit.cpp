/*
 * Holds the helpers that the library's dialogs share: one process-wide set of pictures loaded on
 * the first call, layout loading from the library's own resource object with placement over the
 * parent, bold group labels, a Help button bound to the dialog's topic, Escape turned into Cancel,
 * a height-only blank line and the measured room of a label's text. The helpers keep no state of
 * their own apart from the pictures; each works only on the dialog or control it is given.
 */
#include "options_library/ui_dialog_kit.h"

#include <wx/dcclient.h>
#include <wx/sizer.h>
#include <wx/statbox.h>
#include <wx/stattext.h>
#include <wx/xrc/xmlres.h>

#include <algorithm>
#include <cstdio>

#include "foundation/ui/dialog_placement.h"
#include "options_library/launch.h"
#include "options_library/ui_app.h"

namespace mendrix {

Pictures& SharedPictures() {
  // Built on the first call and never deleted, so the reference stays valid for the life of the
  // process and later calls return the same pictures without loading them again.
  static Pictures* p = [] {
    auto* pictures = new Pictures;
    pictures->banner.LoadFromPngResource(1007);
    pictures->band.LoadFromPngResource(1008);
    pictures->header.LoadFromPngResource(1009);
    pictures->watermark.LoadFromPngResource(1010);
    pictures->product.LoadFromPngResource(900);
    pictures->slot.LoadFromPngResource(1014);
    pictures->hint.LoadFromPngResource(1016);
    return pictures;
  }();
  return *p;
}

void LoadLayout(wxDialog* dialog, wxWindow* parent, const char* name) {
  if (!Layouts().LoadDialog(dialog, parent, name)) {
    std::fprintf(stderr, "options library: no layout %s\n", name);
    ThrowHr(E_FAIL);
  }
  nsTolvar::KeepWholeOverParent(*dialog);
}

void SetBoxBold(wxWindow* dialog, const char* name) {
  auto* box = dynamic_cast<wxStaticBox*>(dialog->FindWindow(name));
  if (!box) return;
  const wxFont normal = dialog->GetFont();
  box->SetFont(normal.Bold());
  for (wxWindow* child : box->GetChildren()) {
    child->SetFont(normal);
    child->InvalidateBestSize();
  }
}

void BindHelp(wxDialog* dialog, uint32_t templateId) {
  if (wxWindow* help = dialog->FindWindow(wxID_HELP)) {
    help->Bind(wxEVT_BUTTON, [templateId](wxCommandEvent&) { WinHelp(templateId + 0x20000u, 1); });
  }
}

void EscapeCancels(wxDialog* dialog) {
  dialog->SetEscapeId(wxID_CANCEL);
  // The char hook sees Escape before any child control does; every other key, and Escape outside a
  // modal run, is skipped on to the usual handling.
  dialog->Bind(wxEVT_CHAR_HOOK, [dialog](wxKeyEvent& e) {
    if (e.GetKeyCode() == WXK_ESCAPE && dialog->IsModal()) dialog->EndModal(wxID_CANCEL);
    else e.Skip();
  });
}

void AddBlankLine(wxSizer* sizer, wxWindow* window) { sizer->Add(0, window->GetCharHeight()); }

wxSize TextRoom(wxStaticText* label) {
  wxClientDC dc(label);
  dc.SetFont(label->GetFont());
  wxCoord width = 0, height = 0;
  dc.GetMultiLineTextExtent(label->GetLabelText(), &width, &height);
  const wxSize best = label->GetBestSize();
  // The result is never smaller than the toolkit's best size in either direction, and it also
  // covers every line of a wrapped label, because the extent is measured line by line in the
  // label's current font.
  return wxSize(std::max<int>(best.GetWidth(), width + 1), std::max<int>(best.GetHeight(), height));
}

}  // namespace mendrix
