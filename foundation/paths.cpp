/*
 * Normalizes folder paths and web addresses as plain text, without touching the file system. Both
 * NormalizePath overloads run CanonicalFolder, which adds a trailing separator, removes "<s>.<s>"
 * segments, then repeatedly removes a "<s>name<s>..<s>" span. A result that does not fit the given
 * size is reported as failure. NormalizeUrl rewrites backslashes only before the query and puts a
 * scheme in front when none is there.
 */
#include "foundation/paths.h"

#include "platform/core/text.h"

namespace nsTolvar {
namespace {

// Replaces every occurrence of `from` (left to right, non-overlapping) by `to`.
bool ReplaceAll(std::u16string& text, std::u16string_view from, std::u16string_view to) {
  bool changed = false;
  size_t pos = 0;
  // pos moves past the inserted text, so a `to` that contains `from` is never matched again and
  // the loop ends.
  while ((pos = text.find(from, pos)) != std::u16string::npos) {
    text.replace(pos, from.size(), to);
    pos += to.size();
    changed = true;
  }
  return changed;
}

// The canonical folder form; `changed` tells whether anything was rewritten.
std::u16string CanonicalFolder(std::u16string_view input, char16_t sep, bool& changed) {
  std::u16string path(input);
  changed = false;
  if (path.empty() || path.back() != sep) {
    path.push_back(sep);
    changed = true;
  }
  const std::u16string single(1, sep);
  const std::u16string dot = single + u"." + single;
  // With '/' as separator, "a/./b/" becomes "a/b/".
  changed |= ReplaceAll(path, dot, single);
  const std::u16string dotdot = single + u".." + single;
  for (;;) {
    const size_t at = path.find(dotdot);
    // A "<s>..<s>" at the very start has no name before it to remove, so it is left as it stands.
    if (at == std::u16string::npos || at == 0) break;
    // The separator before the name is found by searching back from just before "..": in
    // "/x/y/../", "..' is found at 4, the search gives 2, and the pattern "/y/../" becomes "/",
    // leaving "/x/".
    const size_t start = path.rfind(sep, at - 1);
    if (start == std::u16string::npos) break;  // follows the first name, as in "C:\..\"
    const std::u16string pattern = path.substr(start, at + dotdot.size() - start);
    ReplaceAll(path, pattern, single);
    changed = true;
  }
  return path;
}

}  // namespace

bool NormalizePath(uint32_t size, char16_t* buffer, char16_t separator) {
  if (!buffer) return false;
  try {
    bool changed = false;
    const std::u16string result =
        CanonicalFolder(std::u16string_view(buffer, platform::Utf16Length(buffer)), separator, changed);
    // `size` counts the terminator, so a result of `size` units or more leaves no room, and the
    // buffer is left as it was.
    if (result.size() >= size) return false;
    // An unchanged path is already in the buffer, so only a rewrite is copied back.
    if (changed) {
      result.copy(buffer, result.size());
      buffer[result.size()] = 0;
    }
    return true;
  } catch (const std::bad_alloc&) {
    return false;
  }
}

bool NormalizePath(std::u16string& path, uint32_t size, char16_t separator) {
  bool changed = false;
  std::u16string result = CanonicalFolder(path, separator, changed);
  // On failure the string keeps its input.
  if (result.size() >= size) return false;
  path = std::move(result);
  return true;
}

std::u16string NormalizeUrl(std::u16string_view url) {
  std::u16string out(url);
  const size_t query = out.find(u'?');
  const size_t end = query == std::u16string::npos ? out.size() : query;
  // Only the part before '?' is rewritten, so backslashes inside query values survive.
  for (size_t i = 0; i < end; ++i) {
    if (out[i] == u'\\') out[i] = u'/';
  }
  if (!platform::AsciiStartsWithNoCase(out, u"https://") && !platform::AsciiStartsWithNoCase(out, u"http://")) {
    out.insert(0, u"http://");
  }
  return out;
}

}  // namespace nsTolvar
