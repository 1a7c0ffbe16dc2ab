// A device that records the calls made on it instead of drawing, for tests of
// draw order and state. Textures, surfaces and states behave as on any device;
// read-backs give a frame filled with the last clear colour.
#pragma once

#include <string>
#include <vector>

#include "platform/gfx/backend/device_backend.h"

namespace platform::gfx {

struct RecordedCall {
  const char* call;  // "SetRenderState", "Clear", "Draw", ...
  uint32_t a = 0, b = 0, c = 0;
  const ShaderProgram* program = nullptr;  // for draws: the program (technique pass) in use
  int32_t values = -1;                     // for draws with KeepValues on: index of the values' copy
};

class RecordingDevice : public DeviceBackend {
 public:
  explicit RecordingDevice(const Settings& settings);

  const std::vector<RecordedCall>& Calls() const { return calls_; }
  void ClearCalls() {
    calls_.clear();
    values_.clear();
  }
  // The calls named `call`, in order.
  std::vector<RecordedCall> CallsNamed(std::string_view call) const;

  HRESULT Clear(DWORD count, const D3DRECT* rects, DWORD flags, D3DCOLOR colour, float z,
                DWORD stencil) override;
  HRESULT Present() override;
  HRESULT GetDeviceCaps(D3DCAPS9* caps) const override;
  HRESULT ResizeBackBuffer(UINT width, UINT height, UINT samples) override;
  ComPtr<GpuBuffer> CreateBuffer(bool indices) override;
  ComPtr<ShaderProgram> CreateProgram(std::string_view name, std::string_view vertexSource,
                                      std::string_view pixelSource, std::string* log) override;
  void SetProgram(ShaderProgram* program, const std::vector<ProgramParam>* params) override;
  HRESULT DrawPrimitiveUP(D3DPRIMITIVETYPE type, UINT primitiveCount, const void* vertices,
                          UINT stride) override;
  HRESULT DrawIndexed(const VertexLayout& layout, GpuBuffer* vertices, GpuBuffer* indices, bool indices32,
                      UINT firstIndex, UINT triangleCount) override;
  HRESULT DrawSprites(BaseTexture* texture, const SpriteVertex* vertices, UINT quadCount) override;

  // With `keep`, every draw keeps a copy of the values its program read
  // (slower: for tests that check what each draw was given).
  void KeepValues(bool keep) { keepValues_ = keep; }
  // The value named `name` in a draw's copy, or null.
  const ProgramParam* ValueOf(const RecordedCall& draw, std::string_view name) const;
  // Device capabilities to report (tests of the anisotropy and multisample rules).
  D3DCAPS9 caps;

 protected:
  HRESULT ReadBackBuffer(uint8_t* bgra, int32_t pitch, UINT width, UINT height,
                         D3DTEXTUREFILTERTYPE filter) override;
  void Note(const char* call, uint32_t a, uint32_t b, uint32_t c) override;

 private:
  void NoteDraw(const char* call, uint32_t a, uint32_t b, uint32_t c);

  std::vector<RecordedCall> calls_;
  std::vector<std::vector<ProgramParam>> values_;
  bool keepValues_ = false;
  const ShaderProgram* program_ = nullptr;
  const std::vector<ProgramParam>* params_ = nullptr;
  D3DCOLOR clearColour_ = 0;
};

}  // namespace platform::gfx
