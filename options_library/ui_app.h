// The window side of the library: its wxApp in a host that has none, its dialog
// layouts, the modal run of every dialog and the shell that prompts with
// message boxes.
#pragma once

#include <wx/dialog.h>
#include <wx/window.h>

#include <cstdio>
#include <string>

#include "foundation/ui/wx_text.h"
#include "options_library/dispatcher.h"
#include "options_library/shell.h"
#include "platform/core/hresult.h"

class wxXmlResource;

namespace mendrix {

// No dialog can be shown: no DISPLAY, or no X server takes the connection
// (none is running there).
inline constexpr HRESULT kNoDisplay = HRESULT_FROM_WIN32(1400);  // ERROR_INVALID_WINDOW_HANDLE
// An X server that took the connection but did not answer within the display wait.
inline constexpr HRESULT kDisplaySilent = HRESULT_FROM_WIN32(1460);  // ERROR_TIMEOUT
// An X server that answered and turned this user away (an authorization it
// asks for and this user does not hold).
inline constexpr HRESULT kDisplayDenied = E_ACCESSDENIED;
// An X server that has all the clients it takes, for the whole display wait.
inline constexpr HRESULT kDisplayFull = HRESULT_FROM_WIN32(71);  // ERROR_REQ_NOT_ACCEP
// The display answers, yet the toolkit could not start on it, in every try.
inline constexpr HRESULT kToolkitFailed = HRESULT_FROM_WIN32(1114);  // ERROR_DLL_INIT_FAILED
// The host asked to quit while the display was asked: nothing was started.
inline constexpr HRESULT kQuitBeforeWindows = HRESULT_FROM_WIN32(1223);  // ERROR_CANCELLED

// Makes sure wx runs: the host's application when it has one, otherwise one
// started here on first use and kept for the life of the process (never cleaned
// up: GTK cannot be started twice). kNoDisplay when there is no display,
// kDisplayDenied when it turns this user away, kDisplayFull when it takes no
// more clients, kDisplaySilent when it never answers, kToolkitFailed when it
// answers and the toolkit still cannot start on it (tried again within the
// display wait; later calls give the same answer); kQuitBeforeWindows when the
// host asked to quit meanwhile. The host says so in its own words: the library
// writes nothing on standard error.
HRESULT EnsureWindowSystem();

// The library's own layouts (never the host's resource object).
wxXmlResource& Layouts();

// The parent of the library's dialogs: the host's main window once it is shown,
// or none. Before the host shows it (a hint at its start) a dialog stands alone,
// in the middle of the screen rather than of a window nobody sees.
wxWindow* DialogParent();

// Runs a dialog modally and maps its end to IDOK, IDCANCEL or the sheet's
// ID_WIZFINISH. MENDRIX_AUTOCLOSE_MS (for unattended runs) ends every dialog
// with Cancel after that many milliseconds; so does the host's quit check as
// soon as it answers (a dialog asked for after that ends at once).
int RunModal(wxDialog& dialog);

// The host's quit check (null: none); see SetQuitCheck in mendrix.h.
void SetQuitCheck(int (*check)());
// True once the host's quit check answers.
bool QuitAsked();
inline constexpr int kQuitCheckMs = 100;

// A named control of a loaded layout; a missing one is reported by name and
// thrown as E_FAIL.
template <typename T>
T* Control(wxWindow* parent, const char* name) {
  T* control = dynamic_cast<T*>(parent->FindWindow(name));
  if (!control) {
    std::fprintf(stderr, "options library: the layout has no control %s of the expected kind\n", name);
    ThrowHr(E_FAIL);
  }
  return control;
}

using nsTolvar::FromWx;
using nsTolvar::ToWx;

class WxShell : public ConsoleShell {
 public:
  int Prompt(const std::u16string& text, PromptStyle style) override;
};

// The entry points' common road: UTF-8 texts in, the dispatcher with the window UI.
int RunOption(int code, const char* s1, const char* s2, const char* s3, int n);

}  // namespace mendrix
