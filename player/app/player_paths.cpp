/*
 * Splits paths at either separator and, for playlists, finds one folder's place relative to
 * another by a case-blind comparison of their leading folders.
 */
#include "player/app/player_paths.h"

#include <unistd.h>

#include "platform/core/text.h"

namespace player::app {

namespace {

bool IsSeparator(char16_t c) { return c == u'\\' || c == u'/'; }

size_t LastSeparator(std::u16string_view path) { return path.find_last_of(u"\\/"); }

// Case and separator blind equality of two units.
bool SameUnit(char16_t a, char16_t b) {
  if (IsSeparator(a) && IsSeparator(b)) return true;
  return platform::AsciiToLower(a) == platform::AsciiToLower(b);
}

}  // namespace

std::u16string FolderOfPath(std::u16string_view path) {
  const size_t last = LastSeparator(path);
  // The folder keeps its trailing separator: "a/b.x" gives "a/".
  return last == std::u16string_view::npos ? std::u16string() : std::u16string(path.substr(0, last + 1));
}

std::u16string FileNameOfPath(std::u16string_view path) {
  const size_t last = LastSeparator(path);
  return std::u16string(last == std::u16string_view::npos ? path : path.substr(last + 1));
}

std::optional<std::u16string> RelativeFolderPath(std::u16string_view from, std::u16string_view to) {
  const size_t fromLast = LastSeparator(from);
  const std::u16string_view fromFolder = fromLast == std::u16string_view::npos ? from : from.substr(0, fromLast + 1);
  const size_t toLast = LastSeparator(to);
  if (toLast == std::u16string_view::npos) return std::nullopt;
  const std::u16string_view toFolder = to.substr(0, toLast + 1);
  const size_t n = std::min(fromFolder.size(), toFolder.size());
  if (n == 0) return std::nullopt;

  // The longest common beginning that ends with a separator.
  size_t common = 0;
  // common moves past each separator matched so far, so a mismatch inside a folder name falls back
  // to the last whole folder.
  for (size_t i = 0; i < n && SameUnit(fromFolder[i], toFolder[i]); ++i) {
    if (IsSeparator(fromFolder[i])) common = i + 1;
  }
  if (common == 0) return std::nullopt;

  std::u16string result;
  // Example: from folder "/a/b/" and to folder "/a/d/" share "/a/" (common 3); the one separator
  // left in "b/" gives "../", then "d/" is added: "../d/". When all of from's folder is shared,
  // "./" starts the result.
  if (common == fromFolder.size()) {
    result = u"./";
  } else {
    for (size_t i = common; i < fromFolder.size(); ++i) {
      if (IsSeparator(fromFolder[i])) result += u"../";
    }
  }
  // Backslashes in to's remaining part become '/'.
  for (size_t i = common; i < toFolder.size(); ++i) result += IsSeparator(toFolder[i]) ? u'/' : toFolder[i];
  return result;
}

}  // namespace player::app
