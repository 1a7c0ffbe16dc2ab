// The 2D font: text laid out like DrawText and drawn from a glyph atlas
// through a sprite, in back-buffer pixels.
#pragma once

#include <string_view>

#include "platform/core/logfont.h"
#include "platform/gfx/device/device.h"
#include "platform/gfx/device/sprite.h"
#include "platform/gfx/text/glyph_atlas.h"

namespace platform::gfx {
class Font;
}  // namespace platform::gfx

// Global, like the other creation functions of the layer.
HRESULT D3DXCreateFontIndirectW(platform::gfx::Device* device, const platform::LogFont& font, platform::gfx::Font** out);
// The arguments as the renderer passes them; `face` of at most 31 units.
HRESULT D3DXCreateFontW(platform::gfx::Device* device, int32_t height, UINT width, UINT weight, UINT mipLevels, bool italic,
                        DWORD charSet, DWORD outputPrecision, DWORD quality, DWORD pitchAndFamily,
                        std::u16string_view face, platform::gfx::Font** out);

namespace platform::gfx {

class Font : public RefCounted {
 public:
  // Draws (or with DT_CALCRECT measures) `count` units of `text` (-1: up to
  // its terminator) in `rect`; returns the text's height, 0 on failure. With
  // a null sprite the font uses one of its own for this call.
  int DrawTextW(Sprite* sprite, const char16_t* text, int count, RECT* rect, DWORD format, D3DCOLOR colour);
  HRESULT OnLostDevice() { return S_OK; }
  HRESULT OnResetDevice() { return S_OK; }
  const platform::LogFont& Description() const { return description_; }

 private:
  friend HRESULT(::D3DXCreateFontIndirectW)(platform::gfx::Device* device, const platform::LogFont& font, platform::gfx::Font** out);
  Font() = default;
  // The atlas as an A8R8G8B8 texture (white, alpha = coverage), refreshed when it changed.
  BaseTexture* AtlasTexture();

  ComPtr<Device> device_;
  ComPtr<GlyphAtlas> atlas_;
  ComPtr<Texture> texture_;
  uint64_t textureRevision_ = 0;
  platform::LogFont description_;
};

}  // namespace platform::gfx

using ID3DXFont = platform::gfx::Font;
