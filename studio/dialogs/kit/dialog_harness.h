// Builds a dialog, sheet or page the way its modal run would, without running
// it modally: tests look at and drive the controls, then close the window. The
// sheets' own Prepare builds their pages; plain dialogs are laid out and shown
// modelessly so that sizes and visibility are real.
#pragma once

#include <wx/app.h>
#include <wx/button.h>
#include <wx/dialog.h>
#include <wx/utils.h>

#include "studio/dialogs/kit/dialog_kit.h"

namespace studio::dialogs {

template <typename Window>
Window* ShowWithoutModal(Window* window) {
  if constexpr (requires { window->Prepare(); }) window->Prepare();
  window->Layout();
  window->Fit();
  window->Show();
  wxYield();
  return window;
}

// Sends a button's click as the user's would.
inline void ClickButton(wxWindow* parent, int id) {
  wxWindow* button = parent->FindWindow(id);
  if (!button) ThrowMissingControl(parent, "button id", "wxButton");
  wxCommandEvent event(wxEVT_BUTTON, id);
  event.SetEventObject(button);
  button->GetEventHandler()->ProcessEvent(event);
}

}  // namespace studio::dialogs
