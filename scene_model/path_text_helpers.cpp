/*
 * Maps paths between the gallery folder and its placeholder prefix, and decodes decimal character
 * references; each function edits its argument in place and reports whether it changed it.
 */
#include "scene_model/path_text_helpers.h"

#include <string_view>

#include "platform/core/text.h"

namespace scene_model {

bool ReplaceGalleryFolderPrefix(std::u16string& path, const std::u16string* galleryFolder) {
  if (!galleryFolder || !platform::AsciiStartsWithNoCase(path, *galleryFolder)) return false;
  path = std::u16string(kGalleryPlaceholder) + path.substr(galleryFolder->size());
  return true;
}

bool ExpandGalleryPlaceholder(std::u16string& path, const std::u16string* galleryFolder) {
  const std::u16string_view placeholder(kGalleryPlaceholder);
  // The view's substr clamps to the path's length, so a path shorter than the placeholder compares
  // unequal instead of throwing.
  if (!galleryFolder || std::u16string_view(path).substr(0, placeholder.size()) != placeholder) return false;
  path = *galleryFolder + path.substr(placeholder.size());
  return true;
}

namespace {
void ReplaceAll(std::u16string& text, const std::u16string& from, char16_t to) {
  size_t at = 0;
  while ((at = text.find(from, at)) != std::u16string::npos) {
    text.replace(at, from.size(), 1, to);
    ++at;
  }
}
}  // namespace

bool DecodeCharacterReferences(std::u16string& text) {
  // References are found in the unchanged text, so their positions stay valid while the copy
  // shrinks; ReplaceAll swaps every repeat of a reference in the copy at once.
  std::u16string copy = text;
  bool changed = false;
  size_t scan = 0;
  while (true) {
    const size_t amp = text.find(u"&#", scan);
    if (amp == std::u16string::npos) break;
    const size_t semi = text.find(u';', amp + 2);
    if (semi == std::u16string::npos) break;  // no reference can close any more
    const std::u16string reference = text.substr(amp, semi + 1 - amp);
    const long value = platform::ParseLong(std::u16string_view(text).substr(amp + 2, semi - amp - 2));
    // Example: "&#65;" parses to 65 and gives the unit 'A'; a value of 65536 has no low bits left,
    // so it is skipped.
    const char16_t unit = static_cast<char16_t>(static_cast<unsigned long>(value) & 0xFFFF);
    if (unit != 0) {
      ReplaceAll(copy, reference, unit);
      changed = true;
    }
    scan = semi + 1;
  }
  if (changed) text = std::move(copy);
  return changed;
}

}  // namespace scene_model
