#include "player/runtime/base/diagnostic_log.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

#include "platform/core/blanks.h"
#include "platform/core/clock.h"
#include "platform/core/folders.h"
#include "platform/core/quit_hold.h"
#include "platform/core/text.h"
#include "player/runtime/base/player_state.h"

namespace player::runtime {

namespace {

struct LabelRow {
  uint32_t code;
  const char* label;
};

constexpr LabelRow kLabels[] = {
    {0x00000000u, "          "}, {0x8007000Eu, "EOUTMEM   "}, {0x80070002u, "WFILENOPE "},
    {0x80070005u, "ENOACCESS "}, {0x80070008u, "WOUTMEM   "}, {0x8876017Cu, "DOUTVMEM  "},
    {0x88760B59u, "DINVDATA  "},
};

// A line keeps at most this many UTF-16 units of the caller's text.
constexpr size_t kMaxLineUnits = 1023;

std::string FolderOf(const std::string& path) {
  const size_t slash = path.rfind('/');
  return slash == std::string::npos || slash == 0 ? std::string() : path.substr(0, slash);
}

std::string LimitText(std::string_view text) {
  if (text.size() <= kMaxLineUnits) return std::string(text);  // fewer bytes than units cannot overflow
  std::u16string units = platform::Utf8ToUtf16(text);
  if (units.size() <= kMaxLineUnits) return std::string(text);
  size_t keep = kMaxLineUnits;
  if (keep > 0 && units[keep - 1] >= 0xD800 && units[keep - 1] <= 0xDBFF) --keep;  // no half pair
  units.resize(keep);
  return platform::Utf16ToUtf8(units);
}

int OpenLog(const std::string& path) {
  return platform::OpenNoFollow(path, O_WRONLY | O_APPEND | O_CREAT, 0600);
}

}  // namespace

std::string LogTimeText() {
  std::tm tm{};
  platform::LocalTime64(platform::Time64(), tm);
  return platform::FormatTime("%x %X", tm);
}

const char* LogLabel(HRESULT code) {
  for (const LabelRow& row : kLabels) {
    if (row.code == static_cast<uint32_t>(code)) return row.label;
  }
  return nullptr;
}

std::string LogLineText(HRESULT code, std::string_view text) {
  const std::string body = LimitText(text);
  if (const char* label = LogLabel(code)) return fmt::sprintf("%s %s\n", label, body);
  return fmt::sprintf("0x%08X %s\n", static_cast<uint32_t>(code), body);
}

void WriteLogLine(HRESULT code, std::string_view text) {
  // A quit asked meanwhile waits for the line.
  const platform::QuitHold hold;
  try {
    PlayerState& state = Player();
    if (state.logPath.empty()) return;
    int fd = OpenLog(state.logPath);
    if (fd < 0 && errno == ENOENT) {
      // The folder was removed while the player runs: make it once more.
      if (SUCCEEDED(platform::EnsureFolder(FolderOf(state.logPath), 0700, true))) fd = OpenLog(state.logPath);
    }
    if (fd < 0) return;

    std::string out;
    if (state.logHeaderDue) {
      state.logHeaderDue = false;
      if (state.logHeader.empty()) {
        out = std::string(79, '-') + "\n";
      } else {
        out = std::string(platform::Trim(state.logHeader)) + "\n";
        state.logHeader.clear();
      }
    }
    out += LogLineText(code, text);
    // One write per line, so the line is complete on disk even if the player ends abruptly.
    const char* p = out.data();
    size_t left = out.size();
    while (left > 0) {
      const ssize_t n = ::write(fd, p, left);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) break;
      p += n;
      left -= size_t(n);
    }
    ::close(fd);
  } catch (...) {
    // The log never fails its caller; a line that cannot be made is dropped.
  }
}

void RequestLogHeader() { Player().logHeaderDue = true; }

}  // namespace player::runtime
