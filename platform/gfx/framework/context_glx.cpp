// A GLX child window inside a foreign X window (a screen saver's host or a
// settings preview). SDL's foreign-window support draws into the host's own
// window, which fails when the host has a visual OpenGL cannot use (a 32-bit
// ARGB visual); a child window of our own, with the visual of a GLX framebuffer
// configuration and its own colormap, works inside any host.
#include <X11/Xlib.h>
#include <X11/Xutil.h>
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

class GlxChildWindow : public ChildWindowContext {
 public:
  ~GlxChildWindow() override {
    if (!display_) return;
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
    return !closed_ && glXMakeCurrent(display_, child_, context_) && glXGetCurrentContext() == context_;
  }
  void SwapBuffers() override {
    if (closed_) return;
    glXSwapBuffers(display_, child_);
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

}  // namespace

std::unique_ptr<ChildWindowContext> CreateChildWindow(unsigned long parent, std::string* error) {
  auto result = std::make_unique<GlxChildWindow>();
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
  GLXFBConfig config{};
  if (!ChooseConfig(d, screen, XVisualIDFromVisual(host.visual), &config)) {
    return fail("no GLX framebuffer configuration with a window visual");
  }
  XVisualInfo* visual = glXGetVisualFromFBConfig(d, config);
  if (!visual) return fail("no visual for the GLX configuration");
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
  if (!epoxy_has_glx_extension(d, screen, "GLX_ARB_create_context") ||
      !epoxy_has_glx_extension(d, screen, "GLX_ARB_create_context_profile")) {
    return fail("GLX cannot make a core-profile context");
  }
  const int contextAttributes[] = {GLX_CONTEXT_MAJOR_VERSION_ARB, 3, GLX_CONTEXT_MINOR_VERSION_ARB, 3,
                                   GLX_CONTEXT_PROFILE_MASK_ARB, GLX_CONTEXT_CORE_PROFILE_BIT_ARB, None};
  result->context_ = glXCreateContextAttribsARB(d, config, nullptr, True, contextAttributes);
  XSync(d, False);
  if (!result->context_ || g_lastError) return fail("no OpenGL 3.3 core context");
  if (!result->MakeCurrent()) return fail("the context did not become current");
  return result;
}

}  // namespace platform::gfx
