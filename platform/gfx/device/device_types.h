// Value types and numbers of the Direct3D-9-shaped graphics layer: formats, render
// and sampler states, descriptions and result codes, with the numeric values that
// stored settings and logs carry.
#pragma once

#include <cstdint>

#include "platform/core/hresult.h"
#include "platform/gfx/math/d3dx_math.h"

using DWORD = uint32_t;
using UINT = uint32_t;

// ---- Formats -----------------------------------------------------------------

constexpr uint32_t MakeFourCc(char a, char b, char c, char d) {
  // Packs the four characters into one value with the first in the lowest byte and the last in the
  // highest, so the compressed formats below get their numbers at compile time.
  return uint32_t(uint8_t(a)) | (uint32_t(uint8_t(b)) << 8) | (uint32_t(uint8_t(c)) << 16) |
         (uint32_t(uint8_t(d)) << 24);
}

// The uncompressed formats have small numbers, but the three compressed ones are four-character
// codes far above them, so code that switches over formats cannot assume a dense range.
enum D3DFORMAT : uint32_t {
  D3DFMT_UNKNOWN = 0,
  D3DFMT_R8G8B8 = 20,
  D3DFMT_A8R8G8B8 = 21,
  D3DFMT_X8R8G8B8 = 22,
  D3DFMT_R5G6B5 = 23,
  D3DFMT_A8 = 28,
  D3DFMT_P8 = 41,
  D3DFMT_L8 = 50,
  D3DFMT_A8L8 = 51,
  D3DFMT_D24S8 = 75,
  D3DFMT_DXT1 = MakeFourCc('D', 'X', 'T', '1'),
  D3DFMT_DXT3 = MakeFourCc('D', 'X', 'T', '3'),
  D3DFMT_DXT5 = MakeFourCc('D', 'X', 'T', '5'),
};

// A texture's pool defaults to D3DPOOL_MANAGED (see BaseTexture) unless creation sets another.
enum D3DPOOL : uint32_t { D3DPOOL_DEFAULT = 0, D3DPOOL_MANAGED = 1, D3DPOOL_SYSTEMMEM = 2, D3DPOOL_SCRATCH = 3 };

enum D3DRESOURCETYPE : uint32_t {
  D3DRTYPE_SURFACE = 1,
  D3DRTYPE_VOLUME = 2,
  D3DRTYPE_TEXTURE = 3,
  D3DRTYPE_VOLUMETEXTURE = 4,
  D3DRTYPE_CUBETEXTURE = 5,
};

// Only these two types are named; the number of samples of the back buffer comes from
// Device::Settings::samples, and usable counts from D3DCAPS9::MultiSampleTypes.
enum D3DMULTISAMPLE_TYPE : uint32_t { D3DMULTISAMPLE_NONE = 0, D3DMULTISAMPLE_NONMASKABLE = 1 };

// Usage values are single bits and combine with OR.
inline constexpr DWORD D3DUSAGE_RENDERTARGET = 0x1;
inline constexpr DWORD D3DUSAGE_DEPTHSTENCIL = 0x2;
inline constexpr DWORD D3DUSAGE_DYNAMIC = 0x200;

// Lock flags are single bits and combine with OR.
inline constexpr DWORD D3DLOCK_READONLY = 0x10;
inline constexpr DWORD D3DLOCK_NO_DIRTY_UPDATE = 0x8000;

// These three sizes sit at the top of the UINT range, each distinct, and are compared exactly
// against a caller's width, height or level count.
inline constexpr UINT D3DX_DEFAULT = 0xFFFFFFFFu;
inline constexpr UINT D3DX_DEFAULT_NONPOW2 = 0xFFFFFFFEu;
inline constexpr UINT D3DX_FROM_FILE = 0xFFFFFFFDu;

// ---- Render and sampler states --------------------------------------------------

enum D3DRENDERSTATETYPE : uint32_t {
  D3DRS_ZENABLE = 7,
  D3DRS_FILLMODE = 8,
  D3DRS_ZWRITEENABLE = 14,
  D3DRS_SRCBLEND = 19,
  D3DRS_DESTBLEND = 20,
  D3DRS_CULLMODE = 22,
  D3DRS_ZFUNC = 23,
  D3DRS_ALPHABLENDENABLE = 27,
};
// Device keeps its render states in an array of this length indexed directly by a
// D3DRENDERSTATETYPE value, so every state number must stay below 210; the largest listed here is
// 27.
inline constexpr uint32_t kRenderStateCount = 210;

// The cull, fill, blend and comparison values all start at 1, so a state left at zero matches none
// of them.
enum D3DCULL : uint32_t { D3DCULL_NONE = 1, D3DCULL_CW = 2, D3DCULL_CCW = 3 };
enum D3DFILLMODE : uint32_t { D3DFILL_POINT = 1, D3DFILL_WIREFRAME = 2, D3DFILL_SOLID = 3 };
enum D3DBLEND : uint32_t {
  D3DBLEND_ZERO = 1,
  D3DBLEND_ONE = 2,
  D3DBLEND_SRCCOLOR = 3,
  D3DBLEND_INVSRCCOLOR = 4,
  D3DBLEND_SRCALPHA = 5,
  D3DBLEND_INVSRCALPHA = 6,
  D3DBLEND_DESTALPHA = 7,
  D3DBLEND_INVDESTALPHA = 8,
  D3DBLEND_DESTCOLOR = 9,
  D3DBLEND_INVDESTCOLOR = 10,
};
enum D3DCMPFUNC : uint32_t {
  D3DCMP_NEVER = 1,
  D3DCMP_LESS = 2,
  D3DCMP_EQUAL = 3,
  D3DCMP_LESSEQUAL = 4,
  D3DCMP_GREATER = 5,
  D3DCMP_NOTEQUAL = 6,
  D3DCMP_GREATEREQUAL = 7,
  D3DCMP_ALWAYS = 8,
};

enum D3DSAMPLERSTATETYPE : uint32_t {
  D3DSAMP_ADDRESSU = 1,
  D3DSAMP_ADDRESSV = 2,
  D3DSAMP_ADDRESSW = 3,
  D3DSAMP_BORDERCOLOR = 4,
  D3DSAMP_MAGFILTER = 5,
  D3DSAMP_MINFILTER = 6,
  D3DSAMP_MIPFILTER = 7,
  D3DSAMP_MIPMAPLODBIAS = 8,
  D3DSAMP_MAXMIPLEVEL = 9,
  D3DSAMP_MAXANISOTROPY = 10,
};
// kSamplerStateCount sizes each stage's row of sampler states, indexed by a D3DSAMPLERSTATETYPE
// value, so every value must stay below 14. kSamplerStageCount is the number of stages; an
// effect's texture declaration with a stage at or above it fails.
inline constexpr uint32_t kSamplerStateCount = 14;
inline constexpr uint32_t kSamplerStageCount = 4;

enum D3DTEXTUREADDRESS : uint32_t {
  D3DTADDRESS_WRAP = 1,
  D3DTADDRESS_MIRROR = 2,
  D3DTADDRESS_CLAMP = 3,
  D3DTADDRESS_BORDER = 4,
  D3DTADDRESS_MIRRORONCE = 5,
};
// Device::StretchRect treats NONE like POINT (nearest pixel) and every other value as linear.
enum D3DTEXTUREFILTERTYPE : uint32_t {
  D3DTEXF_NONE = 0,
  D3DTEXF_POINT = 1,
  D3DTEXF_LINEAR = 2,
  D3DTEXF_ANISOTROPIC = 3,
};

// ---- Drawing -------------------------------------------------------------------

enum D3DPRIMITIVETYPE : uint32_t {
  D3DPT_POINTLIST = 1,
  D3DPT_LINELIST = 2,
  D3DPT_LINESTRIP = 3,
  D3DPT_TRIANGLELIST = 4,
  D3DPT_TRIANGLESTRIP = 5,
  D3DPT_TRIANGLEFAN = 6,
};

// Clear flags are single bits and combine with OR, e.g. D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER is 0x3.
inline constexpr DWORD D3DCLEAR_TARGET = 0x1;
inline constexpr DWORD D3DCLEAR_ZBUFFER = 0x2;
inline constexpr DWORD D3DCLEAR_STENCIL = 0x4;

// A default viewport is empty at the origin with the full 0..1 depth range; the defaulted ==
// compares all six fields.
struct D3DVIEWPORT9 {
  DWORD X = 0, Y = 0, Width = 0, Height = 0;
  float MinZ = 0.0f, MaxZ = 1.0f;
  bool operator==(const D3DVIEWPORT9&) const = default;
};

// Unlike RECT, D3DRECT has no default member values, so one declared without an initializer holds
// indeterminate coordinates.
struct D3DRECT {
  int32_t x1, y1, x2, y2;
};

struct RECT {
  int32_t left = 0, top = 0, right = 0, bottom = 0;
};

// ---- Vertex declarations ---------------------------------------------------------

enum D3DDECLTYPE : uint8_t {
  // The float types run 1 to 4 components as 0 to 3; UNUSED marks the ending element made by
  // D3DDECL_END.
  D3DDECLTYPE_FLOAT1 = 0,
  D3DDECLTYPE_FLOAT2 = 1,
  D3DDECLTYPE_FLOAT3 = 2,
  D3DDECLTYPE_FLOAT4 = 3,
  D3DDECLTYPE_D3DCOLOR = 4,
  D3DDECLTYPE_UNUSED = 17,
};
enum D3DDECLMETHOD : uint8_t { D3DDECLMETHOD_DEFAULT = 0 };
// These are the only usages Device::CreateVertexDeclaration takes, and only with the types it
// names for each.
enum D3DDECLUSAGE : uint8_t {
  D3DDECLUSAGE_POSITION = 0,
  D3DDECLUSAGE_NORMAL = 3,
  D3DDECLUSAGE_TEXCOORD = 5,
  D3DDECLUSAGE_COLOR = 10,
};

// An element array is ended by D3DDECL_END, which puts 0xFF in Stream and UNUSED in Type.
struct D3DVERTEXELEMENT9 {
  uint16_t Stream;
  uint16_t Offset;
  uint8_t Type;
  uint8_t Method;
  uint8_t Usage;
  uint8_t UsageIndex;
};
// The element that ends a declaration.
constexpr D3DVERTEXELEMENT9 D3DDECL_END() { return {0xFF, 0, D3DDECLTYPE_UNUSED, 0, 0, 0}; }

// ---- Descriptions ---------------------------------------------------------------

struct D3DSURFACE_DESC {
  // A default description is an empty surface of unknown format in the default pool, not
  // multisampled.
  D3DFORMAT Format = D3DFMT_UNKNOWN;
  D3DRESOURCETYPE Type = D3DRTYPE_SURFACE;
  DWORD Usage = 0;
  D3DPOOL Pool = D3DPOOL_DEFAULT;
  D3DMULTISAMPLE_TYPE MultiSampleType = D3DMULTISAMPLE_NONE;
  DWORD MultiSampleQuality = 0;
  UINT Width = 0;
  UINT Height = 0;
};

struct D3DLOCKED_RECT {
  // The pitch is the byte distance between rows and is signed.
  int32_t Pitch = 0;
  void* pBits = nullptr;
};

// Only the capabilities the renderer and the player look at.
struct D3DCAPS9 {
  DWORD PixelShaderVersion = 0;  // 0xFFFF0000 | major << 8 | minor
  DWORD VertexShaderVersion = 0;
  DWORD MaxAnisotropy = 0;
  DWORD MaxTextureWidth = 0;
  DWORD MaxTextureHeight = 0;
  // Example: a back buffer of 4 samples is usable when bit 3 is set, i.e. MultiSampleTypes & 0x8.
  DWORD MultiSampleTypes = 0;  // bit t-1 set: t samples usable (t >= 2)
};
// Example: D3DPS_VERSION(2, 0) is 0xFFFF0200 and D3DPS_VERSION(3, 0) is 0xFFFF0300, so two
// versions compare in order with plain < and >.
constexpr DWORD D3DPS_VERSION(DWORD major, DWORD minor) { return 0xFFFF0000u | (major << 8) | minor; }

enum D3DXIMAGE_FILEFORMAT : uint32_t {
  // The numbers of the standard file formats are consecutive from 0; GIF sits apart at 0x100 so it
  // cannot clash with them.
  D3DXIFF_BMP = 0,
  D3DXIFF_JPG = 1,
  D3DXIFF_TGA = 2,
  D3DXIFF_PNG = 3,
  D3DXIFF_DDS = 4,
  // Not a format the original numbering knows: GIF pictures load here too.
  D3DXIFF_GIF = 0x100,
};

struct D3DXIMAGE_INFO {
  UINT Width = 0;
  UINT Height = 0;
  UINT Depth = 0;
  UINT MipLevels = 0;
  D3DFORMAT Format = D3DFMT_UNKNOWN;
  D3DRESOURCETYPE ResourceType = D3DRTYPE_TEXTURE;
  D3DXIMAGE_FILEFORMAT ImageFileFormat = D3DXIFF_BMP;
};

// A palette entry as pictures report it: peFlags carries the entry's alpha.
struct PALETTEENTRY {
  // Channels are one byte each; peFlags is the alpha, not a flag set.
  uint8_t peRed = 0, peGreen = 0, peBlue = 0, peFlags = 0;
};

// ---- Results ---------------------------------------------------------------------

inline constexpr HRESULT D3D_OK = S_OK;
// MakeHr turns each fixed 32-bit value into an HRESULT; all of them have the high bit set, so
// FAILED is true for each, and callers tell them apart by equality.
inline constexpr HRESULT D3DERR_WRONGTEXTUREFORMAT = MakeHr(0x88760818u);
inline constexpr HRESULT D3DERR_NOTAVAILABLE = MakeHr(0x8876086Au);
inline constexpr HRESULT D3DERR_OUTOFVIDEOMEMORY = MakeHr(0x8876017Cu);
inline constexpr HRESULT D3DERR_INVALIDCALL = MakeHr(0x8876086Cu);
inline constexpr HRESULT D3DERR_DEVICELOST = MakeHr(0x88760868u);
inline constexpr HRESULT D3DXERR_INVALIDDATA = MakeHr(0x88760B59u);
