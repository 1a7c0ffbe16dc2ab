// The sprite: textured rectangles in back-buffer pixels (origin top-left, one
// texel per pixel at scale 1), batched between Begin and End. 2D text draws
// its glyphs through it.
#pragma once

#include <vector>

#include "platform/gfx/device/device.h"

inline constexpr DWORD D3DXSPRITE_DONOTSAVESTATE = 0x1;
inline constexpr DWORD D3DXSPRITE_ALPHABLEND = 0x10;
inline constexpr DWORD D3DXSPRITE_SORT_TEXTURE = 0x20;
inline constexpr DWORD D3DXSPRITE_DONOTMODIFY_RENDERSTATE = 0x40;
inline constexpr DWORD D3DXSPRITE_DONOTADDREFTEXTURE = 0x100;

namespace platform::gfx {
class Sprite;
class ScreenLine;
}  // namespace platform::gfx

// Global, like the other creation functions of the layer.
HRESULT D3DXCreateSprite(platform::gfx::Device* device, platform::gfx::Sprite** out);
HRESULT D3DXCreateLine(platform::gfx::Device* device, platform::gfx::ScreenLine** out);

namespace platform::gfx {

// A rectangle of a texture placed on the back buffer: destination in pixels,
// source in texels, both left/top inclusive and right/bottom exclusive.
struct SpriteQuad {
  float dstLeft, dstTop, dstRight, dstBottom;
  float srcLeft, srcTop, srcRight, srcBottom;
  D3DCOLOR colour;
};

class Sprite : public RefCounted {
 public:
  HRESULT Begin(DWORD flags);
  // Draws `source` of the texture (the whole texture when null) with its
  // `center` point at `position` (both optional, z ignored), tinted by `colour`.
  HRESULT Draw(BaseTexture* texture, const RECT* source, const D3DXVECTOR3* center, const D3DXVECTOR3* position,
               D3DCOLOR colour);
  // Queues quads, cut to `clip` (in back-buffer pixels) when given.
  HRESULT DrawQuads(BaseTexture* texture, const SpriteQuad* quads, size_t count, const RECT* clip);
  HRESULT Flush();
  HRESULT End();
  HRESULT OnLostDevice() { return S_OK; }
  HRESULT OnResetDevice() { return S_OK; }
  Device* GetDevice() const { return device_.Get(); }

 private:
  friend HRESULT(::D3DXCreateSprite)(platform::gfx::Device* device, platform::gfx::Sprite** out);
  explicit Sprite(Device* device) : device_(ComPtr<Device>::Share(device)) {}
  struct Batch {
    ComPtr<BaseTexture> texture;
    std::vector<Device::SpriteVertex> vertices;  // four per quad
  };
  Batch& BatchFor(BaseTexture* texture);

  ComPtr<Device> device_;
  DWORD flags_ = 0;
  bool begun_ = false;
  std::vector<Batch> batches_;
  DWORD saved_[4] = {};
};

// The line object the renderer creates with the sprite; nothing draws with it,
// so it only lives through device loss and reset.
class ScreenLine : public RefCounted {
 public:
  HRESULT OnLostDevice() { return S_OK; }
  HRESULT OnResetDevice() { return S_OK; }

 private:
  friend HRESULT(::D3DXCreateLine)(platform::gfx::Device* device, platform::gfx::ScreenLine** out);
  explicit ScreenLine(Device* device) : device_(ComPtr<Device>::Share(device)) {}
  ComPtr<Device> device_;
};

}  // namespace platform::gfx

using ID3DXSprite = platform::gfx::Sprite;
using ID3DXLine = platform::gfx::ScreenLine;
