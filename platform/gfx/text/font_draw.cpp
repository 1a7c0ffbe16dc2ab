// 2D text: layout from the glyph atlas, quads through the sprite.
#include "platform/gfx/text/font_draw.h"

#include <vector>

#include "platform/gfx/text/text_layout.h"

using platform::gfx::Device;
using platform::gfx::Font;
using platform::gfx::GlyphAtlas;
using platform::gfx::ComPtr;

// Out is nulled before any other check, so every failure leaves it null. The atlas is made first;
// the font then shares the device and the atlas.
HRESULT D3DXCreateFontIndirectW(Device* device, const platform::LogFont& font, Font** out) {
  if (!out) return D3DERR_INVALIDCALL;
  *out = nullptr;
  if (!device) return D3DERR_INVALIDCALL;
  ComPtr<GlyphAtlas> atlas;
  const HRESULT hr = GlyphAtlas::Create(font, atlas.ReleaseAndGetAddressOf());
  if (FAILED(hr)) return hr;
  return HrGuard([&] {
    auto f = ComPtr<Font>::Attach(new Font());
    f->device_ = ComPtr<Device>::Share(device);
    f->atlas_ = atlas;
    f->description_ = font;
    *out = f.Detach();
  });
}

// mipLevels is ignored, and the byte-sized fields keep only the low byte of their arguments.
HRESULT D3DXCreateFontW(Device* device, int32_t height, UINT width, UINT weight, UINT /*mipLevels*/, bool italic,
                        DWORD charSet, DWORD outputPrecision, DWORD quality, DWORD pitchAndFamily,
                        std::u16string_view face, Font** out) {
  platform::LogFont font;
  font.lfHeight = height;
  font.lfWidth = int32_t(width);
  font.lfWeight = int32_t(weight);
  font.lfItalic = italic ? 1 : 0;
  font.lfCharSet = uint8_t(charSet);
  font.lfOutPrecision = uint8_t(outputPrecision);
  font.lfQuality = uint8_t(quality);
  font.lfPitchAndFamily = uint8_t(pitchAndFamily);
  // A face name the LogFont cannot hold fails the whole call.
  if (!font.SetFaceName(face)) return D3DERR_INVALIDCALL;
  return D3DXCreateFontIndirectW(device, font, out);
}

namespace platform::gfx {

// Returns null for an empty atlas. When the atlas revision matches the last upload, the texture is
// reused as it is.
BaseTexture* Font::AtlasTexture() {
  const int w = atlas_->Width(), h = atlas_->Height();
  if (w <= 0 || h <= 0) return nullptr;
  if (texture_ && textureRevision_ == atlas_->Revision()) return texture_.Get();
  // A new texture is made only when there is none yet or the atlas has grown; otherwise the same
  // texture is rewritten.
  if (!texture_ || texture_->Width() != UINT(w) || texture_->Height() != UINT(h)) {
    // Not from the video-memory budget's default pool: the atlas must stay drawable.
    if (FAILED(device_->CreateTexture(UINT(w), UINT(h), 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_SYSTEMMEM,
                                      texture_.ReleaseAndGetAddressOf()))) {
      return nullptr;
    }
  }
  const std::vector<uint8_t>& coverage = atlas_->Pixels();
  uint8_t* texels = texture_->Bits(0, 0);
  // Every texel is rewritten as white with alpha taken from coverage: coverage 128 gives the bytes
  // FF FF FF 80 (B, G, R, A).
  for (size_t i = 0; i < size_t(w) * size_t(h); ++i) {
    texels[4 * i + 0] = texels[4 * i + 1] = texels[4 * i + 2] = 0xFF;
    texels[4 * i + 3] = coverage[i];
  }
  // Storing the revision after the copy lets the next call skip it until the atlas changes again.
  texture_->MarkChanged();
  textureRevision_ = atlas_->Revision();
  return texture_.Get();
}

int Font::DrawTextW(Sprite* sprite, const char16_t* text, int count, RECT* rect, DWORD format, D3DCOLOR colour) {
  if (!text || !rect) return 0;
  const std::u16string_view view = count < 0 ? std::u16string_view(text) : std::u16string_view(text, size_t(count));
  std::vector<SpriteQuad> quads;
  int height = 0;
  try {
    // With DT_CALCRECT no quad list is passed, so the layout only measures and updates rect.
    height = LayoutText(*atlas_, view, rect, format, colour, (format & DT_CALCRECT) ? nullptr : &quads);
  } catch (...) {
    return 0;
  }
  // Measuring, or text with no visible glyphs such as all spaces, returns the height without
  // touching the texture.
  if ((format & DT_CALCRECT) || quads.empty()) return height;
  BaseTexture* texture = AtlasTexture();
  if (!texture) return 0;
  ComPtr<Sprite> own;
  if (!sprite) {
    if (FAILED(D3DXCreateSprite(device_.Get(), own.ReleaseAndGetAddressOf()))) return 0;
    sprite = own.Get();
    sprite->Begin(D3DXSPRITE_ALPHABLEND);
  }
  // The layout has already cut the quads to the rectangle (unless DT_NOCLIP).
  const HRESULT hr = sprite->DrawQuads(texture, quads.data(), quads.size(), nullptr);
  // Only a sprite made here is ended; a caller's sprite is left in its Begin state.
  if (own) own->End();
  return SUCCEEDED(hr) ? height : 0;
}

}  // namespace platform::gfx
