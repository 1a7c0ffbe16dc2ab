// OpenGL on an SDL2 window.
#include <SDL2/SDL.h>

#include "platform/gfx/gl/context.h"

namespace platform::gfx {

namespace {

class SdlContext : public GlContext {
 public:
  SdlContext(SDL_Window* window, SDL_GLContext context) : window_(window), context_(context) {}
  // Only the GL context is deleted; the window stays the caller's.
  ~SdlContext() override { SDL_GL_DeleteContext(context_); }
  bool MakeCurrent() override {
    return SDL_GL_MakeCurrent(window_, context_) == 0 && SDL_GL_GetCurrentContext() == context_;
  }
  void SwapBuffers() override { SDL_GL_SwapWindow(window_); }
  void DrawableSize(int* width, int* height) const override { SDL_GL_GetDrawableSize(window_, width, height); }
  bool HasWindow() const override { return true; }
  // A negative interval asks for adaptive vsync and falls back to 1 when refused. A refused
  // interval of 0 or above is left as SDL set it.
  void SetSwapInterval(int interval) override {
    // Adaptive vsync first where asked for, plain vsync when that is refused.
    if (SDL_GL_SetSwapInterval(interval) != 0 && interval < 0) SDL_GL_SetSwapInterval(1);
  }

 private:
  SDL_Window* window_;
  SDL_GLContext context_;
};

}  // namespace

std::unique_ptr<GlContext> CreateSdlContext(void* sdlWindow, std::string* error) {
  auto* window = static_cast<SDL_Window*>(sdlWindow);
  // These attributes are process-wide SDL state read by SDL_GL_CreateContext, so they must be set
  // before it. They stay set for later contexts.
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
  SDL_GLContext context = SDL_GL_CreateContext(window);
  if (!context) {
    if (error) *error = std::string("no OpenGL 3.3 core context: ") + SDL_GetError();
    return nullptr;
  }
  auto result = std::make_unique<SdlContext>(window, context);
  // Returning null here destroys result, and its destructor deletes the new context.
  if (!result->MakeCurrent()) {
    if (error) *error = "the context did not become current";
    return nullptr;
  }
  return result;
}

}  // namespace platform::gfx
