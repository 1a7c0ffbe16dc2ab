// The value-name texts that need records: where a picture or a text comes from,
// what shape an object has, and the gallery placeholder in stored paths.
#pragma once

#include <cstdint>
#include <string>

#include "platform/core/hresult.h"

namespace scene_model {

class CdxDataFile;
class CdxDataMesh;
class CdxDataObject;
class CdxDataText;

// Longest source text shown (the studio's URL buffer).
inline constexpr size_t kMaxSourceTextLength = 2083;

// Describes a source of `kind`: "Embedded" (1), the text already in `text` for
// paths, addresses and folders (2, 4, 32), the album prefix and the name of the
// document's picture album `albumId` (16), else "None"; an empty result is
// "None". S_OK.
HRESULT SourceToText(uint16_t kind, std::u16string& text, const CdxDataFile* document, uint8_t albumId);
// The picture source of an object's subset (kOwnMaterialKey: its own
// material); "None" for a subset without a material of its own. E_POINTER for
// null records, E_UNEXPECTED for any other failure.
HRESULT MaterialPictureToText(const CdxDataObject* object, uint16_t key, const CdxDataFile* document,
                              std::u16string& out);

// The name of a mesh's shape: "Imported File", "Embedded Data", "Text Symbol",
// a disc segment or slice with its degrees, or the shape's name (" (Custom)"
// added when its proportions were changed). False, with "Custom", for a shape
// that has no name.
bool DescribeObjectShape(const CdxDataMesh& mesh, std::u16string& out);

// Replace a leading gallery folder by the placeholder, or the placeholder by
// the gallery folder; `path` changes only when the result differs, which is
// what they return. An empty gallery folder (not yet known) changes nothing.
bool GalleryPathToPlaceholder(std::u16string& path, const std::u16string& galleryFolder);
bool GalleryPathFromPlaceholder(std::u16string& path, const std::u16string& galleryFolder);

}  // namespace scene_model
