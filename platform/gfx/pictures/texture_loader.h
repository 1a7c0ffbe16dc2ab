// Texture creation helpers in the shape the renderer calls them: image
// information, textures and cube textures from files or memory (at the
// picture's own size or a requested one), empty textures and the cube fill.
#pragma once

#include <cstdint>
#include <string_view>

#include "platform/gfx/device/device.h"
#include "platform/gfx/pictures/picture_loader.h"

// Global, like the maths functions they go with.

HRESULT D3DXGetImageInfoFromFileInMemory(const void* data, UINT size, D3DXIMAGE_INFO* info);
HRESULT D3DXGetImageInfoFromFileW(std::u16string_view path, D3DXIMAGE_INFO* info);

// width, height: D3DX_DEFAULT, D3DX_DEFAULT_NONPOW2 or 0 take the picture's own size
// (non-power-of-two sizes are kept); other values resample to that size.
// mipLevels: 0 or D3DX_DEFAULT a full chain, D3DX_FROM_FILE the file's count.
// format: D3DFMT_UNKNOWN keeps the picture's format where a texture can hold it
// (A8R8G8B8 for palettes, 16-bit and compressed pictures, which are decoded).
// colourKey: 0 none; else texels of exactly that A8R8G8B8 value become transparent black.
// Fails with D3DERR_OUTOFVIDEOMEMORY before decoding when the device's budget is short.
HRESULT D3DXCreateTextureFromFileInMemoryEx(platform::gfx::Device* device, const void* data, UINT size, UINT width, UINT height,
                                            UINT mipLevels, DWORD usage, D3DFORMAT format, D3DPOOL pool, DWORD filter,
                                            DWORD mipFilter, D3DCOLOR colourKey, D3DXIMAGE_INFO* sourceInfo,
                                            PALETTEENTRY* palette, platform::gfx::Texture** out);
HRESULT D3DXCreateTextureFromFileExW(platform::gfx::Device* device, std::u16string_view path, UINT width, UINT height,
                                     UINT mipLevels, DWORD usage, D3DFORMAT format, D3DPOOL pool, DWORD filter,
                                     DWORD mipFilter, D3DCOLOR colourKey, D3DXIMAGE_INFO* sourceInfo,
                                     PALETTEENTRY* palette, platform::gfx::Texture** out);
HRESULT D3DXCreateTextureFromFileInMemory(platform::gfx::Device* device, const void* data, UINT size, platform::gfx::Texture** out);

// Cube textures come from cube-map DDS files only; any other picture is D3DXERR_INVALIDDATA.
HRESULT D3DXCreateCubeTextureFromFileInMemory(platform::gfx::Device* device, const void* data, UINT size, platform::gfx::CubeTexture** out);
HRESULT D3DXCreateCubeTextureFromFileW(platform::gfx::Device* device, std::u16string_view path, platform::gfx::CubeTexture** out);

HRESULT D3DXCreateCubeTexture(platform::gfx::Device* device, UINT edge, UINT mipLevels, DWORD usage, D3DFORMAT format,
                              D3DPOOL pool, platform::gfx::CubeTexture** out);

// Called once per texel of every face and level: `direction` points from the
// cube's centre through the texel's centre with its major component exactly ±1
// (not normalised); `texelSize` is the texel's extent in that space.
using LPD3DXFILL3D = void (*)(D3DXVECTOR4* out, const D3DXVECTOR3* direction, const D3DXVECTOR3* texelSize,
                              void* data);
HRESULT D3DXFillCubeTexture(platform::gfx::CubeTexture* cube, LPD3DXFILL3D function, void* data);
