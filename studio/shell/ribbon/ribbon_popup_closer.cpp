#include "studio/shell/ribbon/ribbon_popup_closer.h"

#include <utility>

#include <wx/event.h>
#include <wx/dialog.h>
#include <wx/popupwin.h>
#include <wx/toplevel.h>

namespace studio::shell::ribbon {

PopupCloser::PopupCloser(wxWindow* popup, wxWindow* owner, std::function<void()> close)
    : popup_(popup), owner_(owner), close_(std::move(close)) {
  wxEvtHandler::AddFilter(this);
}

PopupCloser::~PopupCloser() { wxEvtHandler::RemoveFilter(this); }

void PopupCloser::CloseSoon() {
  if (closing_ || !owner_) return;
  closing_ = true;
  // After the event that asked for it: the press goes on to its window first.
  owner_->CallAfter([close = close_] { close(); });
}

int PopupCloser::FilterEvent(wxEvent& event) {
  const wxEventType type = event.GetEventType();
  if (type == wxEVT_ACTIVATE_APP) {
    if (!static_cast<wxActivateEvent&>(event).GetActive()) CloseSoon();
    return Event_Skip;
  }
  if (type == wxEVT_CHAR_HOOK || type == wxEVT_KEY_DOWN) {
    if (static_cast<wxKeyEvent&>(event).GetKeyCode() != WXK_ESCAPE) return Event_Skip;
    // Escape in a dialog opened from the popup is the dialog's.
    auto* window = dynamic_cast<wxWindow*>(event.GetEventObject());
    if (window && owner_ && wxGetTopLevelParent(window) != wxGetTopLevelParent(popup_) &&
        wxGetTopLevelParent(window) != wxGetTopLevelParent(owner_)) {
      return Event_Skip;
    }
    CloseSoon();
    return Event_Processed;
  }
  if (type != wxEVT_LEFT_DOWN && type != wxEVT_RIGHT_DOWN && type != wxEVT_MIDDLE_DOWN) return Event_Skip;
  auto* window = dynamic_cast<wxWindow*>(event.GetEventObject());
  if (!window || !owner_ || window == ignored_) return Event_Skip;
  // Presses in the popup, in a dialog or in another popup (a gallery opened
  // from an opened panel) are not outside it.
  for (wxWindow* up = window; up; up = up->GetParent()) {
    if (up == popup_) return Event_Skip;
  }
  wxWindow* top = wxGetTopLevelParent(window);
  if (dynamic_cast<wxDialog*>(top) || dynamic_cast<wxPopupWindow*>(top)) return Event_Skip;
  CloseSoon();
  return Event_Skip;
}

}  // namespace studio::shell::ribbon
