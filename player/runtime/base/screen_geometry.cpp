#include "player/runtime/base/screen_geometry.h"

#include <cmath>

#include "platform/core/angles.h"

namespace player::runtime {

namespace {

constexpr float kMaxFieldOfView = platform::kPiF / 2;
// The camera's field of view before the aspect: pi / 4 (the float 0.7853982f).
constexpr float kQuarterPi = platform::kPiF / 4;
constexpr float kMinNearFraction = 0.05f;

struct FormatBits {
  uint32_t format;
  int32_t bits;
};

constexpr FormatBits kFormatBits[] = {
    {20, 24}, {21, 32}, {22, 32}, {35, 32}, {23, 16}, {24, 16}, {25, 16}, {26, 16}, {30, 16},
};

}  // namespace

ScreenGeometry& Screen() {
  static ScreenGeometry geometry = [] {
    ScreenGeometry g;
    D3DXMatrixIdentity(&g.view);
    D3DXMatrixIdentity(&g.projection);
    return g;
  }();
  return geometry;
}

int32_t BitsPerPixelOfFormat(D3DFORMAT format) {
  for (const FormatBits& row : kFormatBits) {
    if (row.format == static_cast<uint32_t>(format)) return row.bits;
  }
  return 0;
}

void SetScreenGeometry(int32_t width, int32_t height, D3DFORMAT format) {
  ScreenGeometry& g = Screen();
  g.bytesPerPixel = BitsPerPixelOfFormat(format) / 8;
  g.width = width > 0 ? width : 1;
  g.height = height > 0 ? height : 1;
  g.W = static_cast<float>(static_cast<uint32_t>(g.width));
  g.H = static_cast<float>(static_cast<uint32_t>(g.height));
  g.D = g.W;
  g.halfWidth = g.W * 0.5f;
  g.halfHeight = g.H * 0.5f;
  g.halfDepth = g.W * 0.5f;
  g.aspect = g.W / g.H;
  g.smallerSide = g.W < g.H ? g.W : g.H;
  g.nearZ = -g.W - 1.0f;
  g.farZ = g.W * 100.0f + 1.0f;
  SetCamera(kQuarterPi / g.aspect);
}

HRESULT SetCamera(float fov) {
  ScreenGeometry& g = Screen();
  if (!(fov < kMaxFieldOfView)) fov = kMaxFieldOfView;
  const float d = (1.0f / std::tan(fov * 0.5f)) * g.H * 0.5f;
  const D3DXVECTOR3 eye(g.halfWidth, g.halfHeight, -d);
  const D3DXVECTOR3 at(g.halfWidth, g.halfHeight, 0.0f);
  const D3DXVECTOR3 up(0.0f, 1.0f, 0.0f);
  D3DXMatrixLookAtLH(&g.view, &eye, &at, &up);
  float nearPlane = d + g.nearZ;
  if (nearPlane < d * kMinNearFraction) nearPlane = d * kMinNearFraction;
  D3DXMatrixPerspectiveFovLH(&g.projection, fov, g.W / g.H, nearPlane, d + g.farZ);
  g.eyeDistance = d;
  g.nearPlane = nearPlane;
  g.fieldOfView = fov;
  return S_OK;
}

}  // namespace player::runtime
