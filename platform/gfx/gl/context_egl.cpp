// Headless OpenGL through EGL on Mesa's surfaceless platform.
#include <dlfcn.h>
#include <epoxy/egl.h>
#include <epoxy/gl.h>
#include <link.h>

#include <cstring>

#include "platform/gfx/gl/context.h"

namespace platform::gfx {

namespace {

// Owns the EGL context but not the display, which later contexts and EndHeadlessDisplay go on
// using.
class EglContext : public GlContext {
 public:
  EglContext(EGLDisplay display, EGLContext context) : display_(display), context_(context) {}
  ~EglContext() override {
    // Unbound first when it is this thread's current context, because EGL only defers destroying a
    // context that is still current. A context current on another thread is not touched.
    if (eglGetCurrentContext() == context_) {
      eglMakeCurrent(display_, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
    }
    eglDestroyContext(display_, context_);
    // The display stays initialised: Mesa shares it between contexts of the process.
  }
  // Success needs both the call and a check that this thread's current context really is this one.
  bool MakeCurrent() override {
    return eglMakeCurrent(display_, EGL_NO_SURFACE, EGL_NO_SURFACE, context_) &&
           eglGetCurrentContext() == context_;
  }

 private:
  EGLDisplay display_;
  EGLContext context_;
};

}  // namespace

std::unique_ptr<GlContext> CreateHeadlessContext(std::string* error) {
  // Sets the message only when the caller passed somewhere to put it, and always yields null.
  auto fail = [&](const char* what) -> std::unique_ptr<GlContext> {
    if (error) *error = what;
    return nullptr;
  };
  // Before a display exists only the client extensions can be asked, and only
  // the EXT entry point is resolvable.
  if (!epoxy_has_egl_extension(EGL_NO_DISPLAY, "EGL_MESA_platform_surfaceless")) {
    return fail("EGL_MESA_platform_surfaceless is missing");
  }
  EGLDisplay display = eglGetPlatformDisplayEXT(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
  if (display == EGL_NO_DISPLAY) return fail("no surfaceless EGL display");
  EGLint major = 0, minor = 0;
  // With the same arguments EGL hands back the same display, and initialising it again does
  // nothing more. Every headless context therefore shares one display until EndHeadlessDisplay
  // terminates it.
  if (!eglInitialize(display, &major, &minor)) return fail("eglInitialize failed");
  if (!eglBindAPI(EGL_OPENGL_API)) return fail("EGL has no desktop OpenGL");
  if (!epoxy_has_egl_extension(display, "EGL_KHR_no_config_context") &&
      !epoxy_has_egl_extension(display, "EGL_MESA_configless_context")) {
    return fail("EGL cannot make a context without a configuration");
  }
  const EGLint attributes[] = {EGL_CONTEXT_MAJOR_VERSION, 3, EGL_CONTEXT_MINOR_VERSION, 3,
                               EGL_CONTEXT_OPENGL_PROFILE_MASK, EGL_CONTEXT_OPENGL_CORE_PROFILE_BIT,
                               EGL_NONE};
  EGLContext context = eglCreateContext(display, EGL_NO_CONFIG_KHR, EGL_NO_CONTEXT, attributes);
  if (context == EGL_NO_CONTEXT) return fail("no OpenGL 3.3 core context");
  auto result = std::make_unique<EglContext>(display, context);
  // Returning here destroys result, which destroys the context made at 183.
  if (!result->MakeCurrent()) return fail("the context did not become current");
  return result;
}

void KeepDriverModuleMapped() {
  dl_iterate_phdr(
      [](dl_phdr_info* info, size_t, void*) {
        // RTLD_NOLOAD only returns a handle to a module already loaded, and RTLD_NODELETE keeps
        // that module mapped for good. dlclose then drops the extra reference without unmapping
        // it.
        if (info->dlpi_name && std::strstr(info->dlpi_name, "_dri.so")) {
          if (void* module = dlopen(info->dlpi_name, RTLD_NOW | RTLD_NOLOAD | RTLD_NODELETE)) dlclose(module);
        }
        // Zero continues the walk over every loaded object.
        return 0;
      },
      nullptr);
}

void EndHeadlessDisplay() {
  // Without the extension no headless display can exist, so there is nothing to end.
  if (!epoxy_has_egl_extension(EGL_NO_DISPLAY, "EGL_MESA_platform_surfaceless")) return;
  EGLDisplay display = eglGetPlatformDisplayEXT(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
  if (display == EGL_NO_DISPLAY) return;
  KeepDriverModuleMapped();
  // This thread's context is unbound before terminating, and eglReleaseThread then frees the
  // thread's remaining EGL state.
  eglMakeCurrent(display, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
  eglTerminate(display);
  eglReleaseThread();
}

}  // namespace platform::gfx
