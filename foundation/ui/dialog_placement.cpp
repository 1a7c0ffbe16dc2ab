#include "foundation/ui/dialog_placement.h"

#include <wx/sizer.h>
#include <wx/toplevel.h>

#include <algorithm>

namespace nsTolvar {
namespace {

// Whether the dialog's client area is smaller than its sizer needs.
bool TooSmall(wxTopLevelWindow& dialog) {
  wxSizer* sizer = dialog.GetSizer();
  if (!sizer) return false;
  const wxSize needed = sizer->ComputeFittingClientSize(&dialog), client = dialog.GetClientSize();
  return client.x < needed.x || client.y < needed.y;
}

// Grows the dialog to what its sizer needs, and keeps it from being made
// smaller than that: the window manager, told the least size, frames the
// window at no less, whatever borders the toolkit guessed for it.
void KeepWhole(wxTopLevelWindow& dialog) {
  wxSizer* sizer = dialog.GetSizer();
  if (!sizer) return;
  const wxSize needed = sizer->ComputeFittingClientSize(&dialog);
  const wxSize least = dialog.GetMinClientSize();
  if (least.x < needed.x || least.y < needed.y) {
    dialog.SetMinClientSize(wxSize(std::max(least.x, needed.x), std::max(least.y, needed.y)));
  }
  const wxSize client = dialog.GetClientSize();
  if (client.x < needed.x || client.y < needed.y) {
    dialog.SetClientSize(std::max(client.x, needed.x), std::max(client.y, needed.y));
    dialog.Layout();
  }
}

void SettleOverParent(wxTopLevelWindow& dialog) {
  if (!dialog.IsShown()) return;
  KeepWhole(dialog);
  const wxWindow* parent = dialog.GetParent();
  if (parent && parent->IsShown()) {
    dialog.CentreOnParent();
  } else {
    dialog.CentreOnScreen();
  }
}

}  // namespace

void KeepWholeOverParent(wxTopLevelWindow& dialog) {
  dialog.Bind(wxEVT_SIZE, [&dialog](wxSizeEvent& event) {
    // Laid out smaller than they need, the controls are squashed (and the
    // toolkit complains of each): the layout waits until the dialog is grown back.
    if (dialog.IsShown() && TooSmall(dialog)) {
      dialog.CallAfter([&dialog] { KeepWhole(dialog); });
      return;
    }
    event.Skip();
  });
  dialog.Bind(wxEVT_SHOW, [&dialog](wxShowEvent& event) {
    event.Skip();
    if (!event.IsShown()) return;
    KeepWhole(dialog);
    // Once more after the toolkit's own handling of the mapping, and the
    // manager's framing and placing with it.
    dialog.CallAfter([&dialog] { SettleOverParent(dialog); });
  });
}

}  // namespace nsTolvar
