/*
 * Turns records into display text: a picture or text source kind becomes a name, an object's
 * material picture is read and then described, a mesh's source number becomes a shape name, and
 * stored paths swap a leading gallery folder for its placeholder and back. MaterialPictureToText
 * reads the raw source text into `out` first and hands it to SourceToText, which keeps it for
 * path-like kinds and replaces it for the others.
 */
#include "scene_model/value_names_records.h"

#include <string>
#include <string_view>

#include "platform/core/text.h"
#include "scene_model/data_file.h"
#include "scene_model/mesh_record.h"
#include "scene_model/object_record.h"
#include "scene_model/path_text_helpers.h"
#include "scene_model/studio_texts.h"
#include "scene_model/text_record.h"
#include "scene_model/value_names.h"

namespace scene_model {

namespace {

// Shape codes carry degrees as an offset from the range start: 0x23C gives 0x3C = 60, "Disc
// Segment 60°"; both ranges end at an offset of 0x168 = 360.
constexpr uint32_t kDiscSegmentFirst = 0x200;
constexpr uint32_t kDiscSegmentLast = 0x368;  // 360 degrees
constexpr uint32_t kSliceFirst = 0x400;
constexpr uint32_t kSliceLast = 0x568;

// "Disc Segment 60°" and the like.
std::u16string DegreesName(std::u16string_view family, uint32_t degrees) {
  return std::u16string(family) + u" " + platform::ToU16(std::to_string(degrees)) + u"\u00B0";
}

void Truncate(std::u16string& text) {
  if (text.size() > kMaxSourceTextLength) text.resize(kMaxSourceTextLength);
}

}  // namespace

HRESULT SourceToText(uint16_t kind, std::u16string& text, const CdxDataFile* document, uint8_t albumId) {
  return HrGuard([&] {
    switch (static_cast<SourceKind>(kind)) {
      case SourceKind::Embedded: text = g_strEmbedded; break;
      case SourceKind::File:
      case SourceKind::Url:
      case SourceKind::Folder: break;  // the path, address or folder describes itself
      case SourceKind::Album: {
        std::u16string name;
        if (document) {
          const auto& albums = document->TextureAlbumMap();
          if (const auto it = albums.find(albumId); it != albums.end() && it->second) name = it->second->Name();
        }
        text = g_strAlbumPrefix + name;
        break;
      }
      default: text = g_strNone; break;
    }
    // A file, address or folder with an empty path, or an empty album prefix and name, still shows
    // "None".
    if (text.empty()) text = g_strNone;
    return S_OK;
  });
}

HRESULT MaterialPictureToText(const CdxDataObject* object, uint16_t key, const CdxDataFile* document,
                              std::u16string& out) {
  if (!object || !document) return E_POINTER;
  return HrGuard(
      [&] {
        uint16_t kind = 0;
        uint8_t albumId = kNoAlbumId;
        out.clear();
        ThrowIfFailed(object->GetMaterialPicture(key, &kind, &albumId, &out));
        // Cut to the displayed length before describing, so an over-long path never reaches the
        // text.
        Truncate(out);
        return SourceToText(kind, out, document, albumId);
      },
      E_UNEXPECTED);
}

bool DescribeObjectShape(const CdxDataMesh& mesh, std::u16string& out) {
  // A mesh with a source GUID is "Custom" whatever its kind or number, so this test comes first.
  if (!mesh.SourceGuid().IsNil()) {
    out = u"Custom";
    return false;
  }
  switch (mesh.GetSourceKind()) {
    case SourceKind::Embedded: out = u"Embedded Data"; return true;
    case SourceKind::File: out = u"Imported File"; return true;
    default: break;
  }
  const uint32_t code = mesh.SourceNumber();
  // This runs before the degree ranges, so any code above kShapeText3D is a text symbol even if it
  // falls inside them.
  if (code > kShapeText3D) {
    out = u"Text Symbol";
    return true;
  }
  if (code >= kDiscSegmentFirst && code <= kDiscSegmentLast) {
    out = DegreesName(u"Disc Segment", code - kDiscSegmentFirst);
    return true;
  }
  if (code >= kSliceFirst && code <= kSliceLast) {
    out = DegreesName(u"Slice", code - kSliceFirst);
    return true;
  }
  // Only single-word rows (word 2 of 0) can match, and the first one wins.
  for (const ValueNameEntry* row = value_names::kShapes; row->name; ++row) {
    if (row->word1 != code || row->word2 != 0) continue;
    out = row->name;
    if (mesh.HasCustomScale()) out += u" (Custom)";
    return true;
  }
  // No row names the code, so the caller gets false.
  out = u"Custom";
  return false;
}

namespace {
template <typename Replace>
bool ReplaceInCopy(std::u16string& path, const std::u16string& galleryFolder, Replace&& replace) {
  if (galleryFolder.empty()) return false;  // a prefix of nothing would match every path
  std::u16string copy = path;
  // The replacer works on a copy, so a failed or partial replacement leaves `path` as it was.
  replace(copy, &galleryFolder);
  // An unchanged copy means the prefix was not there; false tells the caller nothing was stored.
  if (copy == path) return false;
  path = std::move(copy);
  return true;
}
}  // namespace

bool GalleryPathToPlaceholder(std::u16string& path, const std::u16string& galleryFolder) {
  return ReplaceInCopy(path, galleryFolder, ReplaceGalleryFolderPrefix);
}

bool GalleryPathFromPlaceholder(std::u16string& path, const std::u16string& galleryFolder) {
  return ReplaceInCopy(path, galleryFolder, ExpandGalleryPlaceholder);
}

}  // namespace scene_model
