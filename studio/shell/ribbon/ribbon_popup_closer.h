// Closes a ribbon popup (an opened panel, a gallery) on a press anywhere else
// on the frame it came from, on Escape, and when the program loses the
// desktop's focus. The popup holds no grab on the pointer: the press that
// closes it still does its own work, and nothing is left waiting for a click
// once the popup has gone.
#pragma once

#include <functional>

#include <wx/eventfilter.h>
#include <wx/weakref.h>
#include <wx/window.h>

namespace studio::shell::ribbon {

class PopupCloser : public wxEventFilter {
 public:
  // popup: the popup's own window, whose presses are its own; owner: a
  // window of the frame it came from, which runs close soon after the press
  // (or at once on Escape). The filter is active while it lives.
  PopupCloser(wxWindow* popup, wxWindow* owner, std::function<void()> close);
  ~PopupCloser() override;
  PopupCloser(const PopupCloser&) = delete;
  PopupCloser& operator=(const PopupCloser&) = delete;

  // Presses on this window are left to it (the button that opened the popup
  // closes it itself).
  void Ignore(wxWindow* window) { ignored_ = window; }

  int FilterEvent(wxEvent& event) override;

 private:
  void CloseSoon();

  wxWindow* popup_;
  wxWeakRef<wxWindow> owner_;
  wxWindow* ignored_ = nullptr;
  std::function<void()> close_;
  bool closing_ = false;
};

}  // namespace studio::shell::ribbon
