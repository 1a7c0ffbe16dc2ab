// The recording back end: every call becomes one RecordedCall.
#include "platform/gfx/recording/recording_device.h"

#include <cstring>

namespace platform::gfx {

namespace {

// Keeps only the byte count of the last upload and drops the data, so tests can check buffer sizes
// without any storage being kept.
class RecordedBuffer : public GpuBuffer {
 public:
  void Upload(const void* /*data*/, size_t bytes) override { size = bytes; }
  size_t size = 0;
};

}  // namespace

// The pixel-shader version word has 0xFFFF in its high half and the vertex-shader word has 0xFFFE,
// so clearing bit 16 turns D3DPS_VERSION(3, 0) into the vertex form.
RecordingDevice::RecordingDevice(const Settings& settings) : DeviceBackend(settings) {
  caps.PixelShaderVersion = D3DPS_VERSION(3, 0);
  caps.VertexShaderVersion = D3DPS_VERSION(3, 0) & 0xFFFEFFFF;
  caps.MaxAnisotropy = 16;
  caps.MaxTextureWidth = caps.MaxTextureHeight = 16384;
  caps.MultiSampleTypes = 0x0E;  // 2, 3 and 4 samples
  // Room for 65536 calls up front, so typical test runs append without reallocating.
  calls_.reserve(1 << 16);
}

// Compares the text of each name, not the pointer, and returns copies in recorded order; an
// unknown name gives an empty vector.
std::vector<RecordedCall> RecordingDevice::CallsNamed(std::string_view call) const {
  std::vector<RecordedCall> out;
  for (const auto& c : calls_) {
    if (call == c.call) out.push_back(c);
  }
  return out;
}

void RecordingDevice::Note(const char* call, uint32_t a, uint32_t b, uint32_t c) {
  calls_.push_back({call, a, b, c, program_});
}

// The params vector is copied at draw time, so later changes to the caller's vector do not alter
// what this draw recorded. The call's values index points into values_, which ClearCalls empties
// together with calls_ so indices stay in range.
void RecordingDevice::NoteDraw(const char* call, uint32_t a, uint32_t b, uint32_t c) {
  Note(call, a, b, c);
  if (keepValues_ && params_) {
    values_.push_back(*params_);
    calls_.back().values = int32_t(values_.size() - 1);
  }
}

// Returns a pointer into the kept copy, so ClearCalls invalidates it; a draw recorded without
// KeepValues (values -1) gives null.
const ProgramParam* RecordingDevice::ValueOf(const RecordedCall& draw, std::string_view name) const {
  if (draw.values < 0) return nullptr;
  for (const auto& p : values_.at(size_t(draw.values))) {
    if (p.name == name) return &p;
  }
  return nullptr;
}

HRESULT RecordingDevice::Clear(DWORD count, const D3DRECT* rects, DWORD flags, D3DCOLOR colour, float z,
                               DWORD /*stencil*/) {
  // Rejects a clear with none of the three clear flags, or a non-zero rectangle count with no
  // rectangles.
  if ((flags & (D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER | D3DCLEAR_STENCIL)) == 0 || (count && !rects)) {
    return D3DERR_INVALIDCALL;
  }
  uint32_t depthBits;
  // The float's bits are recorded exactly: z = 1.0f records 0x3F800000.
  std::memcpy(&depthBits, &z, 4);
  Note("Clear", flags, colour, depthBits);
  // Only a target clear changes the read-back colour; a depth-only clear leaves it as it was.
  if (flags & D3DCLEAR_TARGET) clearColour_ = colour;
  return D3D_OK;
}

HRESULT RecordingDevice::Present() {
  Note("Present", 0, 0, 0);
  return D3D_OK;
}

HRESULT RecordingDevice::GetDeviceCaps(D3DCAPS9* out) const {
  if (!out) return D3DERR_INVALIDCALL;
  *out = caps;
  return D3D_OK;
}

HRESULT RecordingDevice::ResizeBackBuffer(UINT width, UINT height, UINT samples) {
  if (width == 0 || height == 0) return D3DERR_INVALIDCALL;
  settings_.width = width;
  settings_.height = height;
  // Fewer than 2 samples means none, more than 4 is capped: 1 becomes 0 and 8 becomes 4. The note
  // comes after so it records the adjusted count.
  settings_.samples = samples < 2 ? 0 : std::min(samples, 4u);
  ResetStates();
  Note("ResizeBackBuffer", width, height, settings_.samples);
  return D3D_OK;
}

ComPtr<GpuBuffer> RecordingDevice::CreateBuffer(bool /*indices*/) {
  return ComPtr<GpuBuffer>::Attach(new RecordedBuffer());
}

ComPtr<ShaderProgram> RecordingDevice::CreateProgram(std::string_view name, std::string_view /*vs*/,
                                                     std::string_view /*ps*/, std::string* /*log*/) {
  // The sources are never compiled and the log is never written; only the name is kept.
  return ComPtr<ShaderProgram>::Attach(new ShaderProgram(std::string(name)));
}

// Only the pointers are stored: the params vector must stay alive until the draws that use it,
// since NoteDraw copies it then.
void RecordingDevice::SetProgram(ShaderProgram* program, const std::vector<ProgramParam>* params) {
  program_ = program;
  params_ = params;
}

HRESULT RecordingDevice::DrawPrimitiveUP(D3DPRIMITIVETYPE type, UINT count, const void* vertices, UINT stride) {
  // Needs a vertex layout with a stride, a caller stride at least that wide and a program in use.
  if (!vertices || count == 0 || CurrentLayout().stride == 0 || stride < CurrentLayout().stride || !program_) {
    return D3DERR_INVALIDCALL;
  }
  NoteDraw("DrawPrimitiveUP", type, count, stride);
  return D3D_OK;
}

HRESULT RecordingDevice::DrawIndexed(const VertexLayout& layout, GpuBuffer* vertices, GpuBuffer* indices,
                                     bool /*indices32*/, UINT firstIndex, UINT triangleCount) {
  if (!vertices || !indices || layout.stride == 0 || !program_) return D3DERR_INVALIDCALL;
  NoteDraw("DrawIndexed", layout.stride, firstIndex, triangleCount);
  return D3D_OK;
}

HRESULT RecordingDevice::DrawSprites(BaseTexture* /*texture*/, const SpriteVertex* vertices, UINT quadCount) {
  if (!vertices) return D3DERR_INVALIDCALL;
  // Uses Note, not NoteDraw, so sprite draws never keep a values copy and their values index stays
  // -1.
  Note("DrawSprites", quadCount, 0, 0);
  return D3D_OK;
}

HRESULT RecordingDevice::ReadBackBuffer(uint8_t* bgra, int32_t pitch, UINT width, UINT height,
                                        D3DTEXTUREFILTERTYPE /*filter*/) {
  // A cleared frame scales to the same colour.
  for (UINT y = 0; y < height; ++y) {
    uint8_t* row = bgra + size_t(y) * size_t(pitch);
    for (UINT x = 0; x < width; ++x) {
      // D3DCOLOR keeps blue in its low byte, so 0x80112233 writes the bytes 33 22 11 FF; alpha is
      // always opaque.
      row[x * 4 + 0] = uint8_t(clearColour_);
      row[x * 4 + 1] = uint8_t(clearColour_ >> 8);
      row[x * 4 + 2] = uint8_t(clearColour_ >> 16);
      row[x * 4 + 3] = 0xFF;
    }
  }
  return D3D_OK;
}

}  // namespace platform::gfx
