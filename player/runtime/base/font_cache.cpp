#include "player/runtime/base/font_cache.h"

#include <bit>
#include <cmath>

#include "player/runtime/base/player_state.h"
#include "player/runtime/base/screen_geometry.h"

namespace player::runtime {

using namespace scene_model;

namespace {

// Far beyond any screen; keeps the float-to-int conversion defined.
constexpr float kMaxPixelHeight = 100000.0f;

}  // namespace

std::vector<std::unique_ptr<FontCacheEntry>>& FontCache() {
  static std::vector<std::unique_ptr<FontCacheEntry>> cache;
  return cache;
}

HRESULT GetOrCreateFont(const CdxDataFont& description, FontCacheEntry** out, platform::gfx::Device* device) {
  if (!out) return E_POINTER;
  *out = nullptr;
  if (!device) return E_POINTER;
  return HrGuard([&]() -> HRESULT {
    for (const auto& entry : FontCache()) {
      const CdxDataFont& d = entry->description;
      if (d.Style() == description.Style() && d.Weight() == description.Weight() &&
          std::bit_cast<uint32_t>(d.Size()) == std::bit_cast<uint32_t>(description.Size()) &&
          d.FaceName() == description.FaceName()) {
        *out = entry.get();
        return S_OK;
      }
    }
    const HRESULT hr = CreateFontEntry(out, device, description.Size(), description.Weight(),
                                       (description.Style() & CdxDataFont::kItalicBit) != 0,
                                       description.FaceName().c_str());
    if (SUCCEEDED(hr) && *out) (*out)->description = description;
    return hr;
  }, E_UNEXPECTED);
}

HRESULT CreateFontEntry(FontCacheEntry** out, platform::gfx::Device* device, float size, uint32_t weight, bool italic,
                        const char16_t* face) {
  if (!out) return E_POINTER;
  *out = nullptr;
  return HrGuard([&]() -> HRESULT {
    std::u16string faceName = face ? std::u16string(face) : std::u16string();
    if (faceName.empty()) faceName = Player().defaultFontFace;
    if (faceName.empty()) faceName = kDefaultTextFace;
    const float pixels = ScaleFontPointsToPixels(size, Screen().smallerSide);
    if (!(std::fabs(pixels) < kMaxPixelHeight)) return E_INVALIDARG;
    auto entry = std::make_unique<FontCacheEntry>();
    const HRESULT hr = D3DXCreateFontW(device, static_cast<int32_t>(pixels), 0, weight, 1, italic, 1, 0, 0, 0,
                                       faceName, entry->font.ReleaseAndGetAddressOf());
    if (FAILED(hr)) return hr;
    entry->points = size;
    entry->weight = weight;
    entry->italic = italic;
    entry->face = std::move(faceName);
    entry->smallerSide = Screen().smallerSide;
    FontCache().push_back(std::move(entry));
    *out = FontCache().back().get();
    return S_OK;
  }, E_UNEXPECTED);
}

bool FitAllFontsToScreen(platform::gfx::Device* device) {
  bool remade = false;
  const float side = Screen().smallerSide;
  HrGuard([&]() -> HRESULT {
    for (const auto& entry : FontCache()) {
      if (!device || entry->smallerSide == side) continue;
      const float pixels = ScaleFontPointsToPixels(entry->points, side);
      if (!(std::fabs(pixels) < kMaxPixelHeight)) continue;
      platform::gfx::ComPtr<ID3DXFont> font;
      if (FAILED(D3DXCreateFontW(device, static_cast<int32_t>(pixels), 0, entry->weight, 1, entry->italic, 1, 0, 0, 0,
                                 entry->face, font.ReleaseAndGetAddressOf()))) {
        continue;
      }
      entry->font = std::move(font);
      entry->smallerSide = side;
      remade = true;
    }
    return S_OK;
  }, E_UNEXPECTED);
  return remade;
}

void ReleaseAllFonts() { FontCache().clear(); }

void OnResetDeviceAllFonts() {
  for (const auto& entry : FontCache()) {
    if (entry->font) entry->font->OnResetDevice();
  }
}

void OnLostDeviceAllFonts() {
  for (const auto& entry : FontCache()) {
    if (entry->font) entry->font->OnLostDevice();
  }
}

}  // namespace player::runtime
