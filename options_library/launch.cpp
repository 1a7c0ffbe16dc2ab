#include "options_library/launch.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>

#include "foundation/paths.h"
#include "foundation/product_info.h"
#include "options_library/library_state.h"
#include "options_library/message_format.h"
#include "options_library/replace_file.h"
#include "options_library/shell.h"
#include "platform/core/folders.h"
#include "platform/core/text.h"
#include "platform/core/version.h"

namespace mendrix {

using platform::Utf16ToUtf8;
using platform::Utf8ToUtf16;

std::vector<std::string> SplitCommandLine(std::string_view line) {
  std::vector<std::string> args;
  size_t i = 0;
  while (true) {
    while (i < line.size() && (line[i] == ' ' || line[i] == '\t')) ++i;
    if (i >= line.size()) break;
    std::string arg;
    bool quoted = false;
    while (i < line.size()) {
      const char c = line[i];
      if (!quoted && (c == ' ' || c == '\t')) break;
      if (c == '\\') {
        size_t slashes = 0;
        while (i < line.size() && line[i] == '\\') ++slashes, ++i;
        if (i < line.size() && line[i] == '"') {
          arg.append(slashes / 2, '\\');
          if (slashes % 2 == 1) {
            arg += '"';
            ++i;
          }
        } else {
          arg.append(slashes, '\\');
        }
        continue;
      }
      if (c == '"') {
        quoted = !quoted;
        ++i;
        continue;
      }
      arg += c;
      ++i;
    }
    args.push_back(std::move(arg));
  }
  return args;
}

bool EnsureCreateProcessImpl(std::string_view commandLine, bool showError) {
  const std::vector<std::string> argv = SplitCommandLine(commandLine);
  const bool started = !argv.empty() && SUCCEEDED(CurrentShell().Spawn(argv));
  if (!started && showError) PromptString(40101, PromptStyle::Ok);
  return started;
}

namespace {

bool IsWebAddress(std::string_view s) {
  const auto starts = [&](std::string_view p) {
    return s.size() >= p.size() && platform::AsciiLower(s.substr(0, p.size())) == p;
  };
  return starts("http://") || starts("https://");
}

bool IsExecutableFile(const std::string& path) {
  struct stat st{};
  return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && ::access(path.c_str(), X_OK) == 0;
}

}  // namespace

bool EnsureShellExecuteImpl(const char* verb, const char* file, const char* parameters) {
  const std::string target = file ? file : "";
  const std::string verbText = verb ? platform::AsciiLower(std::string_view(verb)) : "";
  HRESULT hr = E_INVALIDARG;
  if (verbText.empty() || verbText == "open") {
    if (!IsWebAddress(target) && IsExecutableFile(target)) {
      std::vector<std::string> argv{target};
      for (std::string& a : SplitCommandLine(parameters ? parameters : "")) argv.push_back(std::move(a));
      hr = CurrentShell().Spawn(argv);
    } else {
      hr = CurrentShell().OpenWithDesktop(target);
    }
  }
  if (FAILED(hr)) PromptString(40101, PromptStyle::Ok);
  return SUCCEEDED(hr);
}

std::u16string CleanWebAddress(std::u16string_view address) {
  std::u16string out;
  for (char16_t c : address) {
    if (c != u' ') out += c;
  }
  if (out.find(u"://") == std::u16string::npos) out.insert(0, u"http://");
  return out;
}

namespace {
// The address may come from the network: control characters reach neither the
// log nor the message.
std::u16string Printable(std::u16string_view address) {
  std::u16string shown(address);
  for (char16_t& c : shown) {
    if (c < 0x20 || c == 0x7F) c = u'?';
  }
  return shown;
}

// The opener's failure message, naming the address without a final "?".
void ShowOpenFailure(std::u16string_view address) {
  std::u16string shown = Printable(address);
  if (!shown.empty() && shown.back() == u'?') shown.pop_back();
  CurrentShell().Prompt(FormatString(40100, {shown}), PromptStyle::Ok);
}

// An address of another kind than http(s) is not handed to the desktop: the
// user is told as for any address that could not be opened.
void RefuseAddress(std::u16string_view address) {
  std::fprintf(stderr, "options library: not opening \"%s\": only http and https addresses are opened\n",
               Utf16ToUtf8(Printable(address)).c_str());
  ShowOpenFailure(address);
}
}  // namespace

bool IsWebAddress(std::u16string_view address) {
  return platform::AsciiStartsWithNoCase(address, u"http://") || platform::AsciiStartsWithNoCase(address, u"https://");
}

std::u16string AddVersionQuery(std::u16string address) {
  if (address.find(u'?') == std::u16string::npos) return address;
  if (address.back() != u'?') address += u'&';
  return address + u"ver=" + platform::kProductVersionText;
}

int OpenUrl(const char16_t* address) {
  // Nothing to open: no address at all, or only blanks.
  if (!address || std::u16string_view(address).find_first_not_of(u' ') == std::u16string_view::npos) return 0;
  const std::u16string clean = CleanWebAddress(address);
  if (!IsWebAddress(clean)) {
    RefuseAddress(clean);
    return 0;
  }
  const std::u16string withQuery = AddVersionQuery(clean);
  if (SUCCEEDED(CurrentShell().OpenWithDesktop(Utf16ToUtf8(withQuery)))) return 1;
  ShowOpenFailure(clean);
  return 0;
}

int OpenWebLink(const std::u16string& address) {
  if (!IsWebAddress(address)) {
    RefuseAddress(address);
    return 0;
  }
  return OpenUrl(address.c_str());
}

std::u16string HelpAddress(const std::u16string& productName, uint32_t data, uint32_t command) {
  std::u16string address = std::u16string(kMakerWebAddress) + u"products/" + productName + u"/help/?";
  if (command == 1) {
    if (data != 0 && data != 0xFFFFFFFFu) address += u"topic=" + platform::ToU16(data);
  } else if (command == 3 || command == 11) {
    address += u"topic=100";
  } else {
    return {};
  }
  return address;
}

void WinHelp(uint32_t data, uint32_t command) {
  const std::u16string address = HelpAddress(State().info.ProductName(), data, command);
  if (!address.empty()) OpenUrl(address.c_str());
}

HRESULT GetPreviewDatFileNameImpl(const nsTolvar::ProductInfo& info, char* out, int cch, const char* name) {
  if (!out) return E_POINTER;
  if (cch <= 0) return E_INVALIDARG;
  // A file name, not a path: it cannot leave the product's folder.
  if (name && (name[0] == 0 || std::strchr(name, '/') || std::strcmp(name, ".") == 0 || std::strcmp(name, "..") == 0)) {
    out[0] = 0;
    return E_INVALIDARG;
  }
  return HrGuard([&]() -> HRESULT {
    out[0] = 0;
    // The user's cache folder may not exist yet on a fresh account; the product's
    // folder in it is private, so no other user can swap the preview document.
    if (HRESULT hr = nsTolvar::EnsureProductCacheFolder(info); FAILED(hr)) return hr;
    const std::string folder = Utf16ToUtf8(nsTolvar::ProductCacheFolder(info));
    const std::string path = folder + "/" + (name ? std::string(name) : "Preview.dat");
    if (path.size() + 1 > static_cast<size_t>(cch)) return HRESULT_FROM_WIN32(ERROR_INSUFFICIENT_BUFFER);
    // A save follows a link under the name to its target: a link planted here
    // would receive the document. It goes; the save then makes a plain file.
    struct stat st {};
    if (::lstat(path.c_str(), &st) == 0 && S_ISLNK(st.st_mode) && ::unlink(path.c_str()) != 0) return E_ACCESSDENIED;
    std::memcpy(out, path.c_str(), path.size() + 1);
    return S_OK;
  }, E_UNEXPECTED);
}

namespace {

// A value of a desktop entry: backslash, newline and the like as escapes.
std::string EscapeValue(const std::string& s) {
  std::string out;
  for (char c : s) {
    if (c == '\\') out += "\\\\";
    else if (c == '\n') out += "\\n";
    else if (c == '\t') out += "\\t";
    else if (c == '\r') out += "\\r";
    else out += c;
  }
  return out;
}

// One quoted argument of an Exec line: ", `, $ and \ escaped inside the quotes,
// % doubled (field codes), then the string escaping of every value.
std::string QuoteExecArgument(const std::string& arg) {
  std::string quoted = "\"";
  for (char c : arg) {
    if (c == '"' || c == '`' || c == '$' || c == '\\') quoted += '\\';
    if (c == '%') quoted += '%';
    quoted += c;
  }
  quoted += '"';
  return EscapeValue(quoted);
}

}  // namespace

std::string DesktopEntryText(const std::string& target, const std::string& name, const std::string& comment) {
  std::string text = "[Desktop Entry]\nType=Application\nVersion=1.0\n";
  text += "Name=" + EscapeValue(name) + "\n";
  if (!comment.empty()) text += "Comment=" + EscapeValue(comment) + "\n";
  text += "Exec=" + QuoteExecArgument(target) + "\n";
  // The install step puts each program's icon into the icon theme under the program's own name.
  const std::string program = target.substr(target.rfind('/') + 1);
  const bool plainName = !program.empty() && program.find_first_not_of(
      "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789._-") == std::string::npos;
  if (plainName) text += "Icon=" + program + "\n";
  text += "Terminal=false\n";
  return text;
}

HRESULT CreateDesktopShortcut(const char16_t* target, const char16_t* folder, const char16_t* linkName,
                              const char16_t* description) {
  if (!folder || !linkName || !target) return E_POINTER;
  return HrGuard([&]() -> HRESULT {
    std::string program = Utf16ToUtf8(target);
    if (program.size() >= 2 && program.front() == '"' && program.back() == '"') {
      program = program.substr(1, program.size() - 2);
    }
    std::string dir = Utf16ToUtf8(folder);
    struct stat st{};
    if (dir.empty() || ::stat(dir.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return HR_PATH_NOT_FOUND;
    if (dir.back() != '/') dir += '/';
    const std::string name = Utf16ToUtf8(linkName);
    if (name.empty() || name.find('/') != std::string::npos) return E_INVALIDARG;
    const std::string path = dir + name + ".desktop";
    const std::string text = DesktopEntryText(program, name, description ? Utf16ToUtf8(description) : "");
    return ReplaceFileWith(path, text, 0755);
  }, E_UNEXPECTED);
}

}  // namespace mendrix
