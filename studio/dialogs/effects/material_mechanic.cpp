/*
 * Checks an object's own material and each subset material that has its own, and records each
 * problem found as a row that the dialog lists with a proposed fix. The constructor runs every
 * check right away. Each check reads the fill, lighting, specular and picture settings through the
 * object's getters and calls Add for each problem. Add takes the row's starting tick from the
 * issue table. The user then changes the ticks through SetTicked and SetAllTicked, and Fix writes
 * the corrections for the ticked rows back into the same object.
 */
#include "studio/dialogs/effects/material_mechanic.h"

#include <unistd.h>

#include <cerrno>

#include "platform/core/file_checks.h"
#include "scene_model/object_record.h"
#include "scene_model/record_stream.h"
#include "scene_model/value_names_records.h"
#include "studio/dialogs/effects/check_summary.h"
#include "studio/document/properties/material_subsets.h"

using namespace studio::document;

namespace studio::dialogs {

using namespace scene_model;

namespace {

// Issue table: the type, the problem text, the fix text and whether the row starts ticked. The
// glass and not-tiled rows start unticked, so by default they are reported but not changed.
constexpr MaterialIssueText kIssues[] = {
    {MaterialIssue::PictureMissing, u"Picture file not found", u"Remove Picture", true},
    {MaterialIssue::PictureUnreadable, u"Picture file read permission", u"Remove Picture", true},
    {MaterialIssue::PictureRecolouredBlack, u"Picture recolored to black", u"Set color to white", true},
    {MaterialIssue::PictureNotTiled, u"Picture does not tile area", u"Wrap picture", false},
    {MaterialIssue::TransparentGlass, u"Material is transparent, (may be glass)", u"Set alphas to opaque", false},
    {MaterialIssue::Transparent, u"Material is transparent", u"Set alphas to opaque", true},
    {MaterialIssue::SpecularBlack, u"Specular Lighting set but black", u"Set Specular color to white", true},
};

// The top byte is the alpha that Check reads with `>> 24`; OR-ing this value in sets only the
// alpha and keeps the colour.
constexpr uint32_t kOpaque = 0xFF000000u;
constexpr uint32_t kWhite = 0xFFFFFFFFu;

}  // namespace

// Linear search by the issue's numeric value; a value that is in no row gives null.
const MaterialIssueText* FindMaterialIssue(uint32_t type) {
  for (const MaterialIssueText& row : kIssues) {
    if (static_cast<uint32_t>(row.issue) == type) return &row;
  }
  return nullptr;
}

MaterialMechanicChecks::MaterialMechanicChecks(CdxDataObject& object, std::u16string galleryFolder)
    : object_(object), galleryFolder_(std::move(galleryFolder)) {
  // The base material is checked first, so a failure there becomes the result even if a later
  // subset also fails.
  checkResult_ = Check(kOwnMaterialKey, u"Base");
  const std::vector<std::u16string> names = SubsetNames(object_);
  for (uint16_t key = 0; key < names.size(); ++key) {
    if (!object_.FindMaterial(key)) continue;  // the base row covers it
    // A later failure replaces the result only while it is still a success, so the first failure
    // is the one kept. A failure stops the checks of that material but not of the ones after it.
    const HRESULT hr = Check(key, names[key]);
    if (FAILED(hr) && SUCCEEDED(checkResult_)) checkResult_ = hr;
  }
}

HRESULT MaterialMechanicChecks::Check(uint16_t key, const std::u16string& name) {
  uint32_t colour = 0, colour2 = 0, specular = 0;
  uint8_t fill = 0, lit = 0;
  float power = 0;
  HRESULT hr = object_.GetMaterialFill(key, &colour, &colour2, &fill, nullptr);
  if (SUCCEEDED(hr)) hr = object_.GetMaterialLighting(key, &lit, &power);
  if (SUCCEEDED(hr)) hr = object_.GetMaterialSpecularColor(key, &specular);
  if (FAILED(hr)) return hr;

  // A material counts as transparent when the main colour's alpha is 0 and either the fill is 0 or
  // the second colour's alpha is also 0. For example, colour 0x00FF0000 with fill 1 and colour2
  // 0x80FFFFFF is not reported.
  if ((colour >> 24) == 0 && (fill == 0 || (colour2 >> 24) == 0)) {
    Add(key, name, lit && power != 0 ? MaterialIssue::TransparentGlass : MaterialIssue::Transparent);
  }
  // Only lighting mode 1 with a power other than 0 and 1 counts, and only the RGB bytes of the
  // specular colour are tested; alpha is ignored.
  if (lit == 1 && power != 0 && power != 1.0f && (specular & 0xFFFFFF) == 0) {
    Add(key, name, MaterialIssue::SpecularBlack);
  }

  uint16_t kind = 0;
  std::u16string text;
  hr = object_.GetMaterialPicture(key, &kind, nullptr, &text);
  if (FAILED(hr)) return hr;
  // A material without a picture ends here, so none of the picture checks below run for it.
  if (kind == 0) return S_OK;

  if (kind == KindBit(SourceKind::File)) {
    std::u16string path = text;
    GalleryPathFromPlaceholder(path, galleryFolder_);
    if (!platform::Exists(StoredPathToDisk(path))) {
      // errno is read right after the failed existence check; EACCES marks the file as unreadable,
      // and any other value marks it as missing.
      Add(key, name, errno == EACCES ? MaterialIssue::PictureUnreadable : MaterialIssue::PictureMissing);
    }
  }
  // A black RGB main colour with fill 0 is reported here only because a picture is present.
  if ((colour & 0xFFFFFF) == 0 && fill == 0) Add(key, name, MaterialIssue::PictureRecolouredBlack);

  // Built-in shapes lay one picture over their whole surface; only a mesh
  // from a file can leave parts of its area without the picture.
  const SourceKind meshKind = object_.mesh.GetSourceKind();
  if (meshKind == SourceKind::File || meshKind == SourceKind::Embedded) {
    float scaleX = 0, scaleY = 0;
    uint8_t centre = 0, tileX = 0, tileY = 0;
    hr = object_.GetMaterialPictureScaling(key, nullptr, &scaleX, &scaleY, &centre);
    if (SUCCEEDED(hr)) hr = object_.GetMaterialPictureTiling(key, &tileX, &tileY);
    if (FAILED(hr)) return hr;
    // Scale exactly 1 on both axes, no centring and no tiling on either axis is taken as a picture
    // that does not cover the mesh.
    if (scaleX == 1.0f && scaleY == 1.0f && centre == 0 && tileX == 0 && tileY == 0) {
      Add(key, name, MaterialIssue::PictureNotTiled);
    }
  }
  return S_OK;
}

void MaterialMechanicChecks::Add(uint16_t key, const std::u16string& name, MaterialIssue issue) {
  const MaterialIssueText* text = FindMaterialIssue(static_cast<uint32_t>(issue));
  // An issue without a table row is dropped silently.
  if (!text) return;
  rows_.push_back({name, key, issue, text->ticked});
}

void MaterialMechanicChecks::SetTicked(size_t row, bool ticked) {
  if (row < rows_.size()) rows_[row].ticked = ticked;
}

void MaterialMechanicChecks::SetAllTicked(bool ticked) {
  for (MaterialIssueRow& row : rows_) row.ticked = ticked;
}

size_t MaterialMechanicChecks::TickedCount() const {
  size_t n = 0;
  for (const MaterialIssueRow& row : rows_) n += row.ticked ? 1 : 0;
  return n;
}

std::u16string MaterialMechanicChecks::Summary() const { return SelectionSummary(TickedCount(), rows_.size()); }

void MaterialMechanicChecks::Fix() {
  // Rows are walked from the end to the front; unticked rows are skipped.
  for (size_t i = rows_.size(); i-- > 0;) {
    const MaterialIssueRow& row = rows_[i];
    if (!row.ticked) continue;
    const uint16_t key = row.key;
    switch (row.issue) {
      case MaterialIssue::PictureMissing:
      case MaterialIssue::PictureUnreadable: {
        const std::u16string none;
        // An empty path with kind 0 removes the picture.
        object_.SetMaterialPicture(key, &none, 0);
        break;
      }
      case MaterialIssue::PictureRecolouredBlack: object_.SetMaterialColor(key, kWhite); break;
      case MaterialIssue::PictureNotTiled: object_.ResetMaterialPictureTiling(key); break;
      case MaterialIssue::TransparentGlass:
      case MaterialIssue::Transparent: {
        uint32_t colour = 0, colour2 = 0;
        uint8_t fill = 0;
        float angle = 0;
        // The fill is read again here; if the read fails, this row is left unchanged.
        if (FAILED(object_.GetMaterialFill(key, &colour, &colour2, &fill, &angle))) break;
        colour |= kOpaque;
        // The main colour always becomes opaque. The second colour is changed only when its alpha
        // is 0, so a partly transparent second colour keeps its alpha, and the fill and angle stay
        // as they were.
        if ((colour2 >> 24) == 0) colour2 |= kOpaque;
        object_.SetMaterialColors(key, fill, colour, colour2, angle);
        break;
      }
      case MaterialIssue::SpecularBlack: object_.SetMaterialSpecularColor(key, kWhite); break;
    }
  }
}

}  // namespace studio::dialogs
