// Sprite batching: quads collect per texture and go to the device at Flush/End.
#include "platform/gfx/device/sprite.h"

#include <algorithm>

#include "platform/gfx/backend/device_backend.h"

namespace platform::gfx {

namespace {

// End writes these back from saved_ at the same index, so the two arrays must stay in step; Begin
// saves all four but changes only the blend states.
constexpr D3DRENDERSTATETYPE kSavedStates[4] = {D3DRS_ALPHABLENDENABLE, D3DRS_SRCBLEND, D3DRS_DESTBLEND,
                                                D3DRS_ZENABLE};

}  // namespace

}  // namespace platform::gfx

using platform::gfx::Device;
using platform::gfx::ScreenLine;
using platform::gfx::Sprite;

HRESULT D3DXCreateSprite(Device* device, Sprite** out) {
  if (!out) return D3DERR_INVALIDCALL;
  *out = nullptr;
  // *out is already null, so every early failure leaves the caller with no object.
  if (!device) return D3DERR_INVALIDCALL;
  return HrGuard([&] { *out = new Sprite(device); });
}

HRESULT D3DXCreateLine(Device* device, ScreenLine** out) {
  if (!out) return D3DERR_INVALIDCALL;
  *out = nullptr;
  if (!device) return D3DERR_INVALIDCALL;
  return HrGuard([&] { *out = new ScreenLine(device); });
}

namespace platform::gfx {

// Saving comes before modifying, so End restores the states that were in place before Begin; with
// D3DXSPRITE_DONOTSAVESTATE, End restores nothing.
HRESULT Sprite::Begin(DWORD flags) {
  if (begun_) return D3DERR_INVALIDCALL;
  flags_ = flags;
  begun_ = true;
  if (!(flags & D3DXSPRITE_DONOTSAVESTATE)) {
    for (int i = 0; i < 4; ++i) device_->GetRenderState(kSavedStates[i], &saved_[i]);
  }
  if (!(flags & D3DXSPRITE_DONOTMODIFY_RENDERSTATE)) {
    device_->SetRenderState(D3DRS_ALPHABLENDENABLE, (flags & D3DXSPRITE_ALPHABLEND) ? 1 : 0);
    device_->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
    device_->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
  }
  return D3D_OK;
}

// With D3DXSPRITE_SORT_TEXTURE, quads join the first batch with the same texture: textures A, B, A
// give two batches, A then B, instead of three. A null texture is a key like any other.
Sprite::Batch& Sprite::BatchFor(BaseTexture* texture) {
  // Without sorting, a new batch starts whenever the texture changes, keeping the drawing order.
  if (flags_ & D3DXSPRITE_SORT_TEXTURE) {
    for (auto& b : batches_) {
      if (b.texture.Get() == texture) return b;
    }
  } else if (!batches_.empty() && batches_.back().texture.Get() == texture) {
    return batches_.back();
  }
  batches_.push_back({ComPtr<BaseTexture>::Share(texture), {}});
  return batches_.back();
}

HRESULT Sprite::Draw(BaseTexture* texture, const RECT* source, const D3DXVECTOR3* center, const D3DXVECTOR3* position,
                     D3DCOLOR colour) {
  if (!begun_) return D3DERR_INVALIDCALL;
  if (texture && texture->GetType() != D3DRTYPE_TEXTURE) return D3DERR_INVALIDCALL;
  RECT r;
  if (source) {
    r = *source;
  } else if (texture) {
    // Without a source rectangle the texture supplies the size; with neither, there is no size to
    // draw.
    r = {0, 0, int32_t(texture->Width()), int32_t(texture->Height())};
  } else {
    return D3DERR_INVALIDCALL;
  }
  // The center is subtracted: position (100, 50) with center (16, 16) puts the top-left corner at
  // (84, 34).
  const float x = (position ? position->x : 0.0f) - (center ? center->x : 0.0f);
  const float y = (position ? position->y : 0.0f) - (center ? center->y : 0.0f);
  const SpriteQuad q{x, y, x + float(r.right - r.left), y + float(r.bottom - r.top), float(r.left), float(r.top),
                     float(r.right), float(r.bottom), colour};
  return DrawQuads(texture, &q, 1, nullptr);
}

HRESULT Sprite::DrawQuads(BaseTexture* texture, const SpriteQuad* quads, size_t count, const RECT* clip) {
  if (!begun_ || (count && !quads)) return D3DERR_INVALIDCALL;
  return HrGuard([&] {
    Batch& batch = BatchFor(texture);
    // Without a texture, dividing by 1 makes the source coordinates the UVs unchanged.
    const float tw = texture ? float(texture->Width()) : 1.0f, th = texture ? float(texture->Height()) : 1.0f;
    for (size_t i = 0; i < count; ++i) {
      SpriteQuad q = quads[i];
      if (clip) {
        // Cut the quad and its texels in proportion.
        const float w = q.dstRight - q.dstLeft, h = q.dstBottom - q.dstTop;
        if (w <= 0 || h <= 0) continue;
        // su and sv are texels per pixel: a 100-pixel-wide quad showing 50 texels gives su = 0.5,
        // so cutting 20 pixels off its left moves srcLeft by 10.
        const float su = (q.srcRight - q.srcLeft) / w, sv = (q.srcBottom - q.srcTop) / h;
        const float l = std::max(q.dstLeft, float(clip->left)), t = std::max(q.dstTop, float(clip->top));
        const float r = std::min(q.dstRight, float(clip->right)), b = std::min(q.dstBottom, float(clip->bottom));
        // Quads wholly outside the clip, like quads of zero or negative size above, add no
        // vertices.
        if (r <= l || b <= t) continue;
        q.srcLeft += (l - q.dstLeft) * su;
        q.srcRight -= (q.dstRight - r) * su;
        q.srcTop += (t - q.dstTop) * sv;
        q.srcBottom -= (q.dstBottom - b) * sv;
        q.dstLeft = l, q.dstTop = t, q.dstRight = r, q.dstBottom = b;
      }
      const float u0 = q.srcLeft / tw, u1 = q.srcRight / tw, v0 = q.srcTop / th, v1 = q.srcBottom / th;
      // Corners go top-left, top-right, bottom-right, bottom-left; the backend reads four vertices
      // per quad.
      batch.vertices.push_back({q.dstLeft, q.dstTop, u0, v0, q.colour});
      batch.vertices.push_back({q.dstRight, q.dstTop, u1, v0, q.colour});
      batch.vertices.push_back({q.dstRight, q.dstBottom, u1, v1, q.colour});
      batch.vertices.push_back({q.dstLeft, q.dstBottom, u0, v1, q.colour});
    }
  });
}

HRESULT Sprite::Flush() {
  if (!begun_) return D3DERR_INVALIDCALL;
  HRESULT result = D3D_OK;
  for (auto& b : batches_) {
    if (b.vertices.empty()) continue;
    const HRESULT hr = Backend(device_.Get())->DrawSprites(b.texture.Get(), b.vertices.data(), UINT(b.vertices.size() / 4));
    // A failed batch does not stop the others from drawing; the last failure is what Flush
    // returns.
    if (FAILED(hr)) result = hr;
  }
  // Batches are cleared even after a failure, which drops their texture references.
  batches_.clear();
  return result;
}

HRESULT Sprite::End() {
  if (!begun_) return D3DERR_INVALIDCALL;
  // Flushing first makes the queued quads draw with the sprite's states, before the saved ones
  // come back.
  const HRESULT hr = Flush();
  if (!(flags_ & D3DXSPRITE_DONOTSAVESTATE)) {
    for (int i = 0; i < 4; ++i) device_->SetRenderState(kSavedStates[i], saved_[i]);
  }
  begun_ = false;
  return hr;
}

}  // namespace platform::gfx
