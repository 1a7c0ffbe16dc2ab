// A scene's surroundings as the frame path uses them: the ambient light, the
// clear colour, the drawing-order flags and the reflection cube that reflective
// materials sample. The cube is a cube image taken as it is, or is rendered
// texel by texel from a flat picture by one of the mapping modes, from a
// built-in rainbow, or from the background colour.
#pragma once

#include <array>
#include <cstdint>

#include "platform/gfx/device/device.h"
#include "platform/gfx/device/effect.h"
#include "platform/gfx/math/d3dx_math.h"
#include "player/runtime/base/effect_handles.h"

namespace scene_model {
class CdxDataScene;
class CdxDataTextureCube;
class EmbeddedDataMap;
}  // namespace scene_model

namespace player::runtime {

// The data handed to the fill callback, in the order the renderer keeps it.
struct CubeFillContext {
  std::array<float, 4> fillColour{};  // R, G, B, A in 0..1 (the background-colour mode)
  uint32_t mode = 0;                  // the cube record's mode, possibly changed on the way
  D3DXIMAGE_INFO imageInfo{};         // of the face picture
  D3DSURFACE_DESC pictureDesc{};      // level 0 of the loaded flat picture
  int32_t pitch = 0;                  // of the locked flat picture
  const uint8_t* bits = nullptr;
  int32_t bytesPerPixel = 0;  // 4 for A8R8G8B8 and X8R8G8B8, 1 for L8, 2 for A8L8, else 0
  int32_t lastColumn = 0, lastRow = 0;
  float width = 0, height = 0, halfWidth = 0, halfHeight = 0;
  int32_t jitterModulus = 0, jitterOffset = 0;
  float sign = 0;  // of the spherical and cylindrical wraps: -1 puts the stitch in front
};

// Fill colour and descriptions zero, mode background colour, jitter 3 and 1, sign -1.
void InitCubeFillContext(CubeFillContext* context);
// Last column and row, the sizes and their halves from the picture description,
// and the sign from the mode.
void PrepareCubeFill(CubeFillContext* context);

// The largest cube edge a document may ask for: the largest of the automatic
// sizes. A larger explicit size fails that cube instead of allocating gigabytes.
inline constexpr uint32_t kMaxReflectionCubeEdge = 2048;
// The largest edge this device takes: the above and the device's texture limit.
uint32_t ReflectionCubeEdgeLimit(IDirect3DDevice9* device);

// Edge of a cube filled from a `width` x `height` picture by the size setting:
// below 0x1000000 the setting itself (0 gives 128); the automatic sizes halve
// the picture's larger side twice until it fits their limit. Not yet limited
// by ReflectionCubeEdgeLimit.
uint32_t CubeSizeForPicture(uint32_t setting, uint32_t width, uint32_t height);
// Edge of a cube without a picture, by the (final) mode and the size setting.
uint32_t CubeSizeWithoutPicture(uint32_t mode, uint32_t setting);

// The texel at (x, y) of the locked picture, with x and y clamped to the
// picture first (the clamped values are written back).
D3DXVECTOR4 SampleCubePicture(int32_t* x, int32_t* y, const CubeFillContext* context);
// Moves a roof or floor texel by up to one pixel at random (two draws of the
// run's generator), keeping it off the picture's border.
void JitterCubeTexel(const CubeFillContext* context, int32_t* x, int32_t* y);
// The D3DXFillCubeTexture callback: the colour of the texel in `direction` for
// the context's mode. Without a context the texel is opaque black.
void FillReflectionCube(D3DXVECTOR4* out, const D3DXVECTOR3* direction, const D3DXVECTOR3* texelSize,
                        void* context);

// The reflection a cube record gives on a device.
struct ReflectionCube {
  // Always a cube texture; null only when not even the background-colour cube
  // could be made (the effect then keeps its previous one).
  platform::gfx::ComPtr<IDirect3DCubeTexture9> texture;
  // 2 when the texture is a loaded cube image, 0 for a filled one; -1 leaves
  // g_iSamplerFilterMip as it was (no face picture, or an unreadable one).
  int32_t samplerFilterMip = -1;
  float reflectionSize = 0;  // the reflection distance / 100
};

// Builds the reflection of `cube`: the cube image, the flat picture filled per
// texel, the rainbow, or the cube of `backgroundColour` (0xAARRGGBB), which is
// also what every failure falls back to. Embedded face pictures are looked up
// in `embedded` (null: the map the face record is linked to); paths expand the
// gallery placeholder with the player's gallery folder.
ReflectionCube MakeReflectionCube(IDirect3DDevice9* device, const scene_model::CdxDataTextureCube& cube,
                                  uint32_t backgroundColour, const scene_model::EmbeddedDataMap* embedded);

// Everything the current scene's surroundings set for the frame path.
struct SceneEnvironment {
  uint32_t backgroundColour = 0;   // 0xAARRGGBB, the clear colour
  uint32_t drawingOrderFlags = 0;  // sort the drawn list when any of bits 0..2 is set
  D3DXVECTOR4 ambientLight;        // g_rgbaLightAmbient: R, G, B, A in 0..1
  ReflectionCube reflection;
};

// The environment of `scene` on `device`; E_POINTER without a device or output.
HRESULT MakeSceneEnvironment(IDirect3DDevice9* device, const scene_model::CdxDataScene& scene, const scene_model::EmbeddedDataMap* embedded,
                             SceneEnvironment* out);

// Sets g_rgbaLightAmbient and, when there is a reflection texture,
// g_tObjectReflection and g_fReflectionSize, and g_iSamplerFilterMip unless
// the environment leaves it.
void SetSceneEnvironmentEffectValues(ID3DXEffect* effect, const EffectHandles& handles, const SceneEnvironment& environment);

}  // namespace player::runtime
