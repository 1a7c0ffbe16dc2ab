// OpenGL contexts the device draws with: headless EGL (tests, tools) or an SDL2
// window (the player). Each makes itself current on creation and checks it is.
#pragma once

#include <memory>
#include <string>

namespace platform::gfx {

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
  // True when there is a window whose default framebuffer Present draws into.
  virtual bool HasWindow() const { return false; }
  // True when the window shows frames read back into memory (the software
  // renderer's shared-memory path): Present hands it the frame's own
  // single-sample framebuffer through ShowFrame instead of drawing the
  // default framebuffer, which would cost a pass and a copy more.
  virtual bool ReadsFrames() const { return false; }
  // Shows the frame held in `framebuffer`: the window's size, top row at GL row 0,
  // its red and blue swapped when `redBlueSwapped` (so that its RGBA bytes are
  // the window's BGRA ones, read back as they lie instead of converted pixel
  // by pixel).
  virtual void ShowFrame(unsigned /*framebuffer*/, bool /*redBlueSwapped*/) {}
  // True once the window went away under us (a foreign parent closed).
  virtual bool Closed() { return false; }
  virtual void SetSwapInterval(int /*interval*/) {}
};

// An OpenGL 3.3 core context on Mesa's surfaceless platform: no display, no
// window. Null (with `error` set) when EGL, the platform or the version is missing.
std::unique_ptr<GlContext> CreateHeadlessContext(std::string* error);
// Ends the surfaceless display once every headless context is gone: the
// driver's threads (rasterizer, shader cache) are joined, so a program that
// calls it last exits with none of them running. A later
// CreateHeadlessContext starts the display afresh.
void EndHeadlessDisplay();
// Keeps the loaded driver module mapped for the rest of the process, before an
// EGL display ends: what the driver keeps for the process stays reachable, and
// a leak check at exit can still name it.
void KeepDriverModuleMapped();

// An OpenGL 3.3 core context on an SDL2 window (an SDL_Window*, created with
// SDL_WINDOW_OPENGL); the window stays the caller's.
std::unique_ptr<GlContext> CreateSdlContext(void* sdlWindow, std::string* error);

}  // namespace platform::gfx
