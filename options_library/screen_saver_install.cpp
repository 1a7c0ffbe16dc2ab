#include "options_library/screen_saver_install.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sstream>
#include <vector>

#include "options_library/message_format.h"
#include "options_library/shell.h"
#include "platform/core/atomic_file.h"
#include "platform/core/folders.h"
#include "platform/core/text.h"

namespace mendrix {

namespace {

constexpr char kEntryLabel[] = "Orvanta";

// One line of the file: its text and its own end ("\r\n", "\n", or "" for a
// last line without one).
struct Line {
  std::string text;
  std::string end;
};

std::vector<Line> SplitLines(const std::string& text) {
  std::vector<Line> lines;
  size_t pos = 0;
  while (pos < text.size()) {
    size_t end = text.find('\n', pos);
    Line line;
    if (end == std::string::npos) {
      end = text.size();
    } else {
      line.end = "\n";
    }
    line.text = text.substr(pos, end - pos);
    if (!line.end.empty() && !line.text.empty() && line.text.back() == '\r') {
      line.text.pop_back();
      line.end = "\r\n";
    }
    lines.push_back(std::move(line));
    pos = end + 1;
  }
  return lines;
}

std::vector<std::string> Texts(const std::vector<Line>& lines) {
  std::vector<std::string> texts;
  for (const Line& line : lines) texts.push_back(line.text);
  return texts;
}

// True for "key:" (blanks allowed before and after the key) at the start of a line.
bool StartsWithKey(const std::string& line, std::string_view key) {
  size_t i = line.find_first_not_of(" \t");
  if (i == std::string::npos || line.compare(i, key.size(), key) != 0) return false;
  i = line.find_first_not_of(" \t", i + key.size());
  return i != std::string::npos && line[i] == ':';
}

bool Continues(const std::string& line) { return !line.empty() && line.back() == '\\'; }

std::string WithoutContinuation(std::string line) {
  if (Continues(line)) line.pop_back();
  while (!line.empty() && (line.back() == ' ' || line.back() == '\t')) line.pop_back();
  return line;
}

// The program an entry runs: past the disabling "-", the visual ("GL:") and the
// quoted label, the first word of the command.
std::string EntryProgram(std::string_view entry) {
  auto skipBlanks = [&] {
    const size_t i = entry.find_first_not_of(" \t");
    entry.remove_prefix(i == std::string_view::npos ? entry.size() : i);
  };
  skipBlanks();
  if (!entry.empty() && entry[0] == '-') entry.remove_prefix(1);
  skipBlanks();
  const size_t word = entry.find_first_of(" \t\"");
  if (word != std::string_view::npos && word > 0 && entry[word - 1] == ':') {
    entry.remove_prefix(word);
    skipBlanks();
  }
  if (!entry.empty() && entry[0] == '"') {
    const size_t close = entry.find('"', 1);
    entry.remove_prefix(close == std::string_view::npos ? entry.size() : close + 1);
    skipBlanks();
  }
  return std::string(entry.substr(0, entry.find_first_of(" \t")));
}

// The entries of a "programs" value, split at its "\n" separators; each keeps its
// own blanks, and one that did not begin a line gets the usual indent.
std::vector<std::string> ProgramEntries(const std::vector<std::string>& valueLines) {
  std::vector<std::string> entries;
  std::string current;
  bool startsLine = false;
  for (size_t k = 0; k < valueLines.size(); ++k) {
    std::string text = WithoutContinuation(valueLines[k]);
    if (current.empty()) startsLine = k > 0;
    for (size_t at; (at = text.find("\\n")) != std::string::npos;) {
      current += text.substr(0, at + 2);
      text.erase(0, at + 2);
      if (!startsLine) current = "  " + current.substr(current.find_first_not_of(" \t"));
      entries.push_back(std::move(current));
      current.clear();
      startsLine = false;
    }
    current += text;
  }
  if (current.find_first_not_of(" \t") != std::string::npos) {
    if (!startsLine) current = "  " + current.substr(current.find_first_not_of(" \t"));
    entries.push_back(std::move(current));
  }
  return entries;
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

namespace {

// Where each setting begins: a line that does not continue the one before it.
std::vector<bool> KeyLines(const std::vector<std::string>& lines) {
  std::vector<bool> keyLine(lines.size(), false);
  for (size_t i = 0; i < lines.size(); ++i) keyLine[i] = i == 0 || !Continues(lines[i - 1]);
  return keyLine;
}

// The line of the "programs" setting XScreenSaver uses (the last one), or lines.size().
size_t ProgramsLine(const std::vector<std::string>& lines, const std::vector<bool>& keyLine) {
  size_t programs = lines.size();
  for (size_t i = 0; i < lines.size(); ++i) {
    if (keyLine[i] && StartsWithKey(lines[i], "programs")) programs = i;
  }
  return programs;
}

// The value lines of the setting that begins at `first` (the key's line without its key).
std::vector<std::string> ValueLines(const std::vector<std::string>& lines, size_t first) {
  std::vector<std::string> value{lines[first].substr(lines[first].find(':') + 1)};
  for (size_t i = first; Continues(lines[i]) && i + 1 < lines.size();) value.push_back(lines[++i]);
  return value;
}

// Whether the programs XScreenSaver reads list `program`.
bool ListsProgram(const std::string& preferences, const std::string& program) {
  const std::vector<std::string> lines = Texts(SplitLines(preferences));
  const size_t programs = ProgramsLine(lines, KeyLines(lines));
  if (programs == lines.size()) return false;
  for (const std::string& e : ProgramEntries(ValueLines(lines, programs))) {
    if (EntryProgram(e) == program) return true;
  }
  return false;
}

}  // namespace

std::string AddScreenSaverEntry(const std::string& preferences, const std::string& playerPath) {
  const std::string entry = std::string("  GL: \"") + kEntryLabel + "\" " + playerPath + " --root \\n";
  const std::vector<Line> read = SplitLines(preferences);
  const std::vector<std::string> lines = Texts(read);
  // XScreenSaver takes the last "programs" of the file, so that one is changed.
  const std::vector<bool> keyLine = KeyLines(lines);
  const size_t programs = ProgramsLine(lines, keyLine);
  // The lines written anew end in "\n": XScreenSaver takes the "\r" of a "\r\n"
  // for part of the line (a "programs" continuation no longer continues). The
  // user's own lines keep their ends.
  std::string text;
  auto write = [&text](const std::string& line, const std::string& end = "\n") {
    text += line + (end.empty() ? "\n" : end);
  };
  bool haveMode = false, haveSelected = false;
  for (size_t i = 0; i < lines.size(); ++i) {
    const std::string& line = lines[i];
    if (keyLine[i] && StartsWithKey(line, "mode")) {
      write("mode:\t\tone");
      haveMode = true;
    } else if (keyLine[i] && StartsWithKey(line, "selected")) {
      write("selected:\t0");
      haveSelected = true;
    } else if (i == programs) {
      const std::vector<std::string> value = ValueLines(lines, i);
      i += value.size() - 1;
      std::vector<std::string> kept{entry};
      for (std::string& e : ProgramEntries(value)) {
        if (EntryProgram(e) != playerPath) kept.push_back(std::move(e));
      }
      write("programs:\t\t\\");
      for (size_t k = 0; k < kept.size(); ++k) write(kept[k] + (k + 1 < kept.size() ? "\t\\" : ""));
    } else {
      write(line, read[i].end);
    }
  }
  if (!haveMode) write("mode:\t\tone");
  if (!haveSelected) write("selected:\t0");
  if (programs == lines.size()) {
    write("programs:\t\t\\");
    write(entry);
  }
  return text;
}

namespace {

// What stands at `path` where a file was expected, in words.
std::string KindOf(mode_t mode) {
  if (S_ISDIR(mode)) return "a folder";
  if (S_ISFIFO(mode)) return "a named pipe";
  if (S_ISSOCK(mode)) return "a socket";
  if (S_ISCHR(mode) || S_ISBLK(mode)) return "a device";
  return "a special file";
}

// The preferences as they are: a regular file only, opened without waiting (a
// pipe or a device in its place is refused, not read). False with the result
// and the reason in words when they cannot be read; *exists false when there
// is no file.
bool ReadPreferences(const std::string& path, std::string* text, bool* exists, HRESULT* failure,
                     std::string* problem) {
  *exists = false;
  const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) {
    const int err = errno;
    if (err == ENOENT) {
      // A link whose target is missing would be replaced by a plain file.
      struct stat link{};
      if (::lstat(path.c_str(), &link) == 0) {
        char target[4096];
        const ssize_t n = ::readlink(path.c_str(), target, sizeof target - 1);
        *problem = path + " is a link to " + (n > 0 ? std::string(target, static_cast<size_t>(n)) : "a file") +
                   ", which does not exist";
        *failure = HR_FILE_NOT_FOUND;
        return false;
      }
      return true;
    }
    *problem = path + " could not be read: " + std::strerror(err);
    *failure = HrFromErrno(err, HR_PATH_NOT_FOUND);
    return false;
  }
  struct stat st{};
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    *problem = path + " is " + KindOf(st.st_mode) + ", not a file";
    ::close(fd);
    *failure = E_ACCESSDENIED;
    return false;
  }
  *exists = true;
  char buffer[8192];
  for (;;) {
    const ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      const int err = errno;
      *problem = path + " could not be read: " + std::strerror(err);
      *failure = HrFromErrno(err, HR_PATH_NOT_FOUND);
      ::close(fd);
      return false;
    }
    if (n == 0) break;
    text->append(buffer, static_cast<size_t>(n));
  }
  ::close(fd);
  return true;
}

std::string WriteProblem(const std::string& path, int err) {
  return path + " could not be written" + (err != 0 ? std::string(": ") + std::strerror(err) : std::string());
}

}  // namespace

HRESULT InstallScreenSaverEntry(const XScreenSaverPaths& paths, const std::string& playerPath,
                                std::string* problem) {
  std::string said;
  if (!problem) problem = &said;
  problem->clear();
  if (!SafeProgramPath(playerPath)) return E_INVALIDARG;
  return HrGuard([&]() -> HRESULT {
    std::string existing;
    bool hadFile = false;
    HRESULT failure = S_OK;
    if (!ReadPreferences(paths.preferencesFile, &existing, &hadFile, &failure, problem)) return failure;
    const std::string changed = AddScreenSaverEntry(existing, playerPath);
    if (hadFile && changed == existing) return S_OK;
    // The new preferences are written aside first: a write that cannot go
    // ahead leaves the backup as it was too. A link (preferences kept with the
    // user's other dotfiles) stays a link: its target is written.
    platform::AtomicFile file;
    HRESULT hr = file.Begin(paths.preferencesFile, {.newMode = 0600, .userPath = true});
    if (SUCCEEDED(hr)) hr = file.Write(changed.data(), changed.size());
    if (FAILED(hr)) {
      *problem = WriteProblem(paths.preferencesFile, file.LastErrno());
      return hr;
    }
    // The backup holds what the user had before the player was first selected:
    // preferences that already list the player are its own work, and an earlier
    // backup is kept over them.
    const std::string backupPath = paths.preferencesFile + ".bak";
    struct stat backup{};
    const bool keepBackup = ListsProgram(existing, playerPath) && ::lstat(backupPath.c_str(), &backup) == 0;
    if (hadFile && !keepBackup) {
      int err = 0;
      hr = platform::WriteFileAtomically(backupPath, existing, {.newMode = 0600, .forceMode = true}, &err);
      if (FAILED(hr)) {
        *problem = WriteProblem(backupPath, err);
        return hr;
      }
    }
    if (hr = file.Commit(); FAILED(hr)) {
      *problem = WriteProblem(paths.preferencesFile, file.LastErrno());
      return hr;
    }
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
  std::string problem;
  if (HRESULT hr = InstallScreenSaverEntry(DefaultXScreenSaverPaths(), playerPath, &problem); FAILED(hr)) {
    char code[16];
    std::snprintf(code, sizeof code, "0x%08X", static_cast<unsigned>(hr));
    if (problem.empty()) problem = "the preferences could not be changed";
    CurrentShell().Prompt(FormatString(40702, {platform::Utf8ToUtf16(problem), platform::Utf8ToUtf16(code)}),
                          PromptStyle::OkWarning);
    return hr;
  }
  if (HRESULT hr = CurrentShell().SpawnWindowProgram({"xscreensaver-settings"}); FAILED(hr)) {
    PromptString(40701, PromptStyle::OkInformation);
    return hr;
  }
  return S_OK;
}

}  // namespace mendrix
