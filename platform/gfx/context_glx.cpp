// A GLX child window inside a foreign X window. SDL's foreign-window support
// draws into the host's own window, which fails when the host has a visual GL
// cannot use (a 32-bit visual); a child window of our own with a visual from a
// GLX framebuffer configuration works inside any host.
#include <X11/Xlib.h>
#include <epoxy/glx.h>

#include "platform/gfx/context.h"

namespace gfx {

namespace {

// The host may destroy its window at any time; Xlib's default handler would end the process.
int g_lastXError = 0;
int RecordXError(Display*, XErrorEvent* e) {
  g_lastXError = e->error_code;
  return 0;
}

class GlxChildContext : public GlContext {
 public:
  ~GlxChildContext() override {
    if (display_) {
      if (glXGetCurrentContext() == context_) glXMakeCurrent(display_, None, nullptr);
      if (context_) glXDestroyContext(display_, context_);
      if (child_) XDestroyWindow(display_, child_);
      if (colormap_) XFreeColormap(display_, colormap_);
      XCloseDisplay(display_);
    }
  }
  bool MakeCurrent() override {
    return glXMakeCurrent(display_, child_, context_) && glXGetCurrentContext() == context_;
  }
  void SwapBuffers() override { glXSwapBuffers(display_, child_); }
  void DrawableSize(int* width, int* height) const override {
    *width = width_;
    *height = height_;
  }
  bool HasWindow() const override { return true; }
  void SetSwapInterval(int interval) override {
    if (epoxy_has_glx_extension(display_, DefaultScreen(display_), "GLX_EXT_swap_control")) {
      glXSwapIntervalEXT(display_, child_, interval < 0 ? 1 : interval);
    }
  }
  // Follows the host window's size; true once the host window is gone.
  bool Closed() override {
    XWindowAttributes a;
    g_lastXError = 0;
    if (!XGetWindowAttributes(display_, parent_, &a) || g_lastXError) return true;
    if (a.width != width_ || a.height != height_) {
      width_ = a.width;
      height_ = a.height;
      XResizeWindow(display_, child_, unsigned(width_), unsigned(height_));
    }
    while (XPending(display_)) {
      XEvent e;
      XNextEvent(display_, &e);
      if (e.type == DestroyNotify && e.xdestroywindow.window == parent_) return true;
    }
    return false;
  }

  Display* display_ = nullptr;
  Window parent_ = 0, child_ = 0;
  Colormap colormap_ = 0;
  GLXContext context_ = nullptr;
  int width_ = 0, height_ = 0;
};

}  // namespace

std::unique_ptr<GlContext> CreateChildWindowContext(unsigned long parent, std::string* error) {
  auto fail = [&](const char* what) -> std::unique_ptr<GlContext> {
    if (error) *error = what;
    return nullptr;
  };
  auto result = std::make_unique<GlxChildContext>();
  result->display_ = XOpenDisplay(nullptr);
  if (!result->display_) return fail("no X display");
  XSetErrorHandler(RecordXError);
  Display* d = result->display_;
  result->parent_ = parent;
  XWindowAttributes host;
  g_lastXError = 0;
  if (!XGetWindowAttributes(d, parent, &host) || g_lastXError) return fail("the parent window does not exist");
  const int screen = XScreenNumberOfScreen(host.screen);
  const int attributes[] = {GLX_X_RENDERABLE, True, GLX_DRAWABLE_TYPE, GLX_WINDOW_BIT, GLX_RENDER_TYPE, GLX_RGBA_BIT,
                            GLX_RED_SIZE, 8, GLX_GREEN_SIZE, 8, GLX_BLUE_SIZE, 8, GLX_DOUBLEBUFFER, True, None};
  int count = 0;
  GLXFBConfig* configs = glXChooseFBConfig(d, screen, attributes, &count);
  if (!configs || count == 0) return fail("no GLX framebuffer configuration");
  GLXFBConfig config = configs[0];
  XFree(configs);
  XVisualInfo* visual = glXGetVisualFromFBConfig(d, config);
  if (!visual) return fail("no visual for the GLX configuration");
  result->colormap_ = XCreateColormap(d, parent, visual->visual, AllocNone);
  XSetWindowAttributes set{};
  set.colormap = result->colormap_;
  set.border_pixel = 0;
  set.background_pixel = 0;
  result->width_ = host.width;
  result->height_ = host.height;
  result->child_ = XCreateWindow(d, parent, 0, 0, unsigned(host.width), unsigned(host.height), 0, visual->depth,
                                 InputOutput, visual->visual, CWColormap | CWBorderPixel | CWBackPixel, &set);
  XFree(visual);
  XSelectInput(d, parent, StructureNotifyMask);
  XMapWindow(d, result->child_);
  XSync(d, False);
  if (g_lastXError || !result->child_) return fail("the child window could not be made");
  const int contextAttributes[] = {GLX_CONTEXT_MAJOR_VERSION_ARB, 3, GLX_CONTEXT_MINOR_VERSION_ARB, 3,
                                   GLX_CONTEXT_PROFILE_MASK_ARB, GLX_CONTEXT_CORE_PROFILE_BIT_ARB, None};
  if (!epoxy_has_glx_extension(d, screen, "GLX_ARB_create_context")) return fail("GLX_ARB_create_context is missing");
  result->context_ = glXCreateContextAttribsARB(d, config, nullptr, True, contextAttributes);
  XSync(d, False);
  if (!result->context_ || g_lastXError) return fail("no OpenGL 3.3 core context");
  if (!result->MakeCurrent()) return fail("the context did not become current");
  return result;
}

}  // namespace gfx
