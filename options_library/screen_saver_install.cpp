#include "options_library/screen_saver_install.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <vector>

#include "options_library/message_format.h"
#include "options_library/replace_file.h"
#include "options_library/shell.h"
#include "platform/core/folders.h"
#include "platform/core/text.h"

namespace mendrix {

namespace {

constexpr char kEntryLabel[] = "Orvanta";

std::vector<std::string> SplitLines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

bool StartsWithKey(const std::string& line, const std::string& key) {
  size_t i = 0;
  while (i < line.size() && (line[i] == ' ' || line[i] == '\t')) ++i;
  return line.compare(i, key.size(), key) == 0;
}

bool Continues(const std::string& line) { return !line.empty() && line.back() == '\\'; }

std::string WithoutContinuation(std::string line) {
  if (Continues(line)) line.pop_back();
  while (!line.empty() && (line.back() == ' ' || line.back() == '\t')) line.pop_back();
  return line;
}

}  // namespace

bool SafeProgramPath(const std::string& path) {
  if (path.empty() || path[0] != '/') return false;
  for (char c : path) {
    const bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                    c == '/' || c == '.' || c == '_' || c == '-' || c == '+';
    if (!ok) return false;
  }
  return true;
}

XScreenSaverPaths DefaultXScreenSaverPaths() { return {platform::HomeFolder() + "/.xscreensaver"}; }

std::string AddScreenSaverEntry(const std::string& preferences, const std::string& playerPath) {
  const std::string entry = std::string("  GL: \"") + kEntryLabel + "\" " + playerPath + " --root \\n";
  std::vector<std::string> lines = SplitLines(preferences);
  std::vector<std::string> out;
  bool haveMode = false, haveSelected = false, havePrograms = false;
  for (size_t i = 0; i < lines.size(); ++i) {
    const std::string& line = lines[i];
    if (StartsWithKey(line, "mode:")) {
      out.push_back("mode:\t\tone");
      haveMode = true;
    } else if (StartsWithKey(line, "selected:")) {
      out.push_back("selected:\t0");
      haveSelected = true;
    } else if (StartsWithKey(line, "programs:") && !havePrograms) {
      havePrograms = true;
      std::vector<std::string> entries;
      const std::string first = WithoutContinuation(line.substr(line.find(':') + 1));
      if (first.find_first_not_of(" \t") != std::string::npos) entries.push_back("  " + first.substr(first.find_first_not_of(" \t")));
      size_t j = i;
      while (Continues(lines[j]) && j + 1 < lines.size()) {
        ++j;
        entries.push_back(WithoutContinuation(lines[j]));
      }
      i = j;
      std::vector<std::string> kept{entry};
      for (const std::string& e : entries) {
        if (e.find(playerPath) == std::string::npos && e.find_first_not_of(" \t") != std::string::npos) kept.push_back(e);
      }
      out.push_back("programs:\t\t\\");
      for (size_t k = 0; k < kept.size(); ++k) out.push_back(kept[k] + (k + 1 < kept.size() ? "\t\\" : ""));
    } else {
      out.push_back(line);
    }
  }
  if (!haveMode) out.push_back("mode:\t\tone");
  if (!haveSelected) out.push_back("selected:\t0");
  if (!havePrograms) {
    out.push_back("programs:\t\t\\");
    out.push_back(entry);
  }
  std::string text;
  for (const std::string& line : out) text += line + "\n";
  return text;
}

HRESULT InstallScreenSaverEntry(const XScreenSaverPaths& paths, const std::string& playerPath) {
  if (!SafeProgramPath(playerPath)) return E_INVALIDARG;
  return HrGuard([&]() -> HRESULT {
    std::string existing;
    bool hadFile = false;
    {
      std::ifstream in(paths.preferencesFile, std::ios::binary);
      if (in) {
        hadFile = true;
        std::ostringstream buffer;
        buffer << in.rdbuf();
        existing = buffer.str();
      }
    }
    if (hadFile) ThrowIfFailed(ReplaceFileWith(paths.preferencesFile + ".bak", existing, 0600));
    ThrowIfFailed(ReplaceFileWith(paths.preferencesFile, AddScreenSaverEntry(existing, playerPath), 0600));
    return S_OK;
  }, E_UNEXPECTED);
}

bool ProgramInPath(const std::string& name) {
  const char* path = std::getenv("PATH");
  if (!path) return false;
  std::istringstream dirs(path);
  for (std::string dir; std::getline(dirs, dir, ':');) {
    if (dir.empty()) continue;
    const std::string candidate = dir + "/" + name;
    if (::access(candidate.c_str(), X_OK) == 0) return true;
  }
  return false;
}

HRESULT SelectAsScreenSaver(const std::string& playerPath) {
  if (!ProgramInPath("xscreensaver")) {
    PromptString(40700, PromptStyle::OkInformation);
    return HR_FILE_NOT_FOUND;
  }
  if (!SafeProgramPath(playerPath)) {
    // XScreenSaver splits its command lines at blanks and reads quotes and $ as a shell would.
    CurrentShell().Prompt(FormatString(40704, {platform::Utf8ToUtf16(playerPath)}), PromptStyle::OkWarning);
    return E_INVALIDARG;
  }
  if (HRESULT hr = InstallScreenSaverEntry(DefaultXScreenSaverPaths(), playerPath); FAILED(hr)) {
    char code[16];
    std::snprintf(code, sizeof code, "0x%08X", static_cast<unsigned>(hr));
    CurrentShell().Prompt(FormatString(40702, {platform::Utf8ToUtf16(code)}), PromptStyle::OkWarning);
    return hr;
  }
  if (HRESULT hr = CurrentShell().Spawn({"xscreensaver-settings"}); FAILED(hr)) {
    PromptString(40701, PromptStyle::OkInformation);
    return hr;
  }
  return S_OK;
}

}  // namespace mendrix
