#include "player/app/command_line.h"

#include <unistd.h>

#include <array>
#include <cstdlib>
#include <functional>

#include "platform/core/blanks.h"
#include "platform/core/file_checks.h"
#include "platform/core/text.h"
#include "player/app/movie_job.h"
#include "player/app/player_app_state.h"

namespace player::app {

namespace {

using platform::AsciiEqualsNoCase;
using platform::AsciiToLower;

constexpr uint32_t kDisplayAndSystemRequired = platform::gfx::ES_CONTINUOUS | platform::gfx::ES_DISPLAY_REQUIRED | platform::gfx::ES_SYSTEM_REQUIRED;

// The words that must match whole, in the order they are tried.
struct SwitchWord {
  std::u16string_view word;
  PlayerMode mode;
};
constexpr std::array<SwitchWord, 9> kSwitchWords = {{
    {u"setup", PlayerMode::Setup},
    {u"setup -silent", PlayerMode::SetupSilent},
    {u"silent -setup", PlayerMode::SetupSilent},
    {u"upgrade", PlayerMode::Upgrade},
    {u"upgrade -silent", PlayerMode::UpgradeSilent},
    {u"silent -upgrade", PlayerMode::UpgradeSilent},
    {u"previewFS", PlayerMode::PreviewFullScreen},
    {u"previewW", PlayerMode::PreviewWindowed},
    {u"movie", PlayerMode::Movie},
}};

bool IsDigit(char16_t c) { return c >= u'0' && c <= u'9'; }

int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Digits from `text` in `base`, saturating instead of wrapping.
uint64_t ParseDigits(std::u16string_view text, int base) {
  uint64_t value = 0;
  for (char16_t c : text) {
    const int d = c < 128 ? HexValue(static_cast<char>(c)) : -1;
    if (d < 0 || d >= base) break;
    value = value > (UINT64_MAX - d) / base ? UINT64_MAX : value * base + d;
  }
  return value;
}

// The window number after c, p or a: the first digit after the letter starts
// it. A Linux host may write an X window id as "0x..." hexadecimal.
uint64_t WindowNumberAfter(std::u16string_view rest) {
  size_t i = 0;
  while (i < rest.size() && !IsDigit(rest[i])) ++i;
  if (i == rest.size()) return 0;
  const bool hex = rest[i] == u'0' && i + 2 < rest.size() && AsciiToLower(rest[i + 1]) == u'x' &&
                   rest[i + 2] < 128 && HexValue(static_cast<char>(rest[i + 2])) >= 0;
  if (hex) {
    return ParseDigits(rest.substr(i + 2), 16);
  }
  return ParseDigits(rest.substr(i), 10);
}

// The path after f or i: blanks skipped, then a quoted path or the rest of the line.
std::u16string PathAfter(std::u16string_view rest) {
  size_t i = 0;
  while (i < rest.size() && platform::IsSpace(rest[i])) ++i;
  rest.remove_prefix(i);
  if (!rest.empty() && rest[0] == u'"') {
    rest.remove_prefix(1);
    const size_t close = rest.find(u'"');
    if (close != std::u16string_view::npos) return std::u16string(rest.substr(0, close));
  }
  return std::u16string(rest);
}

PlayerMode DecideByLetter(std::u16string_view word, PlayerAppState& state) {
  const std::u16string_view rest = word.substr(1);
  switch (AsciiToLower(word[0])) {
    case u'a':
      state.parentWindow = WindowNumberAfter(rest);
      return PlayerMode::ChangePassword;
    case u'c':
      state.parentWindow = WindowNumberAfter(rest);
      return PlayerMode::Configure;
    case u'p':
      state.windowed = true;
      state.parentWindow = WindowNumberAfter(rest);
      return state.parentWindow != 0 ? PlayerMode::PreviewInWindow : PlayerMode::ScreenSaver;
    case u't':
      state.windowed = false;
      return PlayerMode::Test;
    case u'f':
      state.windowed = false;
      state.executionState = kDisplayAndSystemRequired;
      state.exitOnMouse = false;
      state.commandLinePath = PathAfter(rest);
      return PlayerMode::PlayFile;
    case u'i':
      state.commandLinePath = PathAfter(rest);
      return PlayerMode::ImportPackage;
    default:
      return PlayerMode::ScreenSaver;
  }
}

void SetWordFlags(PlayerMode mode, PlayerAppState& state) {
  switch (mode) {
    case PlayerMode::PreviewFullScreen:
      state.windowed = false;
      state.exitOnMouse = false;
      state.pauseKey = false;
      state.executionState = kDisplayAndSystemRequired;
      break;
    case PlayerMode::PreviewWindowed:
      state.windowed = true;
      state.exitOnMouse = false;
      state.exitOnKey = false;
      state.pauseKey = true;
      break;
    case PlayerMode::Movie:
      state.windowed = true;
      state.exitOnMouse = false;
      state.exitOnKey = false;
      state.executionState = kDisplayAndSystemRequired;
      state.movieMode = true;
      break;
    default:
      break;
  }
}

bool FileSystemHas(const std::string& path) { return !path.empty() && platform::Exists(path); }

bool IsSwitchCandidate(const std::string& arg) { return arg.find_first_of("/-") != std::string::npos; }

// An argument that can only mean a file: a document, package, template or
// playlist by its extension, or a path through a folder. A switch starts with
// '/' or '-' and holds no further '/'.
bool NamesFile(const std::string& arg) {
  static constexpr std::string_view kExtensions[] = {".pmdli", ".pmdlip", ".pmdlit", ".pmdliq"};
  const std::u16string wide = platform::Utf8ToUtf16(arg);
  for (std::string_view extension : kExtensions) {
    if (platform::AsciiEndsWithNoCase(wide, platform::Utf8ToUtf16(extension))) return true;
  }
  return arg.find('/', 1) != std::string::npos;
}

// A switch that takes a path with the path glued on ("-fdemo.pmdli",
// "/f/shows/a.pmdli", "-i\"x y.pmdlip\""). A slash form is also how an
// absolute path begins ("/fonts/x.pmdli"): it is the switch when what follows
// the letter is a path of its own (a folder, a quote) or an existing file.
bool IsGluedPathSwitch(const std::string& arg, const std::function<bool(const std::string&)>& exists) {
  if (arg.size() < 3 || (arg[0] != '/' && arg[0] != '-')) return false;
  const char letter = char(AsciiToLower(char16_t(arg[1])));
  if (letter != 'f' && letter != 'i') return false;
  if (arg[0] == '-') return true;
  const std::string path = arg.substr(2);
  return path[0] == '/' || path[0] == '"' || exists(path);
}

}  // namespace

PlayerMode ParseCommandLine(std::u16string_view line, PlayerAppState& state, const nsTolvar::ProductInfo* info) {
  state.commandLinePath.clear();
  state.parentWindow = 0;

  // The program name: a quoted path up to its closing quote, else up to the first blank.
  size_t i = 0;
  if (!line.empty() && line[0] == u'"') {
    const size_t close = line.find(u'"', 1);
    i = close == std::u16string_view::npos ? line.size() : close + 1;
  } else {
    const size_t blank = line.find(u' ');
    i = blank == std::u16string_view::npos ? line.size() : blank + 1;
  }
  const std::u16string_view rest = line.substr(i);
  const size_t sw = rest.find_first_of(u"/-");
  if (rest.empty() || sw == std::u16string_view::npos) return PlayerMode::Configure;
  const std::u16string_view word = rest.substr(sw + 1);
  if (word.empty()) return PlayerMode::Configure;

  PlayerMode mode = PlayerMode::ScreenSaver;
  bool whole = false;
  for (const SwitchWord& w : kSwitchWords) {
    if (AsciiEqualsNoCase(word, w.word)) {
      mode = w.mode;
      whole = true;
      break;
    }
  }
  if (!whole) return DecideByLetter(word, state);
  SetWordFlags(mode, state);
  if (mode == PlayerMode::Movie && info) ReadMovieJob(*info, state);
  return mode;
}

bool ParseWindowNumber(std::string_view text, uint64_t* window) {
  int base = 10;
  if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
    base = 16;
    text.remove_prefix(2);
  }
  if (text.empty() || text.size() > 16) return false;
  uint64_t value = 0;
  for (char c : text) {
    const int d = HexValue(c);
    if (d < 0 || d >= base) return false;
    if (value > (UINT64_MAX - d) / base) return false;
    value = value * base + d;
  }
  if (value == 0) return false;
  *window = value;
  return true;
}

ArgumentContext ArgumentContext::FromProcess() {
  ArgumentContext context;
  if (char* cwd = getcwd(nullptr, 0)) {
    context.currentFolder = cwd;
    std::free(cwd);
  }
  context.screenSaverWindow = std::getenv("XSCREENSAVER_WINDOW");
  return context;
}

ParsedArguments ParsePlayerArguments(const std::vector<std::string>& argv, const ArgumentContext& context,
                                     PlayerAppState& state, const nsTolvar::ProductInfo* info) {
  ParsedArguments result;
  // Start-up changes to the install folder: a relative name is the user's,
  // so it is tested and kept as a path from the folder the program started in.
  const auto absolute = [&](const std::string& path) {
    if (path.empty() || path[0] == '/' || context.currentFolder.empty()) return path;
    std::string_view name = path;
    while (name.size() > 2 && name.substr(0, 2) == "./") name.remove_prefix(2);
    std::string folder = context.currentFolder;
    if (folder.back() != '/') folder += '/';
    return folder + std::string(name);
  };
  const auto exists = [&](const std::string& path) {
    const std::string full = absolute(path);
    return context.exists ? context.exists(full) : FileSystemHas(full);
  };

  // The screen-saver host's switches come first: they decide the run on their own.
  bool root = false, windowGiven = false;
  uint64_t window = 0;
  std::vector<std::string> rest;
  for (size_t i = 1; i < argv.size(); ++i) {
    const std::string& arg = argv[i];
    if (arg == "-root" || arg == "--root") {
      root = true;
    } else if (arg == "-window-id" || arg == "--window-id") {
      windowGiven = true;
      if (i + 1 >= argv.size() || !ParseWindowNumber(argv[i + 1], &window)) {
        result.error = arg + " needs the number of an existing X window (decimal or 0x hexadecimal)";
        return result;
      }
      ++i;
    } else {
      rest.push_back(arg);
    }
  }
  const bool hostVariable = context.screenSaverWindow && *context.screenSaverWindow;
  if (root || windowGiven || (hostVariable && rest.empty())) {
    state.commandLinePath.clear();
    state.windowed = false;
    state.exitOnMouse = false;
    state.exitOnKey = false;
    state.screenSaverHost = true;
    state.parentWindow = 0;
    state.hostRootWindow = false;
    if (windowGiven) {
      state.parentWindow = window;
    } else if (hostVariable) {
      if (!ParseWindowNumber(context.screenSaverWindow, &window)) {
        result.error = std::string("XSCREENSAVER_WINDOW is not an X window number: ") + context.screenSaverWindow;
        return result;
      }
      state.parentWindow = window;
    } else {
      state.hostRootWindow = true;
    }
    result.mode = PlayerMode::ScreenSaver;
    return result;
  }

  // The Windows form: the arguments joined by blanks, without the existing
  // files that stand before the switch.
  std::u16string line = u"orvanta";
  std::string loneFile;
  bool switchSeen = false;
  for (const std::string& arg : rest) {
    if (!switchSeen && exists(arg)) {
      if (loneFile.empty()) loneFile = absolute(arg);
      continue;
    }
    // A mistyped name must not open the settings or start the screen saver.
    if (!switchSeen && !IsGluedPathSwitch(arg, exists) && NamesFile(arg)) {
      result.error = "there is no file \"" + absolute(arg) + "\" to play";
      return result;
    }
    if (IsSwitchCandidate(arg)) switchSeen = true;
    line += u' ';
    line += platform::Utf8ToUtf16(arg);
  }
  if (!switchSeen && !loneFile.empty()) {
    result.mode = ParseCommandLine(u"orvanta /f", state, info);
    state.commandLinePath = platform::Utf8ToUtf16(loneFile);
  } else {
    result.mode = ParseCommandLine(line, state, info);
  }

  if ((result.mode == PlayerMode::PlayFile || result.mode == PlayerMode::ImportPackage) &&
      !state.commandLinePath.empty()) {
    state.commandLinePath = platform::Utf8ToUtf16(absolute(platform::Utf16ToUtf8(state.commandLinePath)));
  }
  return result;
}

const char* PlayerModeName(PlayerMode mode) {
  static constexpr const char* kNames[] = {"Configure", "PreviewInWindow", "ScreenSaver", "Test", "ChangePassword",
                                           "Setup", "SetupSilent", "Upgrade", "UpgradeSilent", "PreviewFullScreen",
                                           "PreviewWindowed", "Movie", "PlayFile", "ImportPackage"};
  const int i = static_cast<int>(mode);
  return i >= 0 && i < 14 ? kNames[i] : "Unknown";
}

}  // namespace player::app
