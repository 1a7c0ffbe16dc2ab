// A child window inside a foreign X window (a screen saver's host or a
// settings preview), drawn with EGL on the X11 platform (GLX where EGL cannot).
// SDL's foreign-window support draws into the host's own window, which fails
// when the host has a visual OpenGL cannot use (a 32-bit ARGB visual); a child
// window of our own, with the visual of an OpenGL configuration and its own
// colormap, works inside any host. EGL first: GLX's start matches every
// server configuration against every driver one (a tenth of a host-window
// start to the first frame with the software renderer), EGL's looks at the
// screen's visuals only, and the full-screen window goes through EGL too.
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <epoxy/egl.h>
#include <epoxy/glx.h>

#include <algorithm>
#include <vector>

#include "platform/gfx/framework/framework_window.h"

namespace platform::gfx {

namespace {

// The host may destroy its window at any moment; Xlib's default error handler
// would then end the process. Errors on our own connections are recorded and
// ignored; errors of other connections (SDL's) go to the handler that was there.
std::vector<Display*> g_ourDisplays;
int g_lastError = 0;
XErrorHandler g_previousHandler = nullptr;

int RecordError(Display* display, XErrorEvent* event) {
  if (std::find(g_ourDisplays.begin(), g_ourDisplays.end(), display) != g_ourDisplays.end()) {
    g_lastError = event->error_code;
    return 0;
  }
  return g_previousHandler ? g_previousHandler(display, event) : 0;
}

void AddDisplay(Display* display) {
  if (g_ourDisplays.empty()) g_previousHandler = XSetErrorHandler(RecordError);
  g_ourDisplays.push_back(display);
}

void RemoveDisplay(Display* display) {
  g_ourDisplays.erase(std::remove(g_ourDisplays.begin(), g_ourDisplays.end(), display), g_ourDisplays.end());
  if (g_ourDisplays.empty()) {
    XSetErrorHandler(g_previousHandler);
    g_previousHandler = nullptr;
  }
}

class XChildWindow : public ChildWindowContext {
 public:
  ~XChildWindow() override {
    if (!display_) return;
    if (eglDisplay_ != EGL_NO_DISPLAY) {
      if (eglGetCurrentContext() == eglContext_) {
        eglMakeCurrent(eglDisplay_, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
      }
      if (eglSurface_ != EGL_NO_SURFACE) eglDestroySurface(eglDisplay_, eglSurface_);
      if (eglContext_ != EGL_NO_CONTEXT) eglDestroyContext(eglDisplay_, eglContext_);
      // Before the X connection closes: the display still uses it.
      KeepDriverModuleMapped();
      eglTerminate(eglDisplay_);
    }
    if (context_) {
      if (glXGetCurrentContext() == context_) glXMakeCurrent(display_, None, nullptr);
      glXDestroyContext(display_, context_);
    }
    if (child_) XDestroyWindow(display_, child_);
    if (colormap_) XFreeColormap(display_, colormap_);
    XSync(display_, False);
    RemoveDisplay(display_);
    XCloseDisplay(display_);
  }
  bool MakeCurrent() override {
    if (closed_) return false;
    if (eglContext_ != EGL_NO_CONTEXT) {
      return eglMakeCurrent(eglDisplay_, eglSurface_, eglSurface_, eglContext_) &&
             eglGetCurrentContext() == eglContext_;
    }
    return glXMakeCurrent(display_, child_, context_) && glXGetCurrentContext() == context_;
  }
  void SwapBuffers() override {
    if (closed_) return;
    if (eglContext_ != EGL_NO_CONTEXT) {
      eglSwapBuffers(eglDisplay_, eglSurface_);
    } else {
      glXSwapBuffers(display_, child_);
    }
    // The frame is in the window once this returns (readers on other
    // connections see it), and an error of a vanished host shows up now.
    XSync(display_, False);
    if (g_lastError) closed_ = true;
  }
  void DrawableSize(int* width, int* height) const override {
    *width = width_;
    *height = height_;
  }
  bool HasWindow() const override { return true; }
  void SetSwapInterval(int interval) override {
    if (eglContext_ != EGL_NO_CONTEXT) {
      eglSwapInterval(eglDisplay_, std::max(interval, 0));
      return;
    }
    const int screen = DefaultScreen(display_);
    if (epoxy_has_glx_extension(display_, screen, "GLX_EXT_swap_control")) {
      glXSwapIntervalEXT(display_, child_, std::max(interval, 0));
    } else if (epoxy_has_glx_extension(display_, screen, "GLX_MESA_swap_control")) {
      glXSwapIntervalMESA(unsigned(std::max(interval, 0)));
    }
  }
  // Follows the host's size (from its ConfigureNotify events); true once the
  // host window is gone.
  bool Closed() override {
    while (!closed_ && XPending(display_)) {
      XEvent e;
      XNextEvent(display_, &e);
      if (e.type == DestroyNotify && (e.xdestroywindow.window == parent_ || e.xdestroywindow.window == child_)) {
        closed_ = true;
      } else if (e.type == ConfigureNotify && e.xconfigure.window == parent_ &&
                 (e.xconfigure.width != width_ || e.xconfigure.height != height_)) {
        width_ = e.xconfigure.width;
        height_ = e.xconfigure.height;
        XResizeWindow(display_, child_, unsigned(std::max(width_, 1)), unsigned(std::max(height_, 1)));
        XSync(display_, False);  // before GL asks the window for its size
      }
    }
    if (g_lastError == BadWindow || g_lastError == BadDrawable) closed_ = true;
    return closed_;
  }
  unsigned long Window() const override { return child_; }

  Display* display_ = nullptr;
  ::Window parent_ = 0, child_ = 0;
  Colormap colormap_ = 0;
  GLXContext context_ = nullptr;
  EGLDisplay eglDisplay_ = EGL_NO_DISPLAY;
  EGLContext eglContext_ = EGL_NO_CONTEXT;
  EGLSurface eglSurface_ = EGL_NO_SURFACE;
  int width_ = 0, height_ = 0;
  bool closed_ = false;
};

// A double-buffered RGB configuration with a window visual. The device draws
// into framebuffers of its own, so one without depth, stencil, accumulation or
// samples comes first: the driver would make and clear those buffers for the
// window for nothing. Among equals the host's own visual is taken (no colormap
// conversion at all), then a 24-bit TrueColor one, which X lets a child of any
// parent use with its own colormap.
bool ChooseConfig(Display* d, int screen, VisualID hostVisual, GLXFBConfig* out) {
  const int attributes[] = {GLX_X_RENDERABLE, True, GLX_DRAWABLE_TYPE, GLX_WINDOW_BIT, GLX_RENDER_TYPE,
                            GLX_RGBA_BIT, GLX_X_VISUAL_TYPE, GLX_TRUE_COLOR, GLX_RED_SIZE, 8, GLX_GREEN_SIZE, 8,
                            GLX_BLUE_SIZE, 8, GLX_DOUBLEBUFFER, True, None};
  int count = 0;
  GLXFBConfig* configs = glXChooseFBConfig(d, screen, attributes, &count);
  if (!configs) return false;
  int best = -1, bestScore = -1;
  for (int i = 0; i < count; ++i) {
    XVisualInfo* info = glXGetVisualFromFBConfig(d, configs[i]);
    if (!info) continue;
    int depth = 0, stencil = 0, accum = 0, samples = 0;
    glXGetFBConfigAttrib(d, configs[i], GLX_DEPTH_SIZE, &depth);
    glXGetFBConfigAttrib(d, configs[i], GLX_STENCIL_SIZE, &stencil);
    glXGetFBConfigAttrib(d, configs[i], GLX_ACCUM_RED_SIZE, &accum);
    glXGetFBConfigAttrib(d, configs[i], GLX_SAMPLES, &samples);
    const bool bare = depth == 0 && stencil == 0 && accum == 0 && samples == 0;
    const int score = (bare ? 4 : 0) + (info->visualid == hostVisual ? 2 : (info->depth == 24 ? 1 : 0));
    XFree(info);
    if (score > bestScore) best = i, bestScore = score;
  }
  if (best >= 0) *out = configs[best];
  XFree(configs);
  return best >= 0;
}

// The same choice among EGL's configurations with a TrueColor window visual.
bool ChooseEglConfig(Display* d, EGLDisplay display, VisualID hostVisual, EGLConfig* out, VisualID* visualOut) {
  const EGLint attributes[] = {EGL_SURFACE_TYPE, EGL_WINDOW_BIT, EGL_RENDERABLE_TYPE, EGL_OPENGL_BIT,
                               EGL_RED_SIZE,     8,              EGL_GREEN_SIZE,      8,
                               EGL_BLUE_SIZE,    8,              EGL_NONE};
  EGLint count = 0;
  if (!eglChooseConfig(display, attributes, nullptr, 0, &count) || count <= 0) return false;
  std::vector<EGLConfig> configs(static_cast<size_t>(count));
  if (!eglChooseConfig(display, attributes, configs.data(), count, &count)) return false;
  int best = -1, bestScore = -1;
  VisualID bestVisual = 0;
  for (int i = 0; i < count; ++i) {
    EGLint id = 0, depth = 0, stencil = 0, samples = 0;
    eglGetConfigAttrib(display, configs[size_t(i)], EGL_NATIVE_VISUAL_ID, &id);
    eglGetConfigAttrib(display, configs[size_t(i)], EGL_DEPTH_SIZE, &depth);
    eglGetConfigAttrib(display, configs[size_t(i)], EGL_STENCIL_SIZE, &stencil);
    eglGetConfigAttrib(display, configs[size_t(i)], EGL_SAMPLES, &samples);
    XVisualInfo wanted{};
    wanted.visualid = VisualID(id);
    wanted.c_class = TrueColor;
    int found = 0;
    XVisualInfo* info = id ? XGetVisualInfo(d, VisualIDMask | VisualClassMask, &wanted, &found) : nullptr;
    if (!info) continue;
    const bool bare = depth == 0 && stencil == 0 && samples == 0;
    const int score = (bare ? 4 : 0) + (info->visualid == hostVisual ? 2 : (info->depth == 24 ? 1 : 0));
    XFree(info);
    if (score > bestScore) best = i, bestScore = score, bestVisual = VisualID(id);
  }
  if (best < 0) return false;
  *out = configs[size_t(best)];
  *visualOut = bestVisual;
  return true;
}

// An EGL display on our X connection with a configuration and a 3.3 core
// context; false (nothing kept) where EGL cannot give all three.
bool StartEgl(XChildWindow* w, int screen, VisualID hostVisual, EGLConfig* config, VisualID* visual) {
  if (!epoxy_has_egl_extension(EGL_NO_DISPLAY, "EGL_EXT_platform_x11") ||
      !epoxy_has_egl_extension(EGL_NO_DISPLAY, "EGL_EXT_platform_base")) {
    return false;
  }
  const EGLint displayAttributes[] = {EGL_PLATFORM_X11_SCREEN_EXT, screen, EGL_NONE};
  EGLDisplay display = eglGetPlatformDisplayEXT(EGL_PLATFORM_X11_EXT, w->display_, displayAttributes);
  if (display == EGL_NO_DISPLAY) return false;
  EGLint major = 0, minor = 0;
  if (!eglInitialize(display, &major, &minor)) return false;
  w->eglDisplay_ = display;  // ended with the window from here on
  if (!eglBindAPI(EGL_OPENGL_API) || !ChooseEglConfig(w->display_, display, hostVisual, config, visual)) {
    return false;
  }
  const EGLint contextAttributes[] = {EGL_CONTEXT_MAJOR_VERSION, 3, EGL_CONTEXT_MINOR_VERSION, 3,
                                      EGL_CONTEXT_OPENGL_PROFILE_MASK, EGL_CONTEXT_OPENGL_CORE_PROFILE_BIT,
                                      EGL_NONE};
  w->eglContext_ = eglCreateContext(display, *config, EGL_NO_CONTEXT, contextAttributes);
  return w->eglContext_ != EGL_NO_CONTEXT;
}

// Ends what StartEgl began, when it could not finish: GLX takes over.
void EndEgl(XChildWindow* w) {
  if (w->eglDisplay_ == EGL_NO_DISPLAY) return;
  if (w->eglContext_ != EGL_NO_CONTEXT) eglDestroyContext(w->eglDisplay_, w->eglContext_);
  KeepDriverModuleMapped();
  eglTerminate(w->eglDisplay_);
  w->eglDisplay_ = EGL_NO_DISPLAY;
  w->eglContext_ = EGL_NO_CONTEXT;
}

}  // namespace

std::unique_ptr<ChildWindowContext> CreateChildWindow(unsigned long parent, std::string* error) {
  auto result = std::make_unique<XChildWindow>();
  auto fail = [&](const char* what) -> std::unique_ptr<ChildWindowContext> {
    if (error) *error = what;
    return nullptr;
  };
  Display* d = XOpenDisplay(nullptr);
  if (!d) return fail("no X display");
  result->display_ = d;
  AddDisplay(d);
  result->parent_ = parent;
  g_lastError = 0;
  XWindowAttributes host{};
  if (!XGetWindowAttributes(d, parent, &host) || g_lastError) return fail("the parent window does not exist");
  // Size changes and the end of the host come as events from here on.
  XSelectInput(d, parent, StructureNotifyMask);
  const int screen = XScreenNumberOfScreen(host.screen);
  const VisualID hostVisual = XVisualIDFromVisual(host.visual);
  EGLConfig eglConfig{};
  VisualID eglVisual = 0;
  GLXFBConfig config{};
  XVisualInfo* visual = nullptr;
  if (StartEgl(result.get(), screen, hostVisual, &eglConfig, &eglVisual)) {
    XVisualInfo wanted{};
    wanted.visualid = eglVisual;
    int found = 0;
    visual = XGetVisualInfo(d, VisualIDMask, &wanted, &found);
  } else {
    EndEgl(result.get());
    if (!ChooseConfig(d, screen, hostVisual, &config)) {
      return fail("no GLX framebuffer configuration with a window visual");
    }
    visual = glXGetVisualFromFBConfig(d, config);
  }
  if (!visual) return fail("no visual for the OpenGL configuration");
  result->colormap_ = XCreateColormap(d, RootWindow(d, screen), visual->visual, AllocNone);
  XSetWindowAttributes set{};
  set.colormap = result->colormap_;
  set.border_pixel = 0;
  set.background_pixel = 0;
  set.event_mask = StructureNotifyMask;
  result->width_ = std::max(host.width, 1);
  result->height_ = std::max(host.height, 1);
  result->child_ = XCreateWindow(d, parent, 0, 0, unsigned(result->width_), unsigned(result->height_), 0,
                                 visual->depth, InputOutput, visual->visual,
                                 CWColormap | CWBorderPixel | CWBackPixel | CWEventMask, &set);
  XFree(visual);
  XMapWindow(d, result->child_);
  XSync(d, False);
  if (g_lastError || !result->child_) return fail("the child window could not be made");
  if (result->eglContext_ != EGL_NO_CONTEXT) {
    result->eglSurface_ =
        eglCreatePlatformWindowSurfaceEXT(result->eglDisplay_, eglConfig, &result->child_, nullptr);
    if (result->eglSurface_ == EGL_NO_SURFACE) return fail("no EGL surface on the child window");
  } else {
    if (!epoxy_has_glx_extension(d, screen, "GLX_ARB_create_context") ||
        !epoxy_has_glx_extension(d, screen, "GLX_ARB_create_context_profile")) {
      return fail("GLX cannot make a core-profile context");
    }
    const int contextAttributes[] = {GLX_CONTEXT_MAJOR_VERSION_ARB, 3, GLX_CONTEXT_MINOR_VERSION_ARB, 3,
                                     GLX_CONTEXT_PROFILE_MASK_ARB, GLX_CONTEXT_CORE_PROFILE_BIT_ARB, None};
    result->context_ = glXCreateContextAttribsARB(d, config, nullptr, True, contextAttributes);
    XSync(d, False);
    if (!result->context_ || g_lastError) return fail("no OpenGL 3.3 core context");
  }
  if (!result->MakeCurrent()) return fail("the context did not become current");
  return result;
}

}  // namespace platform::gfx
