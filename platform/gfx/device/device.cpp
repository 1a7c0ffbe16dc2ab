// The state half of the device, shared by every back end: states with the
// Direct3D defaults, textures and surfaces held in system memory, the budget.
#include "platform/gfx/device/device.h"

#include "platform/gfx/backend/device_backend.h"
#include "platform/gfx/device/fvf.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <mutex>

namespace platform::gfx {

namespace {

std::mutex g_logMutex;
LogSink g_logSink;

constexpr UINT kMaxTextureSize = 16384;


UINT FullChain(UINT w, UINT h) {
  UINT levels = 1;
  while (w > 1 || h > 1) {
    w = std::max(1u, w / 2);
    h = std::max(1u, h / 2);
    ++levels;
  }
  return levels;
}

uint64_t TextureBytes(UINT w, UINT h, UINT levels, UINT faces, uint32_t bpp) {
  uint64_t total = 0;
  for (UINT l = 0; l < levels; ++l) {
    total += uint64_t(std::max(1u, w >> l)) * std::max(1u, h >> l) * bpp;
  }
  return total * faces;
}

}  // namespace

void SetLogSink(LogSink sink) {
  std::lock_guard lock(g_logMutex);
  g_logSink = std::move(sink);
}

void Log(std::string_view line) {
  std::lock_guard lock(g_logMutex);
  if (g_logSink) {
    g_logSink(line);
  } else {
    std::fprintf(stderr, "gfx: %.*s\n", int(line.size()), line.data());
  }
}

bool VideoMemory::Take(uint64_t bytes) {
  if (bytes > budget_ || used_ > budget_ - bytes) return false;
  used_ += bytes;
  return true;
}

uint32_t BytesPerPixel(D3DFORMAT format) {
  switch (format) {
    case D3DFMT_A8R8G8B8:
    case D3DFMT_X8R8G8B8:
      return 4;
    case D3DFMT_R8G8B8:
      return 3;
    case D3DFMT_A8L8:
    case D3DFMT_R5G6B5:
      return 2;
    case D3DFMT_L8:
    case D3DFMT_A8:
      return 1;
    default:
      return 0;
  }
}

VertexLayout LayoutFromFvf(DWORD fvf) {
  VertexLayout l;
  if ((fvf & D3DFVF_POSITION_MASK) != D3DFVF_XYZ) return l;
  uint32_t offset = 0;
  l.position = 0;
  offset += 12;
  if (fvf & D3DFVF_NORMAL) {
    l.normal = int32_t(offset);
    offset += 12;
  }
  if (fvf & D3DFVF_DIFFUSE) {
    l.colour = int32_t(offset);
    offset += 4;
  }
  const DWORD texCount = (fvf & D3DFVF_TEXCOUNT_MASK) >> D3DFVF_TEXCOUNT_SHIFT;
  // Two-component coordinates only (the size bits above 0xFFFF must be 0).
  if ((fvf >> 16) != 0) return {};
  if (texCount >= 1) l.texcoord = int32_t(offset);
  offset += texCount * 8;
  if (fvf & ~(D3DFVF_XYZ | D3DFVF_NORMAL | D3DFVF_DIFFUSE | D3DFVF_TEXCOUNT_MASK)) return {};
  l.stride = offset;
  return l;
}

// ---- Textures ---------------------------------------------------------------------

BaseTexture::BaseTexture(D3DRESOURCETYPE type, UINT width, UINT height, UINT levels, D3DFORMAT format,
                         std::shared_ptr<VideoMemory> memory, uint64_t bytes)
    : type_(type), width_(width), height_(height), levels_(levels), format_(format),
      memory_(std::move(memory)), bytes_(bytes) {
  const UINT faces = FaceCount();
  data_.resize(size_t(faces) * levels);
  locked_.assign(data_.size(), 0);
  for (UINT f = 0; f < faces; ++f) {
    for (UINT l = 0; l < levels; ++l) {
      data_[f * levels + l].assign(size_t(Pitch(l)) * LevelHeight(l), 0);
    }
  }
}

BaseTexture::~BaseTexture() {
  if (memory_) memory_->Give(bytes_);
}

UINT BaseTexture::LevelWidth(UINT level) const { return std::max(1u, width_ >> level); }
UINT BaseTexture::LevelHeight(UINT level) const { return std::max(1u, height_ >> level); }

HRESULT BaseTexture::Lock(UINT face, UINT level, D3DLOCKED_RECT* locked, DWORD flags) {
  if (!locked || face >= FaceCount() || level >= levels_) return D3DERR_INVALIDCALL;
  const size_t i = face * levels_ + level;
  if (locked_[i]) return D3DERR_INVALIDCALL;
  locked_[i] = (flags & D3DLOCK_READONLY) ? 1 : 2;
  locked->Pitch = int32_t(Pitch(level));
  locked->pBits = data_[i].data();
  return D3D_OK;
}

HRESULT BaseTexture::Unlock(UINT face, UINT level) {
  if (face >= FaceCount() || level >= levels_) return D3DERR_INVALIDCALL;
  const size_t i = face * levels_ + level;
  if (!locked_[i]) return D3DERR_INVALIDCALL;
  if (locked_[i] == 2) {
    if (level == 0 && levels_ > 1) UpdateMipLevels();
    MarkChanged();
  }
  locked_[i] = 0;
  return D3D_OK;
}

void BaseTexture::UpdateMipLevels() {
  const uint32_t bpp = BytesPerPixel(format_);
  for (UINT f = 0; f < FaceCount(); ++f) {
    for (UINT l = 1; l < levels_; ++l) {
      const uint8_t* src = Bits(f, l - 1);
      uint8_t* dst = Bits(f, l);
      const UINT sw = LevelWidth(l - 1), sh = LevelHeight(l - 1);
      const UINT dw = LevelWidth(l), dh = LevelHeight(l);
      for (UINT y = 0; y < dh; ++y) {
        for (UINT x = 0; x < dw; ++x) {
          const UINT x0 = std::min(2 * x, sw - 1), x1 = std::min(2 * x + 1, sw - 1);
          const UINT y0 = std::min(2 * y, sh - 1), y1 = std::min(2 * y + 1, sh - 1);
          for (uint32_t c = 0; c < bpp; ++c) {
            const unsigned sum = src[(y0 * sw + x0) * bpp + c] + src[(y0 * sw + x1) * bpp + c] +
                                 src[(y1 * sw + x0) * bpp + c] + src[(y1 * sw + x1) * bpp + c];
            dst[(y * dw + x) * bpp + c] = uint8_t((sum + 2) / 4);
          }
        }
      }
    }
  }
  MarkChanged();
}

static void FillDesc(const BaseTexture& t, UINT level, D3DSURFACE_DESC* desc) {
  desc->Format = t.Format();
  desc->Type = D3DRTYPE_SURFACE;
  desc->Usage = t.Usage();
  desc->Pool = t.Pool();
  desc->MultiSampleType = D3DMULTISAMPLE_NONE;
  desc->MultiSampleQuality = 0;
  desc->Width = t.LevelWidth(level);
  desc->Height = t.LevelHeight(level);
}

HRESULT Texture::GetLevelDesc(UINT level, D3DSURFACE_DESC* desc) const {
  if (!desc || level >= GetLevelCount()) return D3DERR_INVALIDCALL;
  FillDesc(*this, level, desc);
  return D3D_OK;
}
HRESULT Texture::LockRect(UINT level, D3DLOCKED_RECT* locked, const RECT* rect, DWORD flags) {
  if (rect) return D3DERR_INVALIDCALL;
  return Lock(0, level, locked, flags);
}
HRESULT Texture::UnlockRect(UINT level) { return Unlock(0, level); }

HRESULT CubeTexture::LockRect(UINT face, UINT level, D3DLOCKED_RECT* locked, const RECT* rect,
                              DWORD flags) {
  if (rect) return D3DERR_INVALIDCALL;
  return Lock(face, level, locked, flags);
}
HRESULT CubeTexture::UnlockRect(UINT face, UINT level) { return Unlock(face, level); }

// ---- Surfaces -----------------------------------------------------------------------

Surface::Surface(const D3DSURFACE_DESC& desc, bool backBuffer) : desc_(desc), backBuffer_(backBuffer) {
  if (!backBuffer) bits_.assign(size_t(desc.Width) * desc.Height * 4, 0);
}

HRESULT Surface::GetDesc(D3DSURFACE_DESC* desc) const {
  if (!desc) return D3DERR_INVALIDCALL;
  *desc = desc_;
  return D3D_OK;
}

HRESULT Surface::LockRect(D3DLOCKED_RECT* locked, const RECT* rect, DWORD /*flags*/) {
  if (!locked || rect || backBuffer_) return D3DERR_INVALIDCALL;
  locked->Pitch = int32_t(desc_.Width * 4);
  locked->pBits = bits_.data();
  return D3D_OK;
}

HRESULT Surface::UnlockRect() { return backBuffer_ ? D3DERR_INVALIDCALL : D3D_OK; }

// ---- Device ---------------------------------------------------------------------------

Device::Device(const Settings& settings)
    : settings_(settings), memory_(std::make_shared<VideoMemory>(settings.videoMemory)) {
  ResetStates();
}

void Device::ResetStates() {
  renderStates_.fill(0);
  renderStates_[D3DRS_ZENABLE] = 1;
  renderStates_[D3DRS_FILLMODE] = D3DFILL_SOLID;
  renderStates_[D3DRS_ZWRITEENABLE] = 1;
  renderStates_[D3DRS_SRCBLEND] = D3DBLEND_ONE;
  renderStates_[D3DRS_DESTBLEND] = D3DBLEND_ZERO;
  renderStates_[D3DRS_CULLMODE] = D3DCULL_CCW;
  renderStates_[D3DRS_ZFUNC] = D3DCMP_LESSEQUAL;
  renderStates_[D3DRS_ALPHABLENDENABLE] = 0;
  for (auto& stage : samplerStates_) {
    stage.fill(0);
    stage[D3DSAMP_ADDRESSU] = stage[D3DSAMP_ADDRESSV] = stage[D3DSAMP_ADDRESSW] = D3DTADDRESS_WRAP;
    stage[D3DSAMP_BORDERCOLOR] = 0;
    stage[D3DSAMP_MAGFILTER] = stage[D3DSAMP_MINFILTER] = D3DTEXF_POINT;
    stage[D3DSAMP_MIPFILTER] = D3DTEXF_NONE;
    stage[D3DSAMP_MAXANISOTROPY] = 1;
  }
  for (auto& t : textures_) t.Reset();
  viewport_ = D3DVIEWPORT9{0, 0, settings_.width, settings_.height, 0.0f, 1.0f};
}

HRESULT Device::SetRenderState(D3DRENDERSTATETYPE state, DWORD value) {
  if (state >= kRenderStateCount) return D3DERR_INVALIDCALL;
  Note("SetRenderState", state, value);
  renderStates_[state] = value;
  return D3D_OK;
}

HRESULT Device::GetRenderState(D3DRENDERSTATETYPE state, DWORD* value) const {
  if (state >= kRenderStateCount || !value) return D3DERR_INVALIDCALL;
  *value = renderStates_[state];
  return D3D_OK;
}

HRESULT Device::SetSamplerState(DWORD stage, D3DSAMPLERSTATETYPE type, DWORD value) {
  if (stage >= kSamplerStageCount || type >= kSamplerStateCount) return D3DERR_INVALIDCALL;
  Note("SetSamplerState", stage, type, value);
  samplerStates_[stage][type] = value;
  return D3D_OK;
}

HRESULT Device::GetSamplerState(DWORD stage, D3DSAMPLERSTATETYPE type, DWORD* value) const {
  if (stage >= kSamplerStageCount || type >= kSamplerStateCount || !value) return D3DERR_INVALIDCALL;
  *value = samplerStates_[stage][type];
  return D3D_OK;
}

HRESULT Device::SetViewport(const D3DVIEWPORT9* viewport) {
  if (!viewport || viewport->Width == 0 || viewport->Height == 0 ||
      uint64_t(viewport->X) + viewport->Width > settings_.width ||
      uint64_t(viewport->Y) + viewport->Height > settings_.height || viewport->MinZ < 0.0f ||
      viewport->MaxZ > 1.0f || viewport->MinZ > viewport->MaxZ) {
    return D3DERR_INVALIDCALL;
  }
  Note("SetViewport", viewport->X, viewport->Y, (viewport->Width << 16) | viewport->Height);
  viewport_ = *viewport;
  return D3D_OK;
}

HRESULT Device::GetViewport(D3DVIEWPORT9* viewport) const {
  if (!viewport) return D3DERR_INVALIDCALL;
  *viewport = viewport_;
  return D3D_OK;
}

HRESULT Device::SetFVF(DWORD fvf) {
  const VertexLayout layout = LayoutFromFvf(fvf);
  if (layout.stride == 0) return D3DERR_INVALIDCALL;
  Note("SetFVF", fvf);
  layout_ = layout;
  return D3D_OK;
}

HRESULT Device::CreateVertexDeclaration(const D3DVERTEXELEMENT9* elements, VertexDeclaration** out) {
  if (!elements || !out) return D3DERR_INVALIDCALL;
  *out = nullptr;
  VertexLayout l;
  uint32_t end = 0;
  for (size_t i = 0; elements[i].Stream != 0xFF; ++i) {
    const D3DVERTEXELEMENT9& e = elements[i];
    if (i >= 64 || e.Stream != 0 || e.UsageIndex != 0) return D3DERR_INVALIDCALL;
    int32_t* slot = nullptr;
    uint32_t size = 0;
    if (e.Usage == D3DDECLUSAGE_POSITION && e.Type == D3DDECLTYPE_FLOAT3) slot = &l.position, size = 12;
    else if (e.Usage == D3DDECLUSAGE_NORMAL && e.Type == D3DDECLTYPE_FLOAT3) slot = &l.normal, size = 12;
    else if (e.Usage == D3DDECLUSAGE_COLOR && e.Type == D3DDECLTYPE_D3DCOLOR) slot = &l.colour, size = 4;
    else if (e.Usage == D3DDECLUSAGE_TEXCOORD && e.Type == D3DDECLTYPE_FLOAT2) slot = &l.texcoord, size = 8;
    if (!slot || *slot >= 0) return D3DERR_INVALIDCALL;
    *slot = e.Offset;
    end = std::max(end, uint32_t(e.Offset) + size);
  }
  if (l.position < 0) return D3DERR_INVALIDCALL;
  l.stride = end;
  return HrGuard([&] { *out = new VertexDeclaration(l); });
}

HRESULT Device::SetVertexDeclaration(VertexDeclaration* declaration) {
  if (!declaration) return D3DERR_INVALIDCALL;
  Note("SetVertexDeclaration", declaration->Layout().stride);
  layout_ = declaration->Layout();
  return D3D_OK;
}

HRESULT Device::BeginScene() {
  if (inScene_) return D3DERR_INVALIDCALL;
  Note("BeginScene");
  inScene_ = true;
  return D3D_OK;
}

HRESULT Device::EndScene() {
  if (!inScene_) return D3DERR_INVALIDCALL;
  Note("EndScene");
  inScene_ = false;
  return D3D_OK;
}

namespace {

// What a flat texture takes: its chain's levels (all of them for 0 or
// D3DX_DEFAULT), its bytes, and whether its pool counts them against the
// video memory. False for a size or format no texture can have.
struct TextureCost {
  UINT levels = 0;
  uint64_t bytes = 0;
  bool counts = false;
};
bool CostOfTexture(UINT width, UINT height, UINT levels, D3DFORMAT format, D3DPOOL pool, TextureCost* cost) {
  if (width == 0 || height == 0 || width > kMaxTextureSize || height > kMaxTextureSize ||
      BytesPerPixel(format) == 0) {
    return false;
  }
  const UINT full = FullChain(width, height);
  if (levels == 0 || levels == D3DX_DEFAULT || levels > full) levels = full;
  cost->levels = levels;
  cost->bytes = TextureBytes(width, height, levels, 1, BytesPerPixel(format));
  cost->counts = pool == D3DPOOL_DEFAULT || pool == D3DPOOL_MANAGED;
  return true;
}

}  // namespace

HRESULT Device::CheckTexture(UINT width, UINT height, UINT levels, D3DFORMAT format, D3DPOOL pool) const {
  TextureCost cost;
  if (!CostOfTexture(width, height, levels, format, pool, &cost)) return D3DERR_INVALIDCALL;
  if (cost.counts && (cost.bytes > memory_->Budget() || memory_->Used() > memory_->Budget() - cost.bytes)) {
    return D3DERR_OUTOFVIDEOMEMORY;
  }
  return S_OK;
}

HRESULT Device::CreateTexture(UINT width, UINT height, UINT levels, DWORD usage, D3DFORMAT format,
                              D3DPOOL pool, Texture** out) {
  if (!out) return D3DERR_INVALIDCALL;
  *out = nullptr;
  TextureCost cost;
  if (!CostOfTexture(width, height, levels, format, pool, &cost)) return D3DERR_INVALIDCALL;
  levels = cost.levels;
  const uint64_t bytes = cost.bytes;
  const bool counts = cost.counts;
  if (counts && !memory_->Take(bytes)) return D3DERR_OUTOFVIDEOMEMORY;
  return HrGuard([&] {
    try {
      *out = new Texture(D3DRTYPE_TEXTURE, width, height, levels, format, counts ? memory_ : nullptr,
                         bytes);
      (*out)->pool_ = pool;
      (*out)->usage_ = usage;
    } catch (...) {
      if (counts) memory_->Give(bytes);
      throw;
    }
    Note("CreateTexture", width, height, levels);
  });
}

HRESULT Device::CreateCubeTexture(UINT edge, UINT levels, DWORD usage, D3DFORMAT format,
                                  D3DPOOL pool, CubeTexture** out) {
  if (!out) return D3DERR_INVALIDCALL;
  *out = nullptr;
  if (edge == 0 || edge > kMaxTextureSize || BytesPerPixel(format) == 0) return D3DERR_INVALIDCALL;
  const UINT full = FullChain(edge, edge);
  if (levels == 0 || levels == D3DX_DEFAULT || levels > full) levels = full;
  const uint64_t bytes = TextureBytes(edge, edge, levels, 6, BytesPerPixel(format));
  const bool counts = pool == D3DPOOL_DEFAULT || pool == D3DPOOL_MANAGED;
  if (counts && !memory_->Take(bytes)) return D3DERR_OUTOFVIDEOMEMORY;
  return HrGuard([&] {
    try {
      *out = new CubeTexture(D3DRTYPE_CUBETEXTURE, edge, edge, levels, format,
                             counts ? memory_ : nullptr, bytes);
      (*out)->pool_ = pool;
      (*out)->usage_ = usage;
    } catch (...) {
      if (counts) memory_->Give(bytes);
      throw;
    }
    Note("CreateCubeTexture", edge, levels);
  });
}

HRESULT Device::CreateOffscreenPlainSurface(UINT width, UINT height, D3DFORMAT format, D3DPOOL /*pool*/,
                                            Surface** out) {
  if (!out) return D3DERR_INVALIDCALL;
  *out = nullptr;
  if (width == 0 || height == 0 || width > kMaxTextureSize || height > kMaxTextureSize ||
      BytesPerPixel(format) != 4) {
    return D3DERR_INVALIDCALL;
  }
  D3DSURFACE_DESC desc;
  desc.Format = format;
  desc.Pool = D3DPOOL_SYSTEMMEM;
  desc.Width = width;
  desc.Height = height;
  return HrGuard([&] { *out = new Surface(desc, false); });
}

HRESULT Device::CreateRenderTarget(UINT width, UINT height, D3DFORMAT format, D3DMULTISAMPLE_TYPE ms,
                                   DWORD /*quality*/, bool lockable, Surface** out) {
  if (!out) return D3DERR_INVALIDCALL;
  *out = nullptr;
  // Only lockable single-sample targets, the kind a read-back goes through.
  if (!lockable || ms != D3DMULTISAMPLE_NONE) return D3DERR_INVALIDCALL;
  const HRESULT hr = CreateOffscreenPlainSurface(width, height, format, D3DPOOL_DEFAULT, out);
  if (SUCCEEDED(hr)) (*out)->desc_.Usage = D3DUSAGE_RENDERTARGET;
  return hr;
}

D3DSURFACE_DESC Device::BackBufferDesc() const {
  D3DSURFACE_DESC desc;
  desc.Format = D3DFMT_X8R8G8B8;
  desc.Usage = D3DUSAGE_RENDERTARGET;
  desc.Pool = D3DPOOL_DEFAULT;
  desc.MultiSampleType = settings_.samples > 1 ? D3DMULTISAMPLE_TYPE(settings_.samples) : D3DMULTISAMPLE_NONE;
  desc.Width = settings_.width;
  desc.Height = settings_.height;
  return desc;
}

HRESULT Device::GetRenderTarget(DWORD index, Surface** out) {
  if (!out || index != 0) return D3DERR_INVALIDCALL;
  return HrGuard([&] { *out = new Surface(BackBufferDesc(), true); });
}

HRESULT Device::GetRenderTargetData(Surface* renderTarget, Surface* dest) {
  if (!renderTarget || !dest || !renderTarget->IsBackBuffer() || dest->IsBackBuffer() ||
      dest->desc_.Width != settings_.width || dest->desc_.Height != settings_.height) {
    return D3DERR_INVALIDCALL;
  }
  Note("GetRenderTargetData");
  return ReadBackBuffer(dest->bits_.data(), int32_t(settings_.width * 4), settings_.width, settings_.height,
                        D3DTEXF_POINT);
}

HRESULT Device::StretchRect(Surface* source, const RECT* sourceRect, Surface* dest, const RECT* destRect,
                            D3DTEXTUREFILTERTYPE filter) {
  if (sourceRect || destRect || !source || !dest || !source->IsBackBuffer() || dest->IsBackBuffer() ||
      dest->desc_.Width == 0 || dest->desc_.Height == 0 || filter > D3DTEXF_ANISOTROPIC) {
    return D3DERR_INVALIDCALL;
  }
  Note("StretchRect", dest->desc_.Width, dest->desc_.Height, uint32_t(filter));
  return ReadBackBuffer(dest->bits_.data(), int32_t(dest->desc_.Width * 4), dest->desc_.Width,
                        dest->desc_.Height, filter);
}

std::string_view DeviceBackend::ShaderPrelude() {
  // Direct3D 9 conventions on GL: rows of memory are the Direct3D rows (y is
  // flipped), pixel centres sit half a pixel off (measured with the viewport's size).
  return R"(#version 330 core
uniform vec2 gfx_ViewportSize;
vec4 gfxFromD3DClip(vec4 p) {
  p.y = -p.y;
  p.xy += vec2(1.0 / gfx_ViewportSize.x, 1.0 / gfx_ViewportSize.y) * p.w;
  return p;
}
)";
}

}  // namespace platform::gfx
