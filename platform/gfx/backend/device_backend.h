// The device's back-end side: what this layer's own meshes, effect, sprite and
// framework ask of a back end (buffers, programs, indexed and sprite draws, the
// back buffer's size and where Present copies it). Private to platform/gfx, its
// back ends (device_gl.cpp, recording_device.h) and their tests; programs draw
// only through the public Device of device.h.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/gfx/device/device.h"

namespace platform::gfx {

class GlContext;

class DeviceBackend : public Device {
 public:
  virtual ComPtr<GpuBuffer> CreateBuffer(bool indices) = 0;
  // Compiles one program; null and a log line (with `log` filled) on failure.
  virtual ComPtr<ShaderProgram> CreateProgram(std::string_view name, std::string_view vertexSource,
                                              std::string_view pixelSource, std::string* log) = 0;
  // GLSL text put before every shader of an effect (version, conventions).
  static std::string_view ShaderPrelude();

  // The program and the values of its parameters for the next draws; the
  // parameter list must stay alive until the program is replaced.
  virtual void SetProgram(ShaderProgram* program, const std::vector<ProgramParam>* params) = 0;
  // Indexed triangles from GPU buffers, with an explicit layout.
  virtual HRESULT DrawIndexed(const VertexLayout& layout, GpuBuffer* vertices, GpuBuffer* indices,
                              bool indices32, UINT firstIndex, UINT triangleCount) = 0;
  // Screen-space textured quads for the sprite and 2D text: positions in
  // back-buffer pixels (x right, y down), no depth, blended by the current states.
  virtual HRESULT DrawSprites(BaseTexture* texture, const SpriteVertex* vertices, UINT quadCount) = 0;

  // New size or sample count (the framework's reset); the viewport becomes the whole target.
  virtual HRESULT ResizeBackBuffer(UINT width, UINT height, UINT samples) = 0;
  // Where Present copies the frame (a window's context); null: nowhere.
  virtual void SetPresentContext(GlContext* /*context*/) {}

 protected:
  explicit DeviceBackend(const Settings& settings) : Device(settings) {}
};

// Every device is a back end's (Device is built only through DeviceBackend).
inline DeviceBackend* Backend(Device* device) { return static_cast<DeviceBackend*>(device); }
inline DeviceBackend& Backend(Device& device) { return static_cast<DeviceBackend&>(device); }

}  // namespace platform::gfx
