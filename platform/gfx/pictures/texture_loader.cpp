// Pictures into textures: header first (size, format, budget), then decoding,
// resampling to the requested size and conversion to the texture's format.
#include "platform/gfx/pictures/texture_loader.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>

#include "platform/core/text.h"

using platform::gfx::BaseTexture;
using platform::gfx::ComPtr;
using platform::gfx::CubeTexture;
using platform::gfx::DecodedPicture;
using platform::gfx::Device;
using platform::gfx::PictureHeader;
using platform::gfx::Texture;

namespace {

// The format a texture made from a picture of format `f` gets.
D3DFORMAT StorableFormat(D3DFORMAT f) {
  switch (f) {
    case D3DFMT_A8R8G8B8:
    case D3DFMT_X8R8G8B8:
    case D3DFMT_L8:
    case D3DFMT_A8L8:
      return f;
    case D3DFMT_R8G8B8:
    case D3DFMT_R5G6B5:
      return D3DFMT_X8R8G8B8;
    default:
      return D3DFMT_A8R8G8B8;
  }
}

bool OwnSize(UINT v) { return v == 0 || v == D3DX_DEFAULT || v == D3DX_DEFAULT_NONPOW2 || v == D3DX_FROM_FILE; }

// Bilinear resampling of BGRA texels (also used for halving under memory
// pressure); texels already of the size are taken as they are.
std::vector<uint8_t> Resample(std::vector<uint8_t>&& src, uint32_t sw, uint32_t sh, uint32_t dw, uint32_t dh) {
  if (sw == dw && sh == dh) return std::move(src);
  std::vector<uint8_t> dst(size_t(dw) * dh * 4);
  for (uint32_t y = 0; y < dh; ++y) {
    const float fy = std::clamp((float(y) + 0.5f) * float(sh) / float(dh) - 0.5f, 0.0f, float(sh - 1));
    const uint32_t y0 = uint32_t(fy), y1 = std::min(y0 + 1, sh - 1);
    const float ty = fy - float(y0);
    for (uint32_t x = 0; x < dw; ++x) {
      const float fx = std::clamp((float(x) + 0.5f) * float(sw) / float(dw) - 0.5f, 0.0f, float(sw - 1));
      const uint32_t x0 = uint32_t(fx), x1 = std::min(x0 + 1, sw - 1);
      const float tx = fx - float(x0);
      for (int c = 0; c < 4; ++c) {
        auto at = [&](uint32_t xx, uint32_t yy) { return float(src[(size_t(yy) * sw + xx) * 4 + c]); };
        const float top = at(x0, y0) + (at(x1, y0) - at(x0, y0)) * tx;
        const float bottom = at(x0, y1) + (at(x1, y1) - at(x0, y1)) * tx;
        dst[(size_t(y) * dw + x) * 4 + c] = uint8_t(std::lround(top + (bottom - top) * ty));
      }
    }
  }
  return dst;
}

// BGRA texels into level 0 of a face in the texture's own format.
void Store(const std::vector<uint8_t>& bgra, BaseTexture* t, UINT face) {
  uint8_t* dst = t->Bits(face, 0);
  const size_t n = size_t(t->Width()) * t->Height();
  switch (t->Format()) {
    case D3DFMT_A8R8G8B8:
    case D3DFMT_X8R8G8B8:
      std::memcpy(dst, bgra.data(), n * 4);
      break;
    case D3DFMT_R8G8B8:
      for (size_t i = 0; i < n; ++i) std::memcpy(dst + 3 * i, &bgra[4 * i], 3);
      break;
    case D3DFMT_L8:
    case D3DFMT_A8L8: {
      const size_t bpp = t->Format() == D3DFMT_L8 ? 1 : 2;
      for (size_t i = 0; i < n; ++i) {
        const uint8_t* p = &bgra[4 * i];
        dst[bpp * i] = uint8_t(std::lround(0.299f * float(p[2]) + 0.587f * float(p[1]) + 0.114f * float(p[0])));
        if (bpp == 2) dst[bpp * i + 1] = p[3];
      }
      break;
    }
    default:
      break;
  }
}

// Reads the whole file at `path` (a cube map's DDS) and hands its bytes to `load`.
template <typename Load>
HRESULT FromFile(std::u16string_view path, Load load) {
  std::vector<uint8_t> bytes;
  const HRESULT hr = platform::gfx::ReadPictureFile(path, &bytes);
  return FAILED(hr) ? hr : load(bytes.data(), UINT(bytes.size()));
}

HRESULT CheckSize(const PictureHeader& header, UINT width, UINT height, UINT* w, UINT* h) {
  *w = OwnSize(width) ? header.info.Width : width;
  *h = OwnSize(height) ? header.info.Height : height;
  if (*w == 0 || *h == 0 || *w > platform::gfx::kMaxPictureSide || *h > platform::gfx::kMaxPictureSide) return D3DERR_INVALIDCALL;
  return S_OK;
}

// A picture's texture never needs more than the device's largest texture, nor
// much more than the screen it is shown on: the next power of two above the
// back buffer's larger side (2048 at least, so that a small window does not
// blur what a full screen would show sharp).
UINT LargestUsefulSide(Device* device) {
  D3DCAPS9 caps{};
  UINT largest = platform::gfx::kMaxPictureSide;
  if (SUCCEEDED(device->GetDeviceCaps(&caps)) && caps.MaxTextureWidth > 0 && caps.MaxTextureHeight > 0) {
    largest = std::min<UINT>(largest, UINT(std::min(caps.MaxTextureWidth, caps.MaxTextureHeight)));
  }
  UINT screen = 2048;
  while (screen < std::max(device->BackBufferWidth(), device->BackBufferHeight()) && screen < largest) screen *= 2;
  return std::min(largest, screen);
}

// The picture's own size brought within `largest`, its proportions kept.
void FitWithin(UINT largest, UINT* w, UINT* h) {
  const UINT side = std::max(*w, *h);
  if (side <= largest) return;
  *w = std::max<UINT>(1, UINT(uint64_t(*w) * largest / side));
  *h = std::max<UINT>(1, UINT(uint64_t(*h) * largest / side));
}

}  // namespace

HRESULT D3DXGetImageInfoFromFileInMemory(const void* data, UINT size, D3DXIMAGE_INFO* info) {
  if (!data || !info) return D3DERR_INVALIDCALL;
  PictureHeader header;
  const HRESULT hr = platform::gfx::ReadPictureHeader(static_cast<const uint8_t*>(data), size, &header);
  if (SUCCEEDED(hr)) *info = header.info;
  return hr;
}

HRESULT D3DXGetImageInfoFromFileW(std::u16string_view path, D3DXIMAGE_INFO* info) {
  if (!info) return D3DERR_INVALIDCALL;
  platform::gfx::PictureSource source(nullptr, 0);
  HRESULT hr = platform::gfx::PictureSource::Open(path, &source);
  if (FAILED(hr)) return hr;
  PictureHeader header;
  hr = platform::gfx::ReadPictureHeaderSaid(source, &header, std::nullopt);
  if (SUCCEEDED(hr)) *info = header.info;
  return hr;
}

namespace {

// `name` is the picture's path for the log, empty for a picture in memory.
HRESULT TextureFromSource(Device* device, const platform::gfx::PictureSource& source, UINT width, UINT height,
                          UINT mipLevels, DWORD usage, D3DFORMAT format, D3DPOOL pool, D3DCOLOR colourKey,
                          D3DXIMAGE_INFO* sourceInfo, PALETTEENTRY* palette, Texture** out, std::string_view name) {
  const size_t size = size_t(source.Size());
  PictureHeader header;
  HRESULT hr = platform::gfx::ReadPictureHeaderSaid(source, &header, name);
  if (FAILED(hr)) return hr;
  if (sourceInfo) *sourceInfo = header.info;
  if (palette) std::copy(header.palette.begin(), header.palette.end(), palette);
  UINT w, h;
  hr = CheckSize(header, width, height, &w, &h);
  if (FAILED(hr)) return hr;
  if (OwnSize(width) && OwnSize(height)) FitWithin(LargestUsefulSide(device), &w, &h);
  const D3DFORMAT storeAs =
      (format == D3DFMT_UNKNOWN || format == D3DFORMAT(D3DX_DEFAULT)) ? StorableFormat(header.info.Format) : format;
  if (platform::gfx::BytesPerPixel(storeAs) == 0) return D3DERR_INVALIDCALL;
  if (mipLevels == D3DX_FROM_FILE) mipLevels = header.info.MipLevels;
  // A picture whose texture does not fit the budget is never decoded; the
  // texture's memory is taken once the decoder has given its own back (a
  // progressive JPEG's coefficients would otherwise be held beside it).
  hr = device->CheckTexture(w, h, mipLevels, storeAs, pool);
  if (FAILED(hr)) return hr;
  // Decoded no larger than the texture needs (within a whole factor of it).
  DecodedPicture picture;
  hr = platform::gfx::DecodePicture(source, &picture, std::max(w, h), name);
  if (FAILED(hr)) return hr;
  // A picture brought within the screen's size here (the decoder said so
  // where it decoded it smaller itself).
  if (picture.width == header.info.Width && picture.height == header.info.Height && OwnSize(width) &&
      OwnSize(height) && (w < header.info.Width || h < header.info.Height)) {
    platform::gfx::Log("pictures: " + platform::gfx::PictureLogName(name, size, header) + " is shown at " +
                       std::to_string(w) + " x " + std::to_string(h) + " for its size");
  }
  // The decoded picture is brought to the texture's size and let go before
  // the texture takes its own memory.
  std::vector<uint8_t> texels;
  hr = HrGuard([&] {
    texels = Resample(std::move(picture.faces[0]), picture.width, picture.height, w, h);
    picture.faces = {};
  });
  if (FAILED(hr)) return hr;
  ComPtr<Texture> texture;
  hr = device->CreateTexture(w, h, mipLevels, usage, storeAs, pool, texture.ReleaseAndGetAddressOf());
  if (FAILED(hr)) return hr;
  return HrGuard([&] {
    if (colourKey) {
      for (size_t i = 0; i < texels.size(); i += 4) {
        const D3DCOLOR c = D3DCOLOR(texels[i]) | D3DCOLOR(texels[i + 1]) << 8 | D3DCOLOR(texels[i + 2]) << 16 |
                           D3DCOLOR(texels[i + 3]) << 24;
        if (c == colourKey) std::memset(&texels[i], 0, 4);
      }
    }
    Store(texels, texture.Get(), 0);
    texels = {};
    texture->UpdateMipLevels();
    *out = texture.Detach();
  });
}

}  // namespace

HRESULT D3DXCreateTextureFromFileInMemoryEx(Device* device, const void* data, UINT size, UINT width, UINT height,
                                            UINT mipLevels, DWORD usage, D3DFORMAT format, D3DPOOL pool,
                                            DWORD /*filter*/, DWORD /*mipFilter*/, D3DCOLOR colourKey,
                                            D3DXIMAGE_INFO* sourceInfo, PALETTEENTRY* palette, Texture** out) {
  if (!out) return D3DERR_INVALIDCALL;
  *out = nullptr;
  if (!device || !data || size == 0) return D3DERR_INVALIDCALL;
  return TextureFromSource(device, platform::gfx::PictureSource(static_cast<const uint8_t*>(data), size), width,
                           height, mipLevels, usage, format, pool, colourKey, sourceInfo, palette, out, {});
}

HRESULT D3DXCreateTextureFromFileExW(Device* device, std::u16string_view path, UINT width, UINT height,
                                     UINT mipLevels, DWORD usage, D3DFORMAT format, D3DPOOL pool, DWORD /*filter*/,
                                     DWORD /*mipFilter*/, D3DCOLOR colourKey, D3DXIMAGE_INFO* sourceInfo,
                                     PALETTEENTRY* palette, Texture** out) {
  if (!out) return D3DERR_INVALIDCALL;
  *out = nullptr;
  if (!device) return D3DERR_INVALIDCALL;
  const std::string name = platform::Utf16ToUtf8(path);
  // The file is read as it is decoded, never whole.
  platform::gfx::PictureSource source(nullptr, 0);
  const HRESULT hr = platform::gfx::PictureSource::Open(name, &source);
  if (FAILED(hr)) return hr;
  if (source.Size() == 0) return D3DERR_INVALIDCALL;
  return TextureFromSource(device, source, width, height, mipLevels, usage, format, pool, colourKey, sourceInfo,
                           palette, out, name);
}

HRESULT D3DXCreateTextureFromFileInMemory(Device* device, const void* data, UINT size, Texture** out) {
  return D3DXCreateTextureFromFileInMemoryEx(device, data, size, D3DX_DEFAULT, D3DX_DEFAULT, D3DX_DEFAULT, 0,
                                             D3DFMT_UNKNOWN, D3DPOOL_MANAGED, D3DX_DEFAULT, D3DX_DEFAULT, 0, nullptr,
                                             nullptr, out);
}

HRESULT D3DXCreateCubeTextureFromFileInMemory(Device* device, const void* data, UINT size, CubeTexture** out) {
  if (!out) return D3DERR_INVALIDCALL;
  *out = nullptr;
  if (!device || !data || size == 0) return D3DERR_INVALIDCALL;
  const auto* bytes = static_cast<const uint8_t*>(data);
  PictureHeader header;
  HRESULT hr = platform::gfx::ReadPictureHeader(bytes, size, &header);
  if (FAILED(hr)) return hr;
  if (header.info.ResourceType != D3DRTYPE_CUBETEXTURE) return D3DXERR_INVALIDDATA;
  ComPtr<CubeTexture> cube;
  hr = device->CreateCubeTexture(header.info.Width, D3DX_DEFAULT, 0, StorableFormat(header.info.Format),
                                 D3DPOOL_MANAGED, cube.ReleaseAndGetAddressOf());
  if (FAILED(hr)) return hr;
  DecodedPicture picture;
  hr = platform::gfx::DecodePicture(bytes, size, &picture);
  if (FAILED(hr)) return hr;
  return HrGuard([&] {
    for (UINT face = 0; face < 6; ++face) Store(picture.faces[face], cube.Get(), face);
    cube->UpdateMipLevels();
    *out = cube.Detach();
  });
}

HRESULT D3DXCreateCubeTextureFromFileW(Device* device, std::u16string_view path, CubeTexture** out) {
  if (!out) return D3DERR_INVALIDCALL;
  *out = nullptr;
  return FromFile(path, [&](const uint8_t* data, UINT size) {
    return D3DXCreateCubeTextureFromFileInMemory(device, data, size, out);
  });
}

HRESULT D3DXCreateCubeTexture(Device* device, UINT edge, UINT mipLevels, DWORD usage, D3DFORMAT format, D3DPOOL pool,
                              CubeTexture** out) {
  if (!device) return D3DERR_INVALIDCALL;
  return device->CreateCubeTexture(edge, mipLevels, usage, format, pool, out);
}

HRESULT D3DXFillCubeTexture(CubeTexture* cube, LPD3DXFILL3D function, void* data) {
  if (!cube || !function) return D3DERR_INVALIDCALL;
  const uint32_t bpp = platform::gfx::BytesPerPixel(cube->Format());
  const D3DFORMAT format = cube->Format();
  if (format != D3DFMT_A8R8G8B8 && format != D3DFMT_X8R8G8B8 && format != D3DFMT_R8G8B8) return D3DERR_INVALIDCALL;
  // Rounds half away from zero as lround does: the sum is exact in double and
  // never negative, so truncating it is the rounding, without a library call
  // for each of the cube's texels.
  auto byte = [](float v) { return uint8_t(double(std::clamp(v, 0.0f, 1.0f) * 255.0f) + 0.5); };
  for (UINT level = 0; level < cube->GetLevelCount(); ++level) {
    const UINT size = cube->LevelWidth(level);
    const D3DXVECTOR3 texel(2.0f / float(size), 2.0f / float(size), 0.0f);
    for (UINT face = 0; face < 6; ++face) {
      uint8_t* bits = cube->Bits(face, level);
      for (UINT y = 0; y < size; ++y) {
        for (UINT x = 0; x < size; ++x) {
          // Texel centre in [-1, 1] across the face, s to the right and t down.
          const float s = (float(x) + 0.5f) / float(size) * 2.0f - 1.0f;
          const float t = (float(y) + 0.5f) / float(size) * 2.0f - 1.0f;
          D3DXVECTOR3 d;
          switch (face) {
            case 0: d = D3DXVECTOR3(1.0f, -t, -s); break;
            case 1: d = D3DXVECTOR3(-1.0f, -t, s); break;
            case 2: d = D3DXVECTOR3(s, 1.0f, t); break;
            case 3: d = D3DXVECTOR3(s, -1.0f, -t); break;
            case 4: d = D3DXVECTOR3(s, -t, 1.0f); break;
            default: d = D3DXVECTOR3(-s, -t, -1.0f); break;
          }
          D3DXVECTOR4 colour(0, 0, 0, 0);
          function(&colour, &d, &texel, data);
          uint8_t* p = bits + (size_t(y) * size + x) * bpp;
          p[0] = byte(colour.z);
          p[1] = byte(colour.y);
          p[2] = byte(colour.x);
          if (bpp == 4) p[3] = byte(colour.w);
        }
      }
    }
  }
  cube->MarkChanged();
  return D3D_OK;
}
