// Starting programs, opening web pages and help, the preview document's path
// and the desktop shortcut.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/core/hresult.h"

namespace nsTolvar {
class ProductInfo;
}

namespace mendrix {

// The maker's web site: the About box's link, banner target and tooltip, and the
// base of the help pages.
inline constexpr char16_t kMakerWebAddress[] = u"https://www.vexmora.example/";

// Splits a command line into arguments: blanks separate, double quotes group,
// 2n backslashes before a quote give n and the quote groups, 2n+1 give n and a
// literal quote. Nothing is expanded: there is no shell.
std::vector<std::string> SplitCommandLine(std::string_view commandLine);

// Starts the program of the command line. On failure shows message 40101 when
// showError is set; false then.
bool EnsureCreateProcessImpl(std::string_view commandLine, bool showError);
// verb null, empty or "open": http(s) addresses and existing files open with the
// desktop's handler, an existing program starts with the split parameters.
// Anything else fails with message 40101.
bool EnsureShellExecuteImpl(const char* verb, const char* file, const char* parameters);

// "http://" in front of an address without a scheme, blanks removed.
std::u16string CleanWebAddress(std::u16string_view address);
// True for an address that starts with "http://" or "https://" (any case): the
// only addresses handed to the browser.
bool IsWebAddress(std::u16string_view address);
// The address with "ver=<version>" appended when it has a query.
std::u16string AddVersionQuery(std::u16string address);
// Opens a web page: 1 when the browser started; 0 after message 40100 naming the
// address, and 0 at once for a null address. An address with another scheme
// (file:, javascript:...) is refused and logged: 0, nothing opened.
int OpenUrl(const char16_t* address);
// Opens an address handed in from outside (a link of a notice): only one that
// names http or https itself; anything else is refused and logged (0).
int OpenWebLink(const std::u16string& address);

// The help page of the product for a help request: context (1) with data other
// than 0 and -1 names the topic, contents (3) and finder (11) topic 100; empty for
// other commands.
std::u16string HelpAddress(const std::u16string& productName, uint32_t data, uint32_t command);
// Opens that page (nothing for an empty address).
void WinHelp(uint32_t data, uint32_t command);

// The preview document's path into `out` (cch bytes with the terminator). On
// failure out is emptied; a path that does not fit gives
// HRESULT_FROM_WIN32(ERROR_INSUFFICIENT_BUFFER); a name that is empty or not a
// plain file name gives E_INVALIDARG.
HRESULT GetPreviewDatFileNameImpl(const nsTolvar::ProductInfo& info, char* out, int cch, const char* name);

// Writes folder/linkName.desktop, a launcher of `target` (a program path, quotes
// around it are dropped). E_POINTER for a null folder, link name or target;
// 0x80070003 when the folder does not exist. The file is written whole or not at all.
HRESULT CreateDesktopShortcut(const char16_t* target, const char16_t* folder, const char16_t* linkName,
                              const char16_t* description);
// The launcher file's text; its icon is the theme icon named as the program.
std::string DesktopEntryText(const std::string& target, const std::string& name, const std::string& comment);

}  // namespace mendrix
