// OpenGL contexts the device draws with: headless EGL (tests, tools) or an SDL2
// window (the player). Each makes itself current on creation and checks it is.
#pragma once

#include <memory>
#include <string>

namespace gfx {

class GlContext {
 public:
  virtual ~GlContext() = default;
  virtual bool MakeCurrent() = 0;
  // Shows the window's default framebuffer; nothing for a headless context.
  virtual void SwapBuffers() {}
  // The window's drawable size in pixels (0, 0 when headless).
  virtual void DrawableSize(int* width, int* height) const {
    *width = 0;
    *height = 0;
  }
  // 0 for the default framebuffer of the window (or none).
  virtual bool HasWindow() const { return false; }
};

// An OpenGL 3.3 core context on Mesa's surfaceless platform: no display, no
// window. Null (with `error` set) when EGL, the platform or the version is missing.
std::unique_ptr<GlContext> CreateHeadlessContext(std::string* error);

}  // namespace gfx
