// Small helpers that records and importers share: the gallery placeholder that
// keeps paths into the picture gallery independent of the install folder, and
// decimal character references in imported text.
#pragma once

#include <string>

namespace scene_model {

// "<GALLERY>\" at the start of a stored path stands for the gallery folder.
inline constexpr char16_t kGalleryPlaceholder[] = u"<GALLERY>\\";

// When `path` begins with the gallery folder (ignoring ASCII case), that prefix
// becomes the placeholder; true then. A null folder changes nothing.
bool ReplaceGalleryFolderPrefix(std::u16string& path, const std::u16string* galleryFolder);
// When `path` begins with the placeholder (case-sensitive), it becomes the
// gallery folder; true then. A null folder changes nothing.
bool ExpandGalleryPlaceholder(std::u16string& path, const std::u16string* galleryFolder);

// Replaces "&#" digits ";" references by the UTF-16 unit of the value's low 16
// bits; true when anything was replaced. References whose value (or its low 16
// bits) is 0 stay as they are, since a 0 unit would cut the text.
bool DecodeCharacterReferences(std::u16string& text);

}  // namespace scene_model
