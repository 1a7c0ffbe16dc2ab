// With STUDIO_DIALOG_SHOTS=<folder>, window tests save a screen picture of a
// dialog there (ImageMagick's import, which also shows GTK popups).
#pragma once

#include <wx/string.h>
#include <wx/utils.h>
#include <wx/window.h>

#include <cstdlib>
#include <string>

inline void Shot(wxWindow* window, const char* name) {
  const char* dir = std::getenv("STUDIO_DIALOG_SHOTS");
  if (!dir) return;
  window->Raise();
  for (int i = 0; i < 5; ++i) {
    wxYield();
    wxMilliSleep(40);
  }
  wxExecute("import -window root " + wxString::FromUTF8(std::string(dir) + "/" + name + ".png"), wxEXEC_SYNC);
}
