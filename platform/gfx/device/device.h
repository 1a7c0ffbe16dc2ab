// The Direct3D-9-shaped device: render and sampler states, viewport, clears,
// scenes, textures, read-back of the frame and drawing. The state lives here; a
// back end (OpenGL in device_gl.cpp, recording in recording_device.cpp) turns the
// calls into pixels or into a list of calls. What the layer's own meshes,
// effect, sprite and framework ask of a back end is in device_backend.h.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/gfx/device/device_types.h"
#include "platform/gfx/device/ref_counted.h"

namespace platform::gfx {

class Device;
class GlContext;

// Where the layer's failures are logged (a failed shader compile, a missing
// technique). Defaults to standard error; tests and the player redirect it.
using LogSink = std::function<void(std::string_view line)>;
void SetLogSink(LogSink sink);
void Log(std::string_view line);

// Bytes of video memory the device may hand out. Textures and back buffers count
// against it; a creation beyond it fails with D3DERR_OUTOFVIDEOMEMORY before any
// allocation, so tests can exercise the out-of-memory paths with small budgets.
class VideoMemory {
 public:
  explicit VideoMemory(uint64_t budget) : budget_(budget) {}
  bool Take(uint64_t bytes);
  void Give(uint64_t bytes) { used_ -= bytes < used_ ? bytes : used_; }
  uint64_t Budget() const { return budget_; }
  uint64_t Used() const { return used_; }
  void SetBudget(uint64_t bytes) { budget_ = bytes; }

 private:
  uint64_t budget_;
  uint64_t used_ = 0;
};

// A back end's object that stands for a resource on the GPU (a GL texture or
// buffer name). Resources hold it and the revision of their data it has.
class GpuObject : public RefCounted {};

// Bytes per pixel of the uncompressed formats the layer stores; 0 for others.
uint32_t BytesPerPixel(D3DFORMAT format);

class BaseTexture : public RefCounted {
 public:
  D3DRESOURCETYPE GetType() const { return type_; }
  UINT GetLevelCount() const { return levels_; }
  D3DFORMAT Format() const { return format_; }
  UINT Width() const { return width_; }    // level 0
  UINT Height() const { return height_; }  // level 0
  UINT FaceCount() const { return type_ == D3DRTYPE_CUBETEXTURE ? 6 : 1; }
  UINT LevelWidth(UINT level) const;
  UINT LevelHeight(UINT level) const;
  UINT Pitch(UINT level) const { return LevelWidth(level) * BytesPerPixel(format_); }
  // Texels of one face and level, row 0 the top row, rows Pitch() apart. Cube
  // faces in the order +X, -X, +Y, -Y, +Z, -Z.
  uint8_t* Bits(UINT face, UINT level) { return data_[face * levels_ + level].data(); }
  const uint8_t* Bits(UINT face, UINT level) const { return data_[face * levels_ + level].data(); }
  // Recomputes levels 1.. from level 0 (box filter) and marks the texture changed.
  void UpdateMipLevels();
  void MarkChanged() { ++revision_; }
  uint64_t Revision() const { return revision_; }
  D3DPOOL Pool() const { return pool_; }
  DWORD Usage() const { return usage_; }

  // The back end's GPU copy and the revision it holds.
  ComPtr<GpuObject> gpu;
  uint64_t gpuRevision = 0;

 protected:
  BaseTexture(D3DRESOURCETYPE type, UINT width, UINT height, UINT levels, D3DFORMAT format,
              std::shared_ptr<VideoMemory> memory, uint64_t bytes);
  ~BaseTexture() override;
  HRESULT Lock(UINT face, UINT level, D3DLOCKED_RECT* locked, DWORD flags);
  HRESULT Unlock(UINT face, UINT level);

 private:
  D3DRESOURCETYPE type_;
  UINT width_, height_, levels_;
  D3DFORMAT format_;
  std::vector<std::vector<uint8_t>> data_;
  std::vector<uint8_t> locked_;  // per face and level: locked for writing
  uint64_t revision_ = 1;
  std::shared_ptr<VideoMemory> memory_;
  uint64_t bytes_;
  D3DPOOL pool_ = D3DPOOL_MANAGED;
  DWORD usage_ = 0;

  friend class Device;
};

class Texture : public BaseTexture {
 public:
  HRESULT GetLevelDesc(UINT level, D3DSURFACE_DESC* desc) const;
  // The whole level; a rectangle is not supported (nothing asks for one).
  HRESULT LockRect(UINT level, D3DLOCKED_RECT* locked, const RECT* rect, DWORD flags);
  HRESULT UnlockRect(UINT level);

 private:
  using BaseTexture::BaseTexture;
  friend class Device;
};

class CubeTexture : public BaseTexture {
 public:
  HRESULT LockRect(UINT face, UINT level, D3DLOCKED_RECT* locked, const RECT* rect, DWORD flags);
  HRESULT UnlockRect(UINT face, UINT level);

 private:
  using BaseTexture::BaseTexture;
  friend class Device;
};

// A plain surface in system memory (the target of read-backs), or the device's
// back buffer as returned by GetRenderTarget.
class Surface : public RefCounted {
 public:
  HRESULT GetDesc(D3DSURFACE_DESC* desc) const;
  HRESULT LockRect(D3DLOCKED_RECT* locked, const RECT* rect, DWORD flags);
  HRESULT UnlockRect();
  bool IsBackBuffer() const { return backBuffer_; }

 private:
  friend class Device;
  Surface(const D3DSURFACE_DESC& desc, bool backBuffer);
  D3DSURFACE_DESC desc_;
  bool backBuffer_;
  std::vector<uint8_t> bits_;
};

// Where the vertex attributes of a stream are: byte offsets or -1.
struct VertexLayout {
  uint32_t stride = 0;
  int32_t position = -1;  // 3 floats
  int32_t normal = -1;    // 3 floats
  int32_t colour = -1;    // D3DCOLOR
  int32_t texcoord = -1;  // 2 floats
  bool operator==(const VertexLayout&) const = default;
};
// The layout of a flexible vertex format (position, normal, diffuse, one set of
// two-component texture coordinates); stride 0 when the format has bits we do not draw.
VertexLayout LayoutFromFvf(DWORD fvf);

// A vertex declaration: the layout of stream 0.
class VertexDeclaration : public RefCounted {
 public:
  explicit VertexDeclaration(const VertexLayout& layout) : layout_(layout) {}
  const VertexLayout& Layout() const { return layout_; }

 private:
  VertexLayout layout_;
};

// A buffer of vertex or index data on the GPU (uploaded by the back end).
class GpuBuffer : public RefCounted {
 public:
  virtual void Upload(const void* data, size_t bytes) = 0;
};

// A compiled vertex and pixel shader pair (one pass of one effect technique).
class ShaderProgram : public RefCounted {
 public:
  explicit ShaderProgram(std::string name) : name_(std::move(name)) {}
  const std::string& Name() const { return name_; }

 private:
  std::string name_;
};

// The values a program reads, as the effect holds them.
enum class ParamType : uint8_t { Float, Float2, Float3, Float4, Matrix, Int, Texture2D, TextureCube };
struct ProgramParam {
  std::string name;       // uniform name (for textures: the sampler's name)
  ParamType type = ParamType::Float;
  std::array<float, 16> f{};
  int32_t i = 0;
  BaseTexture* texture = nullptr;  // owned by the effect
  uint32_t stage = 0;              // texture stage of a sampler
};

class Device : public RefCounted {
 public:
  struct Settings {
    UINT width = 64, height = 48;
    UINT samples = 0;              // 0 or 1: none; 2..: multisampled back buffer
    uint64_t videoMemory = 1ull << 30;
  };

  // ---- States (stored here; the back end applies them when drawing) ----
  HRESULT SetRenderState(D3DRENDERSTATETYPE state, DWORD value);
  HRESULT GetRenderState(D3DRENDERSTATETYPE state, DWORD* value) const;
  HRESULT SetSamplerState(DWORD stage, D3DSAMPLERSTATETYPE type, DWORD value);
  HRESULT GetSamplerState(DWORD stage, D3DSAMPLERSTATETYPE type, DWORD* value) const;
  HRESULT SetViewport(const D3DVIEWPORT9* viewport);
  HRESULT GetViewport(D3DVIEWPORT9* viewport) const;
  HRESULT SetFVF(DWORD fvf);
  // Positions (FLOAT3), normals (FLOAT3), colours (D3DCOLOR) and one set of
  // texture coordinates (FLOAT2), all in stream 0; anything else is D3DERR_INVALIDCALL.
  HRESULT CreateVertexDeclaration(const D3DVERTEXELEMENT9* elements, VertexDeclaration** out);
  HRESULT SetVertexDeclaration(VertexDeclaration* declaration);

  // ---- Frame ----
  virtual HRESULT Clear(DWORD count, const D3DRECT* rects, DWORD flags, D3DCOLOR colour, float z,
                        DWORD stencil) = 0;
  HRESULT BeginScene();
  HRESULT EndScene();
  // Shows the frame: resolves a multisampled back buffer and, with a window,
  // copies it there. Runs the present hook of the window's framework.
  virtual HRESULT Present() = 0;
  virtual HRESULT GetDeviceCaps(D3DCAPS9* caps) const = 0;

  // ---- Resources ----
  HRESULT CreateTexture(UINT width, UINT height, UINT levels, DWORD usage, D3DFORMAT format,
                        D3DPOOL pool, Texture** out);
  // What CreateTexture would say of such a texture before it allocates
  // anything (D3DERR_INVALIDCALL, D3DERR_OUTOFVIDEOMEMORY or S_OK), without
  // making it: a picture is decoded only for a texture that fits, and before
  // the texture's own memory is taken.
  HRESULT CheckTexture(UINT width, UINT height, UINT levels, D3DFORMAT format, D3DPOOL pool) const;
  HRESULT CreateCubeTexture(UINT edge, UINT levels, DWORD usage, D3DFORMAT format, D3DPOOL pool,
                            CubeTexture** out);
  HRESULT CreateOffscreenPlainSurface(UINT width, UINT height, D3DFORMAT format, D3DPOOL pool,
                                      Surface** out);
  // A lockable render target of the back buffer's size used as a read-back target.
  HRESULT CreateRenderTarget(UINT width, UINT height, D3DFORMAT format, D3DMULTISAMPLE_TYPE ms,
                             DWORD quality, bool lockable, Surface** out);
  HRESULT GetRenderTarget(DWORD index, Surface** out);
  // Copies the back buffer (resolved) into a system-memory surface of its size:
  // BGRA bytes, row 0 the top row, with the surface's pitch.
  HRESULT GetRenderTargetData(Surface* renderTarget, Surface* dest);
  // The whole back buffer into a whole surface of any size: a multisampled
  // back buffer is resolved first, then scaled with the filter (POINT or NONE:
  // nearest pixel; any other: linear). Row 0 stays the top row.
  HRESULT StretchRect(Surface* source, const RECT* sourceRect, Surface* dest, const RECT* destRect,
                      D3DTEXTUREFILTERTYPE filter);

  // ---- Drawing ----
  virtual HRESULT DrawPrimitiveUP(D3DPRIMITIVETYPE type, UINT primitiveCount, const void* vertices,
                                  UINT stride) = 0;
  // A vertex of the back ends' sprite draws (device_backend.h): a position in
  // back-buffer pixels (x right, y down), texture coordinates and a colour.
  struct SpriteVertex {
    float x, y, u, v;
    D3DCOLOR colour;
  };

  // ---- Back buffer ----
  UINT BackBufferWidth() const { return settings_.width; }
  UINT BackBufferHeight() const { return settings_.height; }
  UINT Samples() const { return settings_.samples; }
  D3DSURFACE_DESC BackBufferDesc() const;
  std::shared_ptr<VideoMemory> Memory() const { return memory_; }
  // For tests of the out-of-video-memory paths.
  void SetVideoMemoryBudget(uint64_t bytes) { memory_->SetBudget(bytes); }

 protected:
  void ResetStates();
  // Back ends read the current state through these.
  DWORD RenderState(D3DRENDERSTATETYPE s) const { return renderStates_[s]; }
  DWORD SamplerState(DWORD stage, D3DSAMPLERSTATETYPE t) const { return samplerStates_[stage][t]; }
  const D3DVIEWPORT9& Viewport() const { return viewport_; }
  BaseTexture* StageTexture(DWORD stage) const { return textures_[stage].Get(); }
  const VertexLayout& CurrentLayout() const { return layout_; }
  // Reads the back buffer (resolved, then scaled to width x height with the
  // filter when that is not its size) into BGRA bytes, row 0 the top row.
  virtual HRESULT ReadBackBuffer(uint8_t* bgra, int32_t pitch, UINT width, UINT height,
                                 D3DTEXTUREFILTERTYPE filter) = 0;
  // A call the recording back end keeps; the others ignore it.
  virtual void Note(const char* /*call*/, uint32_t /*a*/ = 0, uint32_t /*b*/ = 0, uint32_t /*c*/ = 0) {}

  Settings settings_;

 private:
  // Only a back end builds a device, so every Device is a DeviceBackend.
  friend class DeviceBackend;
  explicit Device(const Settings& settings);

  std::array<DWORD, kRenderStateCount> renderStates_{};
  std::array<std::array<DWORD, kSamplerStateCount>, kSamplerStageCount> samplerStates_{};
  std::array<ComPtr<BaseTexture>, kSamplerStageCount> textures_;
  D3DVIEWPORT9 viewport_;
  VertexLayout layout_;
  bool inScene_ = false;
  std::shared_ptr<VideoMemory> memory_;
};

// Creates the OpenGL device on the context current on this thread (EGL or a
// window's); E_FAIL when there is none or it lacks what the layer needs.
HRESULT CreateGlDevice(const Device::Settings& settings, Device** out);

}  // namespace platform::gfx

using IDirect3DDevice9 = platform::gfx::Device;
using IDirect3DBaseTexture9 = platform::gfx::BaseTexture;
using IDirect3DTexture9 = platform::gfx::Texture;
using IDirect3DCubeTexture9 = platform::gfx::CubeTexture;
using IDirect3DSurface9 = platform::gfx::Surface;
using IDirect3DVertexDeclaration9 = platform::gfx::VertexDeclaration;
