#include "player/runtime/scene_environment/scene_environment.h"

#include <algorithm>
#include <cmath>
#include <climits>
#include <string>
#include <vector>

#include "platform/core/angles.h"
#include "platform/core/crt_rand.h"
#include "platform/gfx/pictures/texture_loader.h"
#include "player/runtime/base/diagnostic_log.h"
#include "player/runtime/base/player_state.h"
#include "scene_model/embedded_data_map.h"
#include "scene_model/path_text_helpers.h"
#include "scene_model/scene_record.h"
#include "scene_model/texture_cube_record.h"

namespace player::runtime {

using namespace scene_model;

namespace {

using Cube = CdxDataTextureCube;

using platform::kPiF;
using platform::kTwoPiF;
constexpr size_t kMaxPathUnits = 260;

const D3DXVECTOR4 kOpaqueBlack(0, 0, 0, 1);
const D3DXVECTOR4 kTransparentBlack(0, 0, 0, 0);

// Truncation toward zero that stays defined for any float.
int32_t Trunc(float v) {
  if (!(v > -2147483520.0f)) return v != v ? 0 : INT32_MIN;
  if (v >= 2147483520.0f) return INT32_MAX;
  return static_cast<int32_t>(v);
}

D3DXVECTOR4 ColourFloats(uint32_t argb) {
  constexpr float k = 0.003921569f;
  return {float((argb >> 16) & 0xFF) * k, float((argb >> 8) & 0xFF) * k, float(argb & 0xFF) * k,
          float(argb >> 24) * k};
}

// ---- Walls of the picture modes --------------------------------------------
//
// A wall's picture column is (ax·x + az·z + c) × hw × scale with the texel's
// direction (x, y, z); its row is (1 − y) × hh.

enum Wall { kPlusZ, kMinusZ, kPlusX, kMinusX };

struct WallColumn {
  float ax, az, c;
};

struct WallLayout {
  uint32_t mode;
  float scale;
  WallColumn walls[4];  // +Z, −Z, +X, −X
};

constexpr WallLayout kWallLayouts[] = {
    {Cube::kModePictureOnSixSides, 1.0f, {{1, 0, 1}, {-1, 0, 1}, {0, -1, 1}, {0, 1, 1}}},
    {Cube::kModePictureFourWalls, 1.0f, {{1, 0, 1}, {-1, 0, 1}, {0, -1, 1}, {0, 1, 1}}},
    {Cube::kModeWrapFourWalls, 0.25f, {{1, 0, 7}, {-1, 0, 3}, {0, -1, 1}, {0, 1, 5}}},
};

const WallLayout* FindWallLayout(uint32_t mode) {
  for (const WallLayout& l : kWallLayouts)
    if (l.mode == mode) return &l;
  return nullptr;
}

float WallPx(const WallLayout& layout, Wall wall, const D3DXVECTOR3& v, const CubeFillContext& c) {
  const WallColumn& w = layout.walls[wall];
  return (w.ax * v.x + w.az * v.z + w.c) * c.halfWidth * layout.scale;
}

// The wall whose column the roof and floor rows continue.
Wall NearestWall(const D3DXVECTOR3& v) {
  if (v.z > v.x) return -v.x > v.z ? kMinusX : kPlusZ;
  return -v.x > v.z ? kMinusZ : kPlusX;
}

D3DXVECTOR4 FillWallMode(const WallLayout& layout, const D3DXVECTOR3& v, const CubeFillContext& c) {
  const float py = (1 - v.y) * c.halfHeight;
  float px = 0;
  if (v.z >= 1) {
    px = WallPx(layout, kPlusZ, v, c);
  } else if (v.z <= -1) {
    px = WallPx(layout, kMinusZ, v, c);
  } else if (v.x >= 1) {
    px = WallPx(layout, kPlusX, v, c);
  } else if (v.x <= -1) {
    px = WallPx(layout, kMinusX, v, c);
  } else if (layout.mode == Cube::kModePictureOnSixSides) {
    // Roof and floor carry the picture too.
    int32_t x = Trunc((v.x + 1) * c.halfWidth);
    int32_t y = Trunc((v.y >= 1 ? v.z + 1 : 1 - v.z) * c.halfHeight);
    return SampleCubePicture(&x, &y, &c);
  } else {
    // Roof and floor repeat the picture's edge row of the nearest wall, jittered
    // so the stretched row does not show as stripes.
    int32_t x = Trunc(WallPx(layout, NearestWall(v), v, c));
    int32_t y = v.y >= 1 ? 0 : int32_t(c.pictureDesc.Height) - 1;
    JitterCubeTexel(&c, &x, &y);
    return SampleCubePicture(&x, &y, &c);
  }
  int32_t x = Trunc(px), y = Trunc(py);
  return SampleCubePicture(&x, &y, &c);
}

float WrapPx(const D3DXVECTOR3& n, const CubeFillContext& c) {
  return (std::atan2(c.sign * n.x, c.sign * n.z) + kPiF) * c.width / kTwoPiF;
}

}  // namespace

void InitCubeFillContext(CubeFillContext* context) {
  *context = CubeFillContext{};
  context->mode = Cube::kModeBackgroundColour;
  context->jitterModulus = 3;
  context->jitterOffset = 1;
  context->sign = -1.0f;
}

void PrepareCubeFill(CubeFillContext* c) {
  c->lastColumn = std::max(int32_t(c->pictureDesc.Width) - 1, 0);
  c->lastRow = std::max(int32_t(c->pictureDesc.Height) - 1, 0);
  c->width = float(c->pictureDesc.Width);
  c->height = float(c->pictureDesc.Height);
  c->halfWidth = c->width * 0.5f;
  c->halfHeight = c->height * 0.5f;
  c->sign = c->mode == Cube::kModeSphericalWrapFarStitch || c->mode == Cube::kModeCylindricalWrapFarStitch ? -1.0f : 1.0f;
}

uint32_t ReflectionCubeEdgeLimit(IDirect3DDevice9* device) {
  uint32_t limit = kMaxReflectionCubeEdge;
  D3DCAPS9 caps;
  if (device && SUCCEEDED(device->GetDeviceCaps(&caps)) && caps.MaxTextureWidth != 0)
    limit = std::min<uint32_t>(limit, std::min(caps.MaxTextureWidth, caps.MaxTextureHeight));
  return limit;
}

namespace {

// A set size (0: 128), or an automatic setting's size when nothing tells more.
uint32_t CubeSizeOfSetting(uint32_t setting) {
  if (setting < Cube::kSizeAutoLow) return setting == 0 ? 128 : setting;
  return setting == Cube::kSizeAutoLow ? 64 : setting == Cube::kSizeAutoHigh ? 1024 : 256;
}

}  // namespace

uint32_t CubeSizeForPicture(uint32_t setting, uint32_t width, uint32_t height) {
  const uint32_t fallback = CubeSizeOfSetting(setting);
  if (setting < Cube::kSizeAutoLow) return fallback;
  const uint32_t limit = setting == Cube::kSizeAutoLow ? 128 : setting == Cube::kSizeAutoHigh ? 2048 : 512;
  if (width == 0 || height == 0) return fallback;
  uint32_t s = std::max(width, height);
  while (s > limit) s >>= 2;
  return s == 0 ? fallback : s;
}

uint32_t CubeSizeWithoutPicture(uint32_t mode, uint32_t setting) {
  if (mode == Cube::kModeBackgroundColour) return 2;
  return CubeSizeOfSetting(setting);
}

D3DXVECTOR4 SampleCubePicture(int32_t* x, int32_t* y, const CubeFillContext* c) {
  *x = std::clamp(*x, 0, c->lastColumn);
  *y = std::clamp(*y, 0, c->lastRow);
  if (!c->bits || c->bytesPerPixel == 0) return kOpaqueBlack;
  const uint8_t* p = c->bits + ptrdiff_t(*y) * c->pitch + ptrdiff_t(*x) * c->bytesPerPixel;
  constexpr float k = 1.0f / 255.0f;
  switch (c->pictureDesc.Format) {
    case D3DFMT_A8R8G8B8: return {p[2] * k, p[1] * k, p[0] * k, p[3] * k};
    case D3DFMT_X8R8G8B8: return {p[2] * k, p[1] * k, p[0] * k, 1};
    case D3DFMT_L8: return {p[0] * k, p[0] * k, p[0] * k, 1};
    case D3DFMT_A8L8: return {p[0] * k, p[0] * k, p[0] * k, p[1] * k};
    default: return kOpaqueBlack;
  }
}

void JitterCubeTexel(const CubeFillContext* c, int32_t* x, int32_t* y) {
  if (c->jitterModulus == 0) return;
  const int32_t w = int32_t(c->pictureDesc.Width), h = int32_t(c->pictureDesc.Height);
  *y += platform::CrtRand() % c->jitterModulus - c->jitterOffset;
  *y = std::min(std::max(*y, 1), h - 2);
  *x += platform::CrtRand() % c->jitterModulus - c->jitterOffset;
  *x = std::min(std::max(*x, 1), w - 2);
}

void FillReflectionCube(D3DXVECTOR4* out, const D3DXVECTOR3* direction, const D3DXVECTOR3* /*texelSize*/,
                        void* context) {
  if (!out) return;
  const auto* c = static_cast<const CubeFillContext*>(context);
  if (!c || !direction) {
    *out = kOpaqueBlack;
    return;
  }
  const D3DXVECTOR3 v = *direction;
  auto normalised = [&] {
    D3DXVECTOR3 n;
    D3DXVec3Normalize(&n, &v);
    return n;
  };
  switch (c->mode) {
    case Cube::kModeRainbowRoom:
      *out = D3DXVECTOR4(v.x * 0.5f + 0.5f, v.y * 0.5f + 0.5f, v.z * 0.5f + 0.5f, 1);
      return;
    case Cube::kModeRainbowSphere: {
      const D3DXVECTOR3 n = normalised();
      *out = D3DXVECTOR4(n.x * 0.5f + 0.5f, n.y * 0.5f + 0.5f, n.z * 0.5f + 0.5f, 1);
      return;
    }
    case Cube::kModeBackgroundColour:
      *out = D3DXVECTOR4(c->fillColour[0], c->fillColour[1], c->fillColour[2], 1);
      return;
    case Cube::kModePictureBehindViewer: {
      if (v.z <= -1) {  // only the wall behind the viewer
        int32_t x = Trunc((1 - v.x) * c->halfWidth), y = Trunc((1 - v.y) * c->halfHeight);
        *out = SampleCubePicture(&x, &y, c);
      } else {
        *out = kTransparentBlack;
      }
      return;
    }
    case Cube::kModeSphericalWrap:
    case Cube::kModeSphericalWrapFarStitch: {
      const D3DXVECTOR3 n = normalised();
      int32_t x = Trunc(WrapPx(n, *c)), y = Trunc((1 - n.y) * c->halfHeight);
      *out = SampleCubePicture(&x, &y, c);
      return;
    }
    case Cube::kModeCylindricalWrap:
    case Cube::kModeCylindricalWrapFarStitch: {
      const D3DXVECTOR3 n = normalised();
      int32_t x = Trunc(WrapPx(n, *c)), y = 0;
      if (v.y >= 1) {
        y = 0;
        JitterCubeTexel(c, &x, &y);
      } else if (v.y <= -1) {
        y = Trunc(c->height);
        JitterCubeTexel(c, &x, &y);
      } else {
        y = Trunc((1 - v.y) * c->halfHeight);
      }
      *out = SampleCubePicture(&x, &y, c);
      return;
    }
    default:
      if (const WallLayout* layout = FindWallLayout(c->mode)) {
        *out = FillWallMode(*layout, v, *c);
        return;
      }
      *out = kOpaqueBlack;
  }
}

// ---- The reflection texture ------------------------------------------------

namespace {

// The face picture's bytes: embedded data, or a file by its (expanded) path.
struct FacePicture {
  const uint8_t* data = nullptr;  // embedded bytes
  UINT size = 0;
  std::u16string path;  // when not embedded
  bool embedded = false;
};

bool ReadFacePicture(const CdxDataTexture& face, const EmbeddedDataMap* embedded, FacePicture* picture,
                     D3DXIMAGE_INFO* info) {
  uint16_t kind = 0;
  std::u16string text;
  if (FAILED(face.GetSource(&kind, nullptr, &text))) return false;
  if (kind == 1) {
    picture->embedded = true;
    const EmbeddedDataMap* map = embedded ? embedded : face.Map();
    if (const EmbeddedDataEntry* entry = map ? map->Find(text) : nullptr; entry && entry->HoldsData()) {
      picture->data = entry->Bytes();
      picture->size = std::min<uint32_t>(entry->size, uint32_t(entry->data->size()));
    }
    return SUCCEEDED(D3DXGetImageInfoFromFileInMemory(picture->data, picture->size, info));
  }
  // Stored paths are at most a Windows path long; a longer one names no picture.
  if (text.empty() || text.size() > kMaxPathUnits) return false;
  ExpandGalleryPlaceholder(text, &Player().galleryFolder);
  picture->path = std::move(text);
  return SUCCEEDED(D3DXGetImageInfoFromFileW(picture->path, info));
}

bool IsCubeImage(const D3DXIMAGE_INFO& info) {
  return info.ResourceType == D3DRTYPE_CUBETEXTURE || info.Format == D3DFMT_DXT1 ||
         info.ImageFileFormat == D3DXIFF_DDS;
}

int32_t BytesPerPixelOf(D3DFORMAT format) {
  switch (format) {
    case D3DFMT_A8R8G8B8:
    case D3DFMT_X8R8G8B8: return 4;
    case D3DFMT_L8: return 1;
    case D3DFMT_A8L8: return 2;
    default: return 0;
  }
}

// The rainbow room's colour is the texel's direction, and across a face each
// of its channels follows the column, the row or neither: worked out once per
// column and row, with the arithmetic of FillReflectionCube and the rounding
// of D3DXFillCubeTexture (the same bytes), the faces are then only written.
// False for a cube this does not fill (another format, more levels).
bool FillRainbowRoom(IDirect3DCubeTexture9* cube) {
  const D3DFORMAT format = cube->Format();
  if (cube->GetLevelCount() != 1 || (format != D3DFMT_R8G8B8 && format != D3DFMT_X8R8G8B8 && format != D3DFMT_A8R8G8B8))
    return false;
  const UINT size = cube->LevelWidth(0);
  const size_t bpp = platform::gfx::BytesPerPixel(format);
  auto byte = [](float v) { return uint8_t(double(std::clamp(v, 0.0f, 1.0f) * 255.0f) + 0.5); };
  // Texel centres across a face, as the fill walks them: s by column, t by row.
  std::vector<float> centre(size);
  for (UINT i = 0; i < size; ++i) centre[i] = (float(i) + 0.5f) / float(size) * 2.0f - 1.0f;
  // Per face, the direction's x, y and z: from the column (s), the row (t) or
  // a constant 1, with a sign (the fill's +X, -X, +Y, -Y, +Z, -Z faces).
  enum From { kOne, kColumn, kRow };
  struct Axis {
    From from;
    float sign;
  };
  static constexpr Axis kFaces[6][3] = {
      {{kOne, 1}, {kRow, -1}, {kColumn, -1}},  {{kOne, -1}, {kRow, -1}, {kColumn, 1}},
      {{kColumn, 1}, {kOne, 1}, {kRow, 1}},    {{kColumn, 1}, {kOne, -1}, {kRow, -1}},
      {{kColumn, 1}, {kRow, -1}, {kOne, 1}},   {{kColumn, -1}, {kRow, -1}, {kOne, -1}}};
  std::vector<uint8_t> columnBytes(size_t(size) * 3), rowBytes(size_t(size) * 3);
  for (UINT face = 0; face < 6; ++face) {
    // Channel c (0 red from x, 1 green from y, 2 blue from z) of column or row i.
    for (int c = 0; c < 3; ++c) {
      const Axis& axis = kFaces[face][c];
      for (UINT i = 0; i < size; ++i) {
        const float v = axis.sign * (axis.from == kOne ? 1.0f : centre[i]);
        const uint8_t b = byte(v * 0.5f + 0.5f);
        if (axis.from != kRow) columnBytes[size_t(i) * 3 + size_t(c)] = b;
        if (axis.from != kColumn) rowBytes[size_t(i) * 3 + size_t(c)] = b;
      }
    }
    const bool fromRow[3] = {kFaces[face][0].from == kRow, kFaces[face][1].from == kRow, kFaces[face][2].from == kRow};
    uint8_t* bits = cube->Bits(face, 0);
    for (UINT y = 0; y < size; ++y) {
      const uint8_t* row = &rowBytes[size_t(y) * 3];
      uint8_t* p = bits + size_t(y) * size * bpp;
      for (UINT x = 0; x < size; ++x, p += bpp) {
        const uint8_t* column = &columnBytes[size_t(x) * 3];
        p[0] = fromRow[2] ? row[2] : column[2];
        p[1] = fromRow[1] ? row[1] : column[1];
        p[2] = fromRow[0] ? row[0] : column[0];
        if (bpp == 4) p[3] = 255;
      }
    }
  }
  cube->MarkChanged();
  return true;
}

// A cube of `edge` filled by `context`; null when it cannot be made.
platform::gfx::ComPtr<IDirect3DCubeTexture9> FilledCube(IDirect3DDevice9* device, uint32_t edge, D3DFORMAT format,
                                              CubeFillContext* context) {
  platform::gfx::ComPtr<IDirect3DCubeTexture9> cube;
  if (const uint32_t limit = ReflectionCubeEdgeLimit(device); edge == 0 || edge > limit) {
    WriteLog(E_INVALIDARG, "Reflection cube edge %u refused (at most %u)", edge, limit);
    return nullptr;
  }
  if (FAILED(D3DXCreateCubeTexture(device, edge, 1, 0, format, D3DPOOL_MANAGED, cube.ReleaseAndGetAddressOf())))
    return nullptr;
  PrepareCubeFill(context);
  if (context->mode == Cube::kModeRainbowRoom && FillRainbowRoom(cube.Get())) return cube;
  if (FAILED(D3DXFillCubeTexture(cube.Get(), FillReflectionCube, context))) return nullptr;
  return cube;
}

// The flat picture mapped around the scene by the context's mode.
platform::gfx::ComPtr<IDirect3DCubeTexture9> CubeFromFlatPicture(IDirect3DDevice9* device, const FacePicture& picture,
                                                       uint32_t sizeSetting, CubeFillContext* context) {
  platform::gfx::ComPtr<IDirect3DTexture9> flat;
  const HRESULT hr =
      picture.embedded
          ? D3DXCreateTextureFromFileInMemory(device, picture.data, picture.size, flat.ReleaseAndGetAddressOf())
          : D3DXCreateTextureFromFileExW(device, picture.path, context->imageInfo.Width, context->imageInfo.Height,
                                         D3DX_DEFAULT, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, D3DX_DEFAULT,
                                         D3DX_DEFAULT, 0, nullptr, nullptr, flat.ReleaseAndGetAddressOf());
  if (FAILED(hr) || !flat) return nullptr;
  if (FAILED(flat->GetLevelDesc(0, &context->pictureDesc))) return nullptr;
  context->bytesPerPixel = BytesPerPixelOf(context->pictureDesc.Format);
  D3DLOCKED_RECT locked;
  if (FAILED(flat->LockRect(0, &locked, nullptr, D3DLOCK_READONLY))) return nullptr;
  context->pitch = locked.Pitch;
  context->bits = static_cast<const uint8_t*>(locked.pBits);
  const uint32_t edge = context->mode == Cube::kModeBackgroundColour
                            ? 2
                            : CubeSizeForPicture(sizeSetting, context->imageInfo.Width, context->imageInfo.Height);
  platform::gfx::ComPtr<IDirect3DCubeTexture9> cube = FilledCube(device, edge, D3DFMT_A8R8G8B8, context);
  flat->UnlockRect(0);
  context->bits = nullptr;
  return cube;
}

}  // namespace

ReflectionCube MakeReflectionCube(IDirect3DDevice9* device, const CdxDataTextureCube& record,
                                  uint32_t backgroundColour, const EmbeddedDataMap* embedded) {
  ReflectionCube result;
  result.reflectionSize = float(record.ReflectionDistance()) * 0.01f;
  if (!device) return result;
  CubeFillContext context;
  InitCubeFillContext(&context);
  context.mode = record.Mode();
  // The background colour also fills the cube of a background-colour mode that
  // comes with a face picture (the studio never stores that pair).
  const D3DXVECTOR4 background = ColourFloats(backgroundColour);
  context.fillColour = {background.x, background.y, background.z, background.w};

  FacePicture picture;
  if (ReadFacePicture(record.Face(0), embedded, &picture, &context.imageInfo)) {
    bool loadedCubeImage = false;
    if (IsCubeImage(context.imageInfo)) {
      const HRESULT hr = picture.embedded ? D3DXCreateCubeTextureFromFileInMemory(device, picture.data, picture.size,
                                                                                  result.texture.ReleaseAndGetAddressOf())
                                          : D3DXCreateCubeTextureFromFileW(device, picture.path,
                                                                           result.texture.ReleaseAndGetAddressOf());
      loadedCubeImage = SUCCEEDED(hr) && result.texture;
      if (!loadedCubeImage) {
        result.texture.Reset();
        context.mode = Cube::kModePictureOnSixSides;
      }
    }
    if (!result.texture) result.texture = CubeFromFlatPicture(device, picture, record.ReflectionSize(), &context);
    // A flat picture is never handed on as the reflection: the effect samples
    // it as a cube. Without a cube the background colour below stands in.
    result.samplerFilterMip = loadedCubeImage ? 2 : 0;
  }

  if (!result.texture) {
    if (Cube::StoredFaceCount(context.mode) != 0) context.mode = Cube::kModeBackgroundColour;
    result.texture = FilledCube(device, CubeSizeWithoutPicture(context.mode, record.ReflectionSize()),
                                D3DFMT_R8G8B8, &context);
    if (!result.texture && context.mode != Cube::kModeBackgroundColour) {
      // Not even the rainbow: the plain background still reflects.
      context.mode = Cube::kModeBackgroundColour;
      result.texture = FilledCube(device, 2, D3DFMT_R8G8B8, &context);
    }
  }
  return result;
}

HRESULT MakeSceneEnvironment(IDirect3DDevice9* device, const CdxDataScene& scene, const EmbeddedDataMap* embedded,
                             SceneEnvironment* out) {
  if (!device || !out) return E_POINTER;
  out->drawingOrderFlags = scene.drawingOrderFlags;
  out->ambientLight = ColourFloats(scene.ambientColour);
  out->backgroundColour = scene.backgroundColour;
  out->reflection = MakeReflectionCube(device, scene.Reflections(), scene.backgroundColour, embedded);
  return S_OK;
}

void SetSceneEnvironmentEffectValues(ID3DXEffect* effect, const EffectHandles& h, const SceneEnvironment& environment) {
  if (!effect) return;
  effect->SetVector(h.lightAmbient, &environment.ambientLight);
  const ReflectionCube& r = environment.reflection;
  if (r.samplerFilterMip >= 0) effect->SetInt(h.samplerFilterMip, r.samplerFilterMip);
  if (!r.texture) return;
  effect->SetTexture(h.reflection, r.texture.Get());
  effect->SetFloat(h.reflectionSize, r.reflectionSize);
}

}  // namespace player::runtime
