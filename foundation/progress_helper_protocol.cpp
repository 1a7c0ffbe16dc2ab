/*
 * Turns the worker's texts and numbers into the one-line commands the progress window program
 * reads, and parses such a line back into a Command on the program's side. Texts pass as UTF-8
 * with backslash, newline and carriage return escaped, so a text can never end its command early.
 * It also computes the gauge fill and the remaining-time estimate the window shows.
 */
#include "foundation/progress_helper_protocol.h"

#include <charconv>

#include "platform/core/text.h"

namespace nsTolvar::progress_protocol {
namespace {

// Escaping newline matters most: the reader splits its input on '\n', so a raw one would cut the
// command in two.
std::string Escape(std::u16string_view text) {
  std::string out;
  for (char c : platform::Utf16ToUtf8(text)) {
    switch (c) {
      case '\\': out += "\\\\"; break;
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      default: out.push_back(c);
    }
  }
  return out;
}

bool Unescape(std::string_view text, std::string& out) {
  out.clear();
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '\\') {
      out.push_back(text[i]);
      continue;
    }
    // A backslash as the last character has nothing to escape, so the whole text is rejected.
    if (++i == text.size()) return false;
    switch (text[i]) {
      case '\\': out.push_back('\\'); break;
      case 'n': out.push_back('\n'); break;
      case 'r': out.push_back('\r'); break;
      default: return false;
    }
  }
  return true;
}

// Splits off the first space-separated word.
std::string_view NextWord(std::string_view& rest) {
  const size_t space = rest.find(' ');
  std::string_view word = rest.substr(0, space);
  rest = space == std::string_view::npos ? std::string_view{} : rest.substr(space + 1);
  return word;
}

bool ParseU64(std::string_view word, uint64_t& out) {
  const auto [end, ec] = std::from_chars(word.data(), word.data() + word.size(), out);
  // Rejects an empty word, trailing characters such as "12x", a sign, and values above the 64-bit
  // range.
  return ec == std::errc{} && end == word.data() + word.size() && !word.empty();
}

}  // namespace

std::string FormatTitle(std::u16string_view title) { return "title " + Escape(title) + "\n"; }
std::string FormatCancelMessage(std::u16string_view message) { return "cancel-message " + Escape(message) + "\n"; }
std::string FormatLine(int line, std::u16string_view text, bool compactPath) {
  return "line " + std::to_string(line) + (compactPath ? " 1 " : " 0 ") + Escape(text) + "\n";
}
std::string FormatShow() { return "show\n"; }
std::string FormatProgress(uint64_t completed, uint64_t total) {
  return "progress " + std::to_string(completed) + " " + std::to_string(total) + "\n";
}
std::string FormatTimer() { return "timer\n"; }

bool ParseCommand(std::string_view line, Command& out) {
  std::string_view rest = line;
  const std::string_view word = NextWord(rest);
  // Reset first so fields from an earlier command never carry over into this one.
  out = Command{};
  if (word == "title" || word == "cancel-message") {
    out.kind = word == "title" ? CommandKind::Title : CommandKind::CancelMessage;
    return Unescape(rest, out.text);
  }
  if (word == "line") {
    const std::string_view number = NextWord(rest);
    const std::string_view compact = NextWord(rest);
    // Only one digit from 1 to 3 passes, so "01" or "4" fail; the window indexes its lines by line
    // - 1.
    if (number.size() != 1 || number[0] < '1' || number[0] > '3') return false;
    if (compact != "0" && compact != "1") return false;
    out.kind = CommandKind::Line;
    out.line = number[0] - '0';
    out.compactPath = compact == "1";
    return Unescape(rest, out.text);
  }
  if (word == "progress") {
    out.kind = CommandKind::Progress;
    // rest.empty() rejects extra words, as in "progress 1 2 3".
    return ParseU64(NextWord(rest), out.completed) && ParseU64(NextWord(rest), out.total) && rest.empty();
  }
  if (word == "show" || word == "timer") {
    out.kind = word == "show" ? CommandKind::Show : CommandKind::Timer;
    // "show " leaves an empty rest too; the length check is what rejects the trailing space.
    return rest.empty() && line.size() == word.size();
  }
  return false;
}

int ScaledProgress(uint64_t completed, uint64_t total, int scale) {
  if (total == 0 || scale <= 0) return 0;
  if (completed >= total) return scale;
  // The 128-bit product cannot overflow; for example, completed 3 of total 4 on scale 1000 gives
  // 3000 / 4 = 750.
  return static_cast<int>(static_cast<unsigned __int128>(completed) * static_cast<unsigned>(scale) / total);
}

int64_t EstimateRemainingSeconds(uint64_t elapsedMs, uint64_t completed, uint64_t total) {
  if (completed == 0 || total == 0 || elapsedMs == 0) return -1;
  if (completed >= total) return 0;
  // Time per completed unit: 2000 ms for 4 of 10 gives 500 ms each, so the 6 left take 3000 ms, or
  // 3 seconds.
  const long double rate = static_cast<long double>(elapsedMs) / static_cast<long double>(completed);
  const long double remainingMs = rate * static_cast<long double>(total - completed);
  constexpr long double kMaxSeconds = 1e12L;
  const long double seconds = remainingMs / 1000.0L;
  // Capped at 1e12 seconds so the cast to int64_t stays in range; below that the value is rounded
  // to the nearest second.
  return seconds > kMaxSeconds ? static_cast<int64_t>(kMaxSeconds) : static_cast<int64_t>(seconds + 0.5L);
}

}  // namespace nsTolvar::progress_protocol
