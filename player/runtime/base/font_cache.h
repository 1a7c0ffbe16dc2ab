// One 2D font per distinct font description, shared by every object that asks
// for it; emptied at the next runtime build and at device destruction.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/gfx/text/font_draw.h"
#include "scene_model/font_record.h"

namespace player::runtime {

struct FontCacheEntry {
  platform::gfx::ComPtr<ID3DXFont> font;
  scene_model::CdxDataFont description;  // a default description for entries made by CreateFontEntry
  // What the font was made from, to make it again for another screen.
  float points = 1.0f;
  uint32_t weight = 400;
  bool italic = false;
  std::u16string face;
  float smallerSide = 0.0f;  // of the screen it was sized for
};

// Owns its entries, in creation order.
std::vector<std::unique_ptr<FontCacheEntry>>& FontCache();

// The entry whose description has bitwise equal style, weight and size and the
// same face (exact units); made when missing. E_POINTER without a device.
HRESULT GetOrCreateFont(const scene_model::CdxDataFont& description, FontCacheEntry** out, platform::gfx::Device* device);

// A new entry sized for the current screen (points on a 50-point-high screen);
// an empty face means the player's default face, "Arial" when that is empty.
// A size that gives no representable pixel height fails with E_INVALIDARG.
HRESULT CreateFontEntry(FontCacheEntry** out, platform::gfx::Device* device, float size, uint32_t weight, bool italic,
                        const char16_t* face);

// Makes every font sized for another screen again for the current one, in
// place (the entries stay where they are). True when one was made again; a
// font that cannot be made keeps its old size.
bool FitAllFontsToScreen(platform::gfx::Device* device);

void ReleaseAllFonts();
void OnResetDeviceAllFonts();
void OnLostDeviceAllFonts();

}  // namespace player::runtime
