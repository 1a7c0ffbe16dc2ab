// What the progress worker and the progress window program (prismadel-progress)
// say to each other. One command per line on the program's standard input,
// texts as UTF-8 with "\\", "\n" and "\r" escaped:
//   title <text> | cancel-message <text> | line <1..3> <0|1 compact> <text>
//   show | progress <completed> <total> | timer
// The program answers "cancel" on its standard output when the user cancels,
// and ends when its input closes.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace nsTolvar::progress_protocol {

enum class CommandKind { Title, CancelMessage, Line, Show, Progress, Timer };

struct Command {
  CommandKind kind = CommandKind::Show;
  std::string text;  // UTF-8, unescaped
  int line = 0;
  bool compactPath = false;
  uint64_t completed = 0;
  uint64_t total = 0;
};

inline constexpr std::string_view kCancelReply = "cancel";

std::string FormatTitle(std::u16string_view title);
std::string FormatCancelMessage(std::u16string_view message);
std::string FormatLine(int line, std::u16string_view text, bool compactPath);
std::string FormatShow();
std::string FormatProgress(uint64_t completed, uint64_t total);
std::string FormatTimer();

// Reads one line (without its newline); false for anything malformed.
bool ParseCommand(std::string_view line, Command& out);

// Fill of a bar of `scale` steps, without overflow for any 64-bit values.
int ScaledProgress(uint64_t completed, uint64_t total, int scale);
// Seconds still to go when `completed` of `total` took `elapsedMs`; -1 while
// nothing is known yet.
int64_t EstimateRemainingSeconds(uint64_t elapsedMs, uint64_t completed, uint64_t total);

}  // namespace nsTolvar::progress_protocol
