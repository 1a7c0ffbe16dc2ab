// Picture headers are read by our own code (size caps, formats, palettes); the
// pixels of PNG and JPEG come from libpng and libjpeg, those of BMP and TGA
// from our own row reader, those of GIF and DDS from our own readers, all
// scaled as they are read from the file (which is never read whole, but for
// a DDS). BMP and TGA layouts the row reader does not read (16-bit texels,
// masks) come from SDL2_image, loaded when the first such picture is decoded:
// with it come libtiff, libwebp and their libraries, which every start of the
// player would otherwise map and relocate.
#include "platform/gfx/pictures/picture_loader.h"

#include <SDL2/SDL.h>
#include <SDL2/SDL_image.h>

#include <dlfcn.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <new>
#include <optional>
#include <string>

#include "platform/core/shared_module.h"
#include "platform/core/text.h"
#include "platform/gfx/device/device.h"
#include "platform/gfx/pictures/byte_order.h"
#include "platform/gfx/pictures/dds_reader.h"
#include "platform/gfx/pictures/picture_loader_gif.h"
#include "platform/gfx/pictures/picture_scaled.h"
#include "platform/gfx/pictures/scatter_sampler.h"

namespace platform::gfx {

namespace {

constexpr uint64_t kMaxFileBytes = uint64_t(512) << 20;

using byte_order::Be16;
using byte_order::Be32;
using byte_order::Le16;
using byte_order::Le32;

// What a header reader found: the header, and whether its declared size is
// over the caps (then the header's format and size are what it declares).
struct HeaderRead {
  PictureHeader* h;
  bool overCaps = false;
};

// The declared size and format; false for an empty side or one over the caps.
bool SetSize(HeaderRead& r, D3DXIMAGE_FILEFORMAT format, uint64_t width, uint64_t height) {
  PictureHeader* h = r.h;
  h->info.ImageFileFormat = format;
  h->info.Width = uint32_t(std::min<uint64_t>(width, UINT32_MAX));
  h->info.Height = uint32_t(std::min<uint64_t>(height, UINT32_MAX));
  if (width == 0 || height == 0) return false;
  if (width > kMaxPictureSide || height > kMaxPictureSide || width * height > kMaxPicturePixels) {
    r.overCaps = true;
    return false;
  }
  h->info.Depth = 1;
  h->info.MipLevels = 1;
  h->info.ResourceType = D3DRTYPE_TEXTURE;
  return true;
}

// The first bytes of a source (all of one in memory), and any other few bytes
// a header reader asks for.
class HeadView {
 public:
  explicit HeadView(const PictureSource& source) : size(source.Size()), source_(source) {
    if (source.Memory()) {
      head_ = source.Memory();
      headSize_ = size_t(size);
    } else {
      own_.resize(size_t(std::min<uint64_t>(size, kHeadBytes)));
      headSize_ = source.ReadSome(0, own_.data(), own_.size());
      head_ = own_.data();
    }
  }

  // `count` bytes at `offset`, valid until the next call; null past the end.
  const uint8_t* At(uint64_t offset, size_t count) {
    if (offset > size || count > size - offset) return nullptr;
    if (offset + count <= headSize_) return head_ + offset;
    scratch_.resize(count);
    return source_.ReadAt(offset, scratch_.data(), count) ? scratch_.data() : nullptr;
  }
  const PictureSource& Source() const { return source_; }

  const uint64_t size;

 private:
  static constexpr size_t kHeadBytes = 1 << 16;
  const PictureSource& source_;
  const uint8_t* head_ = nullptr;
  size_t headSize_ = 0;
  std::vector<uint8_t> own_, scratch_;
};

// PNG: IHDR gives size and colour type; PLTE and tRNS, which come before the
// pixels, give the palette and its alpha. The chunks are walked up to the
// first of the pixels: a file cut short after it is the decoder's to find.
bool ReadPng(HeadView& v, HeaderRead& r) {
  PictureHeader* h = r.h;
  static const uint8_t kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  const uint8_t* d = v.At(0, 33);
  if (!d || std::memcmp(d, kSignature, 8) != 0 || std::memcmp(d + 12, "IHDR", 4) != 0) return false;
  if (!SetSize(r, D3DXIFF_PNG, Be32(d + 16), Be32(d + 20))) return false;
  const uint8_t colourType = d[25];
  bool transparency = false;
  uint64_t pos = 8;
  for (;;) {
    const uint8_t* chunk = v.At(pos, 8);
    if (!chunk) return false;
    const uint32_t length = Be32(chunk);
    char type[4];
    std::memcpy(type, chunk + 4, 4);
    if (std::memcmp(type, "IDAT", 4) == 0) break;
    // Every chunk before the pixels must lie wholly inside the file.
    if (std::memcmp(type, "IEND", 4) == 0 || v.size - pos < 12 || length > v.size - pos - 12) return false;
    if (std::memcmp(type, "PLTE", 4) == 0) {
      const uint8_t* body = v.At(pos + 8, std::min<uint32_t>(length, 768));
      if (!body) return false;
      h->hasPalette = true;
      for (uint32_t i = 0; i < length / 3 && i < 256; ++i) {
        h->palette[i] = {body[3 * i], body[3 * i + 1], body[3 * i + 2], 255};
      }
    } else if (std::memcmp(type, "tRNS", 4) == 0) {
      transparency = true;
      if (colourType == 3) {
        const uint8_t* body = v.At(pos + 8, std::min<uint32_t>(length, 256));
        if (!body) return false;
        for (uint32_t i = 0; i < length && i < 256; ++i) h->palette[i].peFlags = body[i];
      }
    }
    pos += uint64_t(length) + 12;
  }
  switch (colourType) {
    case 0: h->info.Format = transparency ? D3DFMT_A8L8 : D3DFMT_L8; break;
    case 2: h->info.Format = transparency ? D3DFMT_A8R8G8B8 : D3DFMT_X8R8G8B8; break;
    case 3: h->info.Format = D3DFMT_P8; break;
    case 4: h->info.Format = D3DFMT_A8L8; break;
    case 6: h->info.Format = D3DFMT_A8R8G8B8; break;
    default: return false;
  }
  return true;
}

// Markers are read as the decoder reads them, so the size checked here is the
// size it decodes: TEM and RST0-7 stand alone, every other marker up to the
// first scan carries a length, and the frame header must come once, before the
// first scan. A file that hid one frame header from one reader and another from
// the other would pass a small size here and then decode a huge frame.
bool ReadJpeg(HeadView& v, HeaderRead& r) {
  PictureHeader* h = r.h;
  const uint64_t n = v.size;
  const uint8_t* d = v.At(0, 4);
  if (!d || d[0] != 0xFF || d[1] != 0xD8) return false;
  bool frame = false;
  uint64_t pos = 2;
  while (pos + 2 <= n) {
    const uint8_t* m = v.At(pos, 2);
    if (!m || m[0] != 0xFF) return false;
    const uint8_t marker = m[1];
    if (marker == 0xFF) {  // fill byte
      ++pos;
      continue;
    }
    if (marker == 0x01 || (marker >= 0xD0 && marker <= 0xD7)) {
      pos += 2;
      continue;
    }
    if (marker == 0xD8 || marker == 0xD9) return false;  // a second start, or the end before any scan
    if (marker == 0xDA) return frame;
    if (n - pos < 4) return false;
    const uint8_t* l = v.At(pos, 4);
    if (!l) return false;
    const size_t length = Be16(l + 2);
    if (length < 2 || length > n - pos - 2) return false;
    if (marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC) {
      if (frame || length < 8) return false;
      const uint8_t* f = v.At(pos, length + 2);
      if (!f) return false;
      const uint8_t components = f[9];
      if (length != 8 + 3 * size_t(components)) return false;
      if (!SetSize(r, D3DXIFF_JPG, Be16(f + 7), Be16(f + 5))) return false;
      h->info.Format = components == 1 ? D3DFMT_L8 : D3DFMT_X8R8G8B8;
      frame = true;
    }
    pos += length + 2;
  }
  return false;
}

bool ReadBmp(HeadView& v, HeaderRead& r) {
  PictureHeader* h = r.h;
  const uint64_t n = v.size;
  const uint8_t* d = n < 26 ? nullptr : v.At(0, size_t(std::min<uint64_t>(n, 30)));
  if (!d || d[0] != 'B' || d[1] != 'M') return false;
  const int32_t headerSize = Le32(d + 14);
  int64_t width, height;
  uint16_t bits;
  if (headerSize == 12) {
    width = Le16(d + 18);
    height = Le16(d + 20);
    bits = Le16(d + 24);
  } else if (headerSize >= 40 && n >= 30) {
    width = Le32(d + 18);
    height = Le32(d + 22);
    bits = Le16(d + 28);
  } else {
    return false;
  }
  if (height < 0) height = -height;  // top-down rows
  if (bits != 1 && bits != 4 && bits != 8 && bits != 16 && bits != 24 && bits != 32) return false;
  if (width <= 0 || !SetSize(r, D3DXIFF_BMP, uint64_t(width), uint64_t(height))) return false;
  h->info.Format = bits == 32 ? D3DFMT_X8R8G8B8 : bits == 24 ? D3DFMT_R8G8B8 : bits == 16 ? D3DFORMAT(24) : D3DFMT_P8;
  return true;
}

bool ReadGif(HeadView& v, HeaderRead& r) {
  PictureHeader* h = r.h;
  GifImage g;
  if (!ParseGif(v.Source(), &g) || !SetSize(r, D3DXIFF_GIF, g.width, g.height)) return false;
  h->info.Format = D3DFMT_P8;
  h->hasPalette = true;
  for (size_t i = 0; i < 256; ++i) {
    const bool in = i < g.colours.size() / 3;
    h->palette[i] = in ? PALETTEENTRY{g.colours[i * 3], g.colours[i * 3 + 1], g.colours[i * 3 + 2], 255}
                       : PALETTEENTRY{0, 0, 0, 255};
  }
  if (g.transparent >= 0) h->palette[size_t(g.transparent)].peFlags = 0;
  return true;
}

// TGA has no signature: the header's fields must hold values a TGA can have.
bool ReadTga(HeadView& v, HeaderRead& r) {
  PictureHeader* h = r.h;
  const uint8_t* d = v.At(0, 18);
  if (!d) return false;
  const uint8_t mapType = d[1], imageType = d[2], bits = d[16];
  const bool typeOk = imageType == 1 || imageType == 2 || imageType == 3 || imageType == 9 || imageType == 10 ||
                      imageType == 11;
  if (mapType > 1 || !typeOk || (bits != 8 && bits != 15 && bits != 16 && bits != 24 && bits != 32)) return false;
  if (!SetSize(r, D3DXIFF_TGA, Le16(d + 12), Le16(d + 14))) return false;
  if (imageType == 1 || imageType == 9) {
    h->info.Format = D3DFMT_P8;
  } else if (imageType == 3 || imageType == 11) {
    h->info.Format = D3DFMT_L8;
  } else {
    h->info.Format = bits == 32 ? D3DFMT_A8R8G8B8 : bits == 24 ? D3DFMT_R8G8B8 : D3DFORMAT(25);
  }
  return true;
}

// The name Debian's SDL2_image package gives the library this layer is built against.
constexpr char kSdlImageLibrary[] = "libSDL2_image-2.0.so.0";

struct SdlImage {
  decltype(&::IMG_LoadBMP_RW) loadBmp;
  decltype(&::IMG_LoadTGA_RW) loadTga;
};

const SdlImage* LoadSdlImage() {
  static SdlImage image{};
  void* library = OpenSystemLibrary(kSdlImageLibrary);
  if (!library) {
    const char* why = dlerror();
    Log(std::string("pictures: ") + kSdlImageLibrary + " cannot be loaded (" + (why ? why : "not found") +
        "): BMP and TGA pictures of other layouts are not shown");
    return nullptr;
  }
  if (!FindFunction(library, "IMG_LoadBMP_RW", image.loadBmp) ||
      !FindFunction(library, "IMG_LoadTGA_RW", image.loadTga)) {
    Log(std::string("pictures: ") + kSdlImageLibrary +
        " lacks a picture decoder: BMP and TGA pictures of other layouts are not shown");
    return nullptr;
  }
  return &image;
}

// Loaded once (thread-safe), said once in the log when it cannot be.
const SdlImage* TheSdlImage() {
  static const SdlImage* const image = LoadSdlImage();
  return image;
}

// The decoder of exactly the format the header names: SDL2_image's general
// loader guesses the format from the bytes and would also try SVG, XCF, PCX
// and the rest on data that only looks like them.
SDL_Surface* DecodeWithSdl(const SdlImage& image, D3DXIMAGE_FILEFORMAT format, SDL_RWops* rw) {
  switch (format) {
    case D3DXIFF_BMP: return image.loadBmp(rw);
    case D3DXIFF_TGA: return image.loadTga(rw);
    default: return nullptr;
  }
}

const char* PictureFormatName(D3DXIMAGE_FILEFORMAT format) {
  switch (format) {
    case D3DXIFF_BMP: return "BMP";
    case D3DXIFF_JPG: return "JPEG";
    case D3DXIFF_TGA: return "TGA";
    case D3DXIFF_PNG: return "PNG";
    case D3DXIFF_DDS: return "DDS";
    case D3DXIFF_GIF: return "GIF";
    default: return "picture";
  }
}

void LogRefused(std::string_view name, size_t size, const PictureHeader& header, uint64_t cost,
                uint64_t budget = kDecodeBudgetBytes) {
  Log("pictures: " + PictureLogName(name, size, header) + " is refused for its size: decoding it would take " +
      std::to_string((cost + (1 << 20) - 1) >> 20) + " MB, more than " + std::to_string(budget >> 20) + " MB");
}

void LogTooShort(std::string_view name, size_t size, const PictureHeader& header) {
  Log("pictures: " + PictureLogName(name, size, header) + " is refused for its size: its " + std::to_string(size) +
      " bytes cannot hold the texels it declares");
}

void LogOverCaps(std::string_view name, size_t size, const PictureHeader& header) {
  Log("pictures: " + PictureLogName(name, size, header) + " is refused for its size: no picture may be over " +
      std::to_string(kMaxPictureSide) + " texels a side or " + std::to_string(kMaxPicturePixels) + " texels in all");
}

void LogShrunk(std::string_view name, size_t size, const PictureHeader& header, uint32_t width, uint32_t height) {
  Log("pictures: " + PictureLogName(name, size, header) + " is decoded at " + std::to_string(width) + " x " +
      std::to_string(height) + " for its size");
}

// Bytes a picture decoded whole holds at its peak: the texels of the result
// and the decoder's own copy (SDL2_image's surface at the file's depth); the
// DDS reader writes straight into the result.
uint64_t WholeDecodingCost(const PictureHeader& header) {
  const uint64_t faces = header.info.ResourceType == D3DRTYPE_CUBETEXTURE ? 6 : 1;
  const uint64_t texels = uint64_t(header.info.Width) * header.info.Height * faces;
  uint64_t own = 0;
  switch (header.info.ImageFileFormat) {
    case D3DXIFF_BMP:
    case D3DXIFF_TGA: {
      const D3DFORMAT f = header.info.Format;
      const uint64_t bytes = f == D3DFMT_P8 || f == D3DFMT_L8 ? 1 : f == D3DFMT_R8G8B8 ? 3
                             : f == D3DFMT_X8R8G8B8 || f == D3DFMT_A8R8G8B8 ? 4 : 2;
      own = (uint64_t(header.info.Width) * bytes + 3) / 4 * 4 * header.info.Height;
      break;
    }
    default:
      break;
  }
  return texels * 4 + own;
}

// An 8-bit palette surface into B, G, R, A texels, rows width * 4 apart.
void PaletteToBgra(const SDL_Surface& surface, uint8_t* out) {
  const SDL_Palette& palette = *surface.format->palette;
  uint32_t colours[256];
  for (int i = 0; i < 256; ++i) {
    const SDL_Color c = i < palette.ncolors ? palette.colors[i] : SDL_Color{0, 0, 0, 255};
    colours[i] = uint32_t(c.b) | uint32_t(c.g) << 8 | uint32_t(c.r) << 16 | uint32_t(c.a) << 24;
  }
  // A colour key (a TGA's transparent index) is a texel of no alpha.
  Uint32 key = 0;
  if (SDL_GetColorKey(const_cast<SDL_Surface*>(&surface), &key) == 0 && key < 256) colours[key] &= 0x00FFFFFFu;
  for (int y = 0; y < surface.h; ++y) {
    const auto* row = static_cast<const uint8_t*>(surface.pixels) + size_t(y) * size_t(surface.pitch);
    for (int x = 0; x < surface.w; ++x, out += 4) std::memcpy(out, &colours[row[x]], 4);
  }
}

}  // namespace

std::string PictureLogName(std::string_view name, size_t size, const PictureHeader& header) {
  std::string text = name.empty() ? "a picture of " + std::to_string(size) + " bytes" : "\"" + std::string(name) + "\"";
  text += std::string(" (") + PictureFormatName(header.info.ImageFileFormat) + ", " +
          std::to_string(header.info.Width) + " x " + std::to_string(header.info.Height) + ")";
  return text;
}

HRESULT ReadPictureHeader(const uint8_t* data, size_t size, PictureHeader* out) {
  return ReadPictureHeaderSaid(data, size, out, std::nullopt);
}

HRESULT ReadPictureHeaderSaid(const uint8_t* data, size_t size, PictureHeader* out,
                              std::optional<std::string_view> name) {
  if (!out) return E_POINTER;
  if (!data || size == 0) return D3DXERR_INVALIDDATA;
  return ReadPictureHeaderSaid(PictureSource(data, size), out, name);
}

HRESULT ReadPictureHeaderSaid(const PictureSource& source, PictureHeader* out, std::optional<std::string_view> name) {
  if (!out) return E_POINTER;
  const uint64_t size = source.Size();
  if (size == 0) return D3DXERR_INVALIDDATA;
  *out = PictureHeader{};
  HeadView view(source);
  if (const uint8_t* magic = view.At(0, 4); magic && std::memcmp(magic, "DDS ", 4) == 0) {
    // A DDS's levels are checked against its length, not read.
    const uint8_t* data = view.At(0, kDdsHeaderBytes);
    if (!data) return D3DXERR_INVALIDDATA;
    const HRESULT hr = ReadDdsHeader(data, size, out);
    if (FAILED(hr) && name && size >= 20) {
      // The declared size of a DDS refused for it.
      PictureHeader declared;
      HeaderRead r{&declared};
      if (!SetSize(r, D3DXIFF_DDS, Le32(data + 16), Le32(data + 12)) && r.overCaps) {
        LogOverCaps(*name, size_t(size), declared);
      }
    }
    return hr;
  }
  // Each reader is tried on a header of its own: one that fails leaves nothing
  // behind for the next. A declared size over the caps ends the search (a
  // format with a signature is not read again as a TGA, which has none).
  using Reader = bool (*)(HeadView&, HeaderRead&);
  for (Reader read : {Reader(ReadPng), Reader(ReadJpeg), Reader(ReadBmp), Reader(ReadGif), Reader(ReadTga)}) {
    PictureHeader header;
    HeaderRead r{&header};
    if (read(view, r)) {
      *out = header;
      // Without a palette of the file's own (or one without transparency), every entry is opaque.
      if (!out->hasPalette) {
        for (auto& e : out->palette) e.peFlags = 255;
      }
      return S_OK;
    }
    if (r.overCaps) {
      if (name) LogOverCaps(*name, size_t(size), header);
      return D3DXERR_INVALIDDATA;
    }
  }
  return D3DXERR_INVALIDDATA;
}

HRESULT DecodePicture(const uint8_t* data, size_t size, DecodedPicture* out, uint32_t largestSide,
                      std::string_view name) {
  if (!out) return E_POINTER;
  if (!data || size == 0) return D3DXERR_INVALIDDATA;
  return DecodePicture(PictureSource(data, size), out, largestSide, name);
}

namespace {

// A file's bytes for SDL2_image, read where it asks for them.
SDL_RWops* FileRw(const PictureSource& source) {
  SDL_RWops* rw = SDL_AllocRW();
  if (!rw) return nullptr;
  struct At {
    const PictureSource* source;
    uint64_t position;
  };
  auto* at = new (std::nothrow) At{&source, 0};
  if (!at) {
    SDL_FreeRW(rw);
    return nullptr;
  }
  rw->hidden.unknown.data1 = at;
  rw->size = [](SDL_RWops* self) -> Sint64 {
    return Sint64(static_cast<At*>(self->hidden.unknown.data1)->source->Size());
  };
  rw->seek = [](SDL_RWops* self, Sint64 offset, int whence) -> Sint64 {
    auto* a = static_cast<At*>(self->hidden.unknown.data1);
    const Sint64 base = whence == RW_SEEK_SET ? 0 : whence == RW_SEEK_CUR ? Sint64(a->position)
                                                                           : Sint64(a->source->Size());
    if (base + offset < 0) return SDL_SetError("seek before the start");
    a->position = uint64_t(base + offset);
    return Sint64(a->position);
  };
  rw->read = [](SDL_RWops* self, void* out, size_t size, size_t count) -> size_t {
    auto* a = static_cast<At*>(self->hidden.unknown.data1);
    if (size == 0 || count == 0) return 0;
    const size_t got = a->source->ReadSome(a->position, out, size * std::min(count, SIZE_MAX / size));
    a->position += got;
    return got / size;
  };
  rw->write = [](SDL_RWops*, const void*, size_t, size_t) -> size_t { return 0; };
  rw->close = [](SDL_RWops* self) -> int {
    delete static_cast<At*>(self->hidden.unknown.data1);
    SDL_FreeRW(self);
    return 0;
  };
  return rw;
}

}  // namespace

HRESULT DecodePicture(const PictureSource& source, DecodedPicture* out, uint32_t largestSide,
                      std::string_view name) {
  if (!out) return E_POINTER;
  const size_t size = size_t(source.Size());
  PictureHeader header;
  HRESULT hr = ReadPictureHeaderSaid(source, &header, name);
  if (FAILED(hr)) return hr;
  const uint32_t width = header.info.Width, height = header.info.Height;
  const D3DXIMAGE_FILEFORMAT format = header.info.ImageFileFormat;
  if (format == D3DXIFF_PNG || format == D3DXIFF_JPG || format == D3DXIFF_GIF) {
    // The passes of an interlaced picture are summed at the shown size beside it.
    uint8_t interlace = 0;
    if (format == D3DXIFF_PNG) source.ReadAt(28, &interlace, 1);
    GifImage gif;
    if (format == D3DXIFF_GIF) ParseGif(source, &gif);  // succeeded in ReadPictureHeader
    const bool scattered = interlace != 0 || format == D3DXIFF_GIF;
    auto cost = [&](uint32_t factor) {
      const uint64_t texels = uint64_t(ScaledSide(width, factor)) * ScaledSide(height, factor);
      return texels * 4 + (scattered ? ScatterSampler::ExtraBytes(texels, factor) : 0);
    };
    uint32_t factor = ShrinkFactor(width, height, largestSide);
    while (cost(factor) > kDecodeBudgetBytes) ++factor;
    uint64_t tooCostly = 0;
    bool cut = false;
    if (format == D3DXIFF_GIF) {
      hr = HrGuard([&] {
        out->faces.resize(1);
        DecodeGif(source, gif, factor, &out->faces[0], &cut);
        out->width = ScaledSide(width, factor);
        out->height = ScaledSide(height, factor);
      });
      // Shown as far as its data goes.
      if (SUCCEEDED(hr) && cut) {
        Log("pictures: " + PictureLogName(name, size, header) + " is damaged: its file ends before its end");
      }
    } else if (format == D3DXIFF_PNG) {
      // A file cut short is shown as far as it goes.
      hr = DecodePngScaled(source, width, height, factor, out, &cut);
      if (cut) {
        Log("pictures: " + PictureLogName(name, size, header) + " is damaged: its file ends before its end");
      } else if (hr == D3DXERR_INVALIDDATA) {
        Log("pictures: " + PictureLogName(name, size, header) + " is damaged: its rows do not decode");
      }
    } else {
      hr = DecodeJpegScaled(source, width, height, factor, out, &tooCostly);
    }
    if (tooCostly > 0) LogRefused(name, size, header, tooCostly, kProgressiveDecodeBudgetBytes);
    if (SUCCEEDED(hr)) {
      out->header = header;
      if (factor > 1) LogShrunk(name, size, header, out->width, out->height);
    }
    return hr;
  }
  // A BMP or TGA of a layout the row reader reads, whose bytes hold its
  // texels, is read row by row: at its own size where decoding it whole
  // would fit the budget, else into a picture no larger than asked for.
  const uint64_t cost = WholeDecodingCost(header);
  if (format == D3DXIFF_BMP || format == D3DXIFF_TGA) {
    switch (CheckRowReading(source, header)) {
      case RowReading::Readable: {
        uint32_t factor = cost > kDecodeBudgetBytes ? ShrinkFactor(width, height, largestSide) : 1;
        while (uint64_t(ScaledSide(width, factor)) * ScaledSide(height, factor) * 4 > kDecodeBudgetBytes) ++factor;
        hr = DecodeRowsScaled(source, header, factor, out);
        if (hr == D3DXERR_INVALIDDATA) {
          Log("pictures: " + PictureLogName(name, size, header) + " is damaged: its runs end before its last texel");
        } else if (SUCCEEDED(hr) && factor > 1) {
          LogShrunk(name, size, header, out->width, out->height);
        }
        return hr;
      }
      case RowReading::TooShort:
        LogTooShort(name, size, header);
        return D3DXERR_INVALIDDATA;
      case RowReading::OtherLayout:
        break;
    }
  }
  // Another layout: decoded whole when not much more than the file itself;
  // the decoder's own copy of the picture counts with the result.
  if (cost > std::max<uint64_t>(kDecodeBudgetBytes, uint64_t(size) * 4)) {
    LogRefused(name, size, header, cost);
    return D3DXERR_INVALIDDATA;
  }
  if (format == D3DXIFF_DDS) return DecodeDds(source, out);
  const SdlImage* image = TheSdlImage();
  if (!image) return E_FAIL;
  SDL_RWops* rw = source.Memory() ? SDL_RWFromConstMem(source.Memory(), int(std::min<size_t>(size, 0x7FFFFFFF)))
                                  : FileRw(source);
  if (!rw) return E_OUTOFMEMORY;
  SDL_Surface* surface = DecodeWithSdl(*image, header.info.ImageFileFormat, rw);
  SDL_RWclose(rw);
  if (!surface) return D3DXERR_INVALIDDATA;
  // The decoder must agree with the header we capped by.
  if (uint32_t(surface->w) != header.info.Width || uint32_t(surface->h) != header.info.Height) {
    SDL_FreeSurface(surface);
    return D3DXERR_INVALIDDATA;
  }
  hr = HrGuard([&]() -> HRESULT {
    out->header = header;
    out->width = uint32_t(surface->w);
    out->height = uint32_t(surface->h);
    out->faces.assign(1, std::vector<uint8_t>(size_t(surface->w) * size_t(surface->h) * 4));
    // ARGB8888 words are B, G, R, A bytes on a little-endian machine: A8R8G8B8
    // as is. Converted straight into the result, without a converted copy of
    // the whole picture (the decoders give palette pictures one byte a texel);
    // another palette layout needs SDL's own conversion.
    if (surface->format->format == SDL_PIXELFORMAT_INDEX8 && surface->format->palette) {
      SDL_LockSurface(surface);
      PaletteToBgra(*surface, out->faces[0].data());
      SDL_UnlockSurface(surface);
      return S_OK;
    }
    if (!SDL_ISPIXELFORMAT_INDEXED(surface->format->format)) {
      SDL_LockSurface(surface);
      const int converted = SDL_ConvertPixels(surface->w, surface->h, surface->format->format, surface->pixels,
                                              surface->pitch, SDL_PIXELFORMAT_ARGB8888, out->faces[0].data(),
                                              surface->w * 4);
      SDL_UnlockSurface(surface);
      if (converted == 0) return S_OK;
    }
    SDL_Surface* argb = SDL_ConvertSurfaceFormat(surface, SDL_PIXELFORMAT_ARGB8888, 0);
    if (!argb) return E_OUTOFMEMORY;
    SDL_LockSurface(argb);
    for (int y = 0; y < argb->h; ++y) {
      std::memcpy(out->faces[0].data() + size_t(y) * size_t(argb->w) * 4,
                  static_cast<const uint8_t*>(argb->pixels) + size_t(y) * size_t(argb->pitch), size_t(argb->w) * 4);
    }
    SDL_UnlockSurface(argb);
    SDL_FreeSurface(argb);
    return S_OK;
  });
  SDL_FreeSurface(surface);
  return hr;
}

HRESULT ReadPictureFile(std::u16string_view path, std::vector<uint8_t>* out) {
  if (!out) return E_POINTER;
  const std::string name = platform::Utf16ToUtf8(path);
  // Opening never waits (a pipe named like a picture would wait for a writer),
  // and only regular files are read.
  const int fd = ::open(name.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
  if (fd < 0) return D3DXERR_INVALIDDATA;
  struct stat st {};
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || uint64_t(st.st_size) > kMaxFileBytes) {
    ::close(fd);
    return D3DXERR_INVALIDDATA;
  }
  HRESULT hr = HrGuard([&]() -> HRESULT {
    out->clear();
    out->reserve(size_t(st.st_size));
    uint8_t buffer[65536];
    for (;;) {
      const ssize_t got = ::read(fd, buffer, sizeof buffer);
      if (got < 0 && errno == EINTR) continue;
      if (got < 0) return D3DXERR_INVALIDDATA;
      if (got == 0) return S_OK;
      if (out->size() + size_t(got) > kMaxFileBytes) return D3DXERR_INVALIDDATA;
      out->insert(out->end(), buffer, buffer + got);
    }
  });
  ::close(fd);
  return hr;
}

}  // namespace platform::gfx
