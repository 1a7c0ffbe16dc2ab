#include "player/runtime/meshes/text_meshes.h"

#include <algorithm>

#include "platform/core/logfont.h"
#include "platform/gfx/text/text3d.h"
#include "player/runtime/base/player_state.h"
#include "player/runtime/meshes/mesh_assembly.h"
#include "player/runtime/meshes/mesh_builder.h"

namespace player::runtime {

using namespace scene_model;

namespace {

// Faces of the glyph codes, by the code's second byte.
constexpr const char16_t* kGlyphFaces[] = {u"Webdings", u"Wingdings", u"Wingdings 2", u"Wingdings 3", u"Symbol"};
constexpr uint32_t kLastGlyphCode = kShapeFirstGlyph + 0x4FF;
constexpr int kFinestTessellation = 13;  // "Maximum Quality"

}  // namespace

int TextTessellation(int quality, int32_t tessellationLevel) {
  if (tessellationLevel == 10) return kFinestTessellation;
  const int64_t q = int64_t{std::clamp(quality, 0, 10)} + 3 * int64_t{tessellationLevel};
  return static_cast<int>(std::clamp<int64_t>(q, 1, kFinestTessellation));
}

float TextDeviation(int tessellation) { return 0.5f / float(5 * tessellation * tessellation + 1); }

HRESULT PrepareGlyphRecord(CdxDataMesh& record) {
  const uint32_t code = record.SourceNumber();
  if (code < kShapeFirstGlyph || code > kLastGlyphCode) return E_FAIL;
  const std::u16string face = kGlyphFaces[(code >> 8) & 0xFF];
  HRESULT hr = record.font.Set(&face, 0, record.font.IsItalic(), record.font.Size());
  if (FAILED(hr)) return hr;
  const std::u16string text(1, static_cast<char16_t>(0xF000 + (code & 0xFF)));
  return record.SetText(&text);
}

HRESULT BuildTextMesh(const CdxDataMesh& record, BuiltMesh** out, platform::gfx::Device* device, uint32_t objectFlags) {
  return GenerateBuiltMesh(out, device, [&](BuiltMesh* entry) -> HRESULT {
    platform::LogFont font;
    // Ten points at the screen's resolution; outlines are read unscaled, so
    // only the face, weight and slant shape the letters.
    font.lfHeight = -platform::MulDiv(10, platform::kDefaultPixelsPerInch, 72);
    font.lfWeight = static_cast<int32_t>(record.font.Weight());
    font.lfItalic = record.font.IsItalic() ? 1 : 0;
    font.SetFaceName(record.font.FaceName().empty() ? std::u16string_view(kDefaultTextFace)
                                                    : std::u16string_view(record.font.FaceName()));
    const float deviation = TextDeviation(TextTessellation(Player().QualityResolution, record.tessellationLevel));
    platform::gfx::ComPtr<ID3DXMesh> text;
    HRESULT hr = D3DXCreateTextW(device, font, record.displayText.c_str(), deviation, 0.5f,
                                 text.ReleaseAndGetAddressOf());
    if (FAILED(hr)) return hr;
    if (FAILED(hr = FinishMesh(device, text, entry, 0, kTextureFacing, 0))) return hr;
    D3DXVECTOR3 lo, hi;
    if (FAILED(hr = GetMeshBounds(*entry, &lo, &hi))) return hr;
    const D3DXVECTOR3 centre = (lo + hi) * 0.5f, size = hi - lo;
    if (record.SourceNumber() == kShapeText3D) {
      const float s = record.font.Size() * 0.1f;
      const bool fills = (objectFlags & kObjectFlagTextFillsArea) != 0;
      hr = TransformMeshVertices(entry, -centre.x, fills ? -centre.y : -0.25f, -centre.z, 1, s, s, 0.1f, 0, 0);
      SetMeshExtent(entry, size.x * s, fills ? size.y * s : s, size.z * 0.1f);
    } else {
      hr = TransformMeshVertices(entry, -centre.x, -0.25f, -centre.z, 1, 1, 1, 0.25f, 0, 0);
      SetMeshExtent(entry, size.x, size.y, size.z * 0.25f);
    }
    entry->extentIsUnit = 0;
    return hr;
  });
}

}  // namespace player::runtime
