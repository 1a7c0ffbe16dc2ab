// The renderer's screen units: on the plane z = 0 one world unit is one pixel of
// the back buffer, x grows to the right from 0 and y upwards from the bottom.
// The camera is placed so that this holds for any back-buffer size.
#pragma once

#include <cstdint>

#include "platform/gfx/device/device_types.h"
#include "platform/gfx/math/d3dx_math.h"

namespace player::runtime {

struct ScreenGeometry {
  int32_t width = 800;
  int32_t height = 640;
  int32_t bytesPerPixel = 4;
  float W = 800.0f, H = 640.0f;
  float D = 800.0f;  // the screen depth, equal to W
  float halfWidth = 400.0f, halfHeight = 320.0f, halfDepth = 400.0f;
  float smallerSide = 640.0f;
  float aspect = 1.25f;
  float nearZ = -801.0f;  // the visible world depth range
  float farZ = 80001.0f;
  // The camera's distance in front of the plane z = 0 and the near plane's
  // distance from the camera actually used (see SetCamera).
  float eyeDistance = 0.0f;
  float nearPlane = 0.0f;
  float fieldOfView = 0.0f;
  D3DXMATRIX view;
  D3DXMATRIX projection;
};

// The one geometry of the player; every part reads it directly.
ScreenGeometry& Screen();

// Records the back buffer's size and format and places the camera. A size of 0
// counts as 1, so a minimised window never gives a NaN camera.
void SetScreenGeometry(int32_t width, int32_t height, D3DFORMAT format);

// Places the camera for the vertical field of view `fov`; always S_OK. The field
// of view is at most pi/2 and the near plane at least 1/20 of the camera's
// distance in front of the screen: very tall windows (width/height near or below
// 0.5) would otherwise put the near plane behind the camera or ask for a field
// of view of pi or more.
HRESULT SetCamera(float fov);

int32_t BitsPerPixelOfFormat(D3DFORMAT format);

}  // namespace player::runtime
