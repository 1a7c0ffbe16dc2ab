// A child window inside a foreign X window (a screen saver's host or a
// settings preview), drawn with EGL on the X11 platform (GLX where EGL cannot).
// SDL's foreign-window support draws into the host's own window, which fails
// when the host has a visual OpenGL cannot use (a 32-bit ARGB visual); a child
// window of our own, with its own visual and colormap, works inside any host.
// EGL first: GLX's start matches every server configuration against every
// driver one (a tenth of a host-window start to the first frame with the
// software renderer), EGL's looks at the screen's visuals only, and the
// full-screen window goes through EGL too.
// With the software renderer EGL's window surface sends every frame through
// the X connection's socket, a few hundred kilobytes a write, each write
// waiting for the server to read the one before: on a busy machine, with the
// player at idle priority, a frame waits for dozens of turns of the scheduler.
// There the device's own framebuffer is read into memory shared with the
// server and put into the window (MIT-SHM, as GLX's software path does): one
// request a frame, the server copies the pixels from memory, and no pass
// copies the frame into a window surface first (with the software renderer
// that pass took about half of an unmultisampled frame's processor time). The framework's
// own SDL window (full screen) takes its frames the same way.
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XShm.h>
#include <epoxy/egl.h>
#include <epoxy/gl.h>
#include <epoxy/glx.h>
#include <sys/ipc.h>
#include <sys/shm.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

#include "platform/gfx/framework/framework_window.h"
#include "platform/gfx/gl/fresh_memory.h"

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

// The software renderer's frames put into an X window: read back from a
// framebuffer into an image in memory shared with the server (MIT-SHM, as
// GLX's software path does: one request a frame, the server copies the pixels
// from memory), or an ordinary image through the socket where the server
// cannot share. The window's visual has 32-bit pixels that are GL's BGRA bytes
// (ChooseCopiedVisual).
class SharedFrames {
 public:
  SharedFrames() = default;
  SharedFrames(const SharedFrames&) = delete;
  SharedFrames& operator=(const SharedFrames&) = delete;
  ~SharedFrames() { End(); }

  // Starts putting frames of w x h into `window` (of `visual` and `depth`) on
  // `display`, whose context is current. The shared image is made now, and its
  // pages are written once on a thread of their own while the caller loads
  // and draws the first frame: at 1280x720 that is some 900 page faults the
  // first read back would otherwise take on the way to the first frame.
  void Start(Display* display, ::Window window, Visual* visual, int depth, int w, int h) {
    display_ = display;
    window_ = window;
    visual_ = visual;
    depth_ = depth;
    gc_ = XCreateGC(display, window, 0, nullptr);
    packInvert_ = epoxy_has_gl_extension("GL_MESA_pack_invert");
    shmUsable_ = XShmQueryExtension(display);
    if (w > 0 && h > 0 && MakeImage(w, h)) {
      char* const data = image_->data;
      const size_t size = size_t(image_->bytes_per_line) * size_t(h);
      try {
        pagesIn_ = std::thread([data, size] { WritePages(data, size); });
      } catch (const std::system_error&) {
        // No thread for it: the first frame's read back takes the faults.
      }
    }
  }
  // Lets go of the image and the GC, before the connection closes.
  void End() {
    if (!display_) return;
    DropImage();
    if (gc_) XFreeGC(display_, gc_);
    gc_ = nullptr;
    display_ = nullptr;
  }

  // The frame, read from `framebuffer` (0: the off-screen surface, whose
  // rows run bottom up; else one whose rows run top down) into the window
  // through the shared image. A frame whose red and blue are swapped is read
  // as RGBA bytes, which are then the window's BGRA ones: the driver copies
  // its rows as they are, where BGRA from an RGBA frame is converted pixel by
  // pixel. The caller's pixel-store and read bindings are put back as they were.
  void Put(unsigned framebuffer, bool topDown, bool redBlueSwapped, int w, int h) {
    if (!window_ || w <= 0 || h <= 0) return;
    if (pagesIn_.joinable()) pagesIn_.join();
    if (!image_ || image_->width != w || image_->height != h) {
      if (!MakeImage(w, h)) return;  // no memory for it: this frame is not shown
    }
    GLint readFbo = 0, packBuffer = 0, rowLength = 0, alignment = 0;
    glGetIntegerv(GL_READ_FRAMEBUFFER_BINDING, &readFbo);
    glGetIntegerv(GL_PIXEL_PACK_BUFFER_BINDING, &packBuffer);
    glGetIntegerv(GL_PACK_ROW_LENGTH, &rowLength);
    glGetIntegerv(GL_PACK_ALIGNMENT, &alignment);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, framebuffer);
    glBindBuffer(GL_PIXEL_PACK_BUFFER, 0);
    glPixelStorei(GL_PACK_ROW_LENGTH, image_->bytes_per_line / 4);
    glPixelStorei(GL_PACK_ALIGNMENT, 4);
    const bool invert = !topDown && packInvert_;
    if (invert) glPixelStorei(GL_PACK_INVERT_MESA, GL_TRUE);
    if (redBlueSwapped) {
      glReadPixels(0, 0, w, h, GL_RGBA, GL_UNSIGNED_BYTE, image_->data);
    } else {
      glReadPixels(0, 0, w, h, GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV, image_->data);
    }
    if (invert) glPixelStorei(GL_PACK_INVERT_MESA, GL_FALSE);
    glPixelStorei(GL_PACK_ROW_LENGTH, rowLength);
    glPixelStorei(GL_PACK_ALIGNMENT, alignment);
    glBindBuffer(GL_PIXEL_PACK_BUFFER, GLuint(packBuffer));
    glBindFramebuffer(GL_READ_FRAMEBUFFER, GLuint(readFbo));
    if (!topDown && !packInvert_) {
      // GL's rows run bottom up, the window's top down.
      const size_t stride = size_t(image_->bytes_per_line);
      row_.resize(stride);
      for (int top = 0, bottom = h - 1; top < bottom; ++top, --bottom) {
        char* a = image_->data + size_t(top) * stride;
        char* b = image_->data + size_t(bottom) * stride;
        std::memcpy(row_.data(), a, stride);
        std::memcpy(a, b, stride);
        std::memcpy(b, row_.data(), stride);
      }
    }
    // The caller's XSync follows: the server has read the memory before the next frame writes it.
    if (attached_) {
      XShmPutImage(display_, window_, gc_, image_, 0, 0, 0, 0, unsigned(w), unsigned(h), False);
    } else {
      XPutImage(display_, window_, gc_, image_, 0, 0, 0, 0, unsigned(w), unsigned(h));
    }
  }

 private:
  // An image of w x h for the window's visual: in memory shared with the
  // server where it takes it, else an ordinary one that goes through the socket.
  bool MakeImage(int w, int h) {
    DropImage();
    if (shmUsable_ && MakeSharedImage(w, h)) return true;
    shmUsable_ = false;
    image_ = XCreateImage(display_, visual_, unsigned(depth_), ZPixmap, 0, nullptr, unsigned(w), unsigned(h), 32, 0);
    if (!image_) return false;
    // XDestroyImage frees it.
    image_->data = static_cast<char*>(std::malloc(size_t(image_->bytes_per_line) * size_t(h)));
    if (!image_->data) {
      DropImage();
      return false;
    }
    return true;
  }
  bool MakeSharedImage(int w, int h) {
    image_ = XShmCreateImage(display_, visual_, unsigned(depth_), ZPixmap, nullptr, &segment_, unsigned(w),
                             unsigned(h));
    if (!image_) return false;
    segment_.shmid = shmget(IPC_PRIVATE, size_t(image_->bytes_per_line) * size_t(h), IPC_CREAT | 0600);
    if (segment_.shmid < 0) {
      DropImage();
      return false;
    }
    segment_.shmaddr = image_->data = static_cast<char*>(shmat(segment_.shmid, nullptr, 0));
    segment_.readOnly = False;
    if (segment_.shmaddr == reinterpret_cast<char*>(-1)) {
      shmctl(segment_.shmid, IPC_RMID, nullptr);
      segment_.shmaddr = image_->data = nullptr;
      DropImage();
      return false;
    }
    const int earlier = g_lastError;
    g_lastError = 0;
    const bool attached = XShmAttach(display_, &segment_);
    XSync(display_, False);  // a server on another machine refuses it here
    // Removed now: the segment goes once both sides have let go, also when the process ends abruptly.
    shmctl(segment_.shmid, IPC_RMID, nullptr);
    const bool refused = !attached || g_lastError;
    g_lastError = earlier;
    if (refused) {
      DropImage();
      return false;
    }
    attached_ = true;
    return true;
  }
  void DropImage() {
    // The image's pages are written before its memory goes.
    if (pagesIn_.joinable()) pagesIn_.join();
    if (attached_) {
      XShmDetach(display_, &segment_);
      XSync(display_, False);
      attached_ = false;
    }
    if (segment_.shmaddr) {
      shmdt(segment_.shmaddr);
      if (image_) image_->data = nullptr;  // not XDestroyImage's to free
    }
    segment_ = XShmSegmentInfo{};
    segment_.shmid = -1;
    if (image_) {
      XDestroyImage(image_);
      image_ = nullptr;
    }
  }

  Display* display_ = nullptr;
  ::Window window_ = 0;
  Visual* visual_ = nullptr;
  int depth_ = 0;
  GC gc_ = nullptr;
  bool packInvert_ = false;  // GL_MESA_pack_invert reads the rows top down
  XImage* image_ = nullptr;
  XShmSegmentInfo segment_{0, -1, nullptr, False};
  bool attached_ = false;
  bool shmUsable_ = false;  // the server has MIT-SHM, and took our memory the last time
  std::vector<char> row_;
  std::thread pagesIn_;  // writes the new image's pages (WritePages) until joined
};

class XChildWindow : public ChildWindowContext {
 public:
  ~XChildWindow() override {
    if (!display_) return;
    frames_.End();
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
    if (copied_) {
      frames_.Put(0, false, false, surfaceWidth_, surfaceHeight_);
    } else if (eglContext_ != EGL_NO_CONTEXT) {
      eglSwapBuffers(eglDisplay_, eglSurface_);
    } else {
      glXSwapBuffers(display_, child_);
    }
    // The frame is in the window once this returns (readers on other
    // connections see it), and an error of a vanished host shows up now.
    XSync(display_, False);
    if (g_lastError) closed_ = true;
  }
  bool ReadsFrames() const override { return copied_; }
  void ShowFrame(unsigned framebuffer, bool redBlueSwapped) override {
    if (closed_) return;
    frames_.Put(framebuffer, true, redBlueSwapped, surfaceWidth_, surfaceHeight_);
    XSync(display_, False);  // as SwapBuffers
    if (g_lastError) closed_ = true;
  }
  void DrawableSize(int* width, int* height) const override {
    *width = width_;
    *height = height_;
  }
  bool HasWindow() const override { return true; }
  void SetSwapInterval(int interval) override {
    if (copied_) return;  // no vertical blank to wait for: the frame is put as it is ready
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
        if (copied_ && !FitSurface()) closed_ = true;
      }
    }
    if (g_lastError == BadWindow || g_lastError == BadDrawable) closed_ = true;
    return closed_;
  }
  unsigned long Window() const override { return child_; }

  // The off-screen surface of the window's size, current where the context
  // was; false when it cannot be made.
  bool FitSurface() {
    const int w = std::max(width_, 1), h = std::max(height_, 1);
    if (eglSurface_ != EGL_NO_SURFACE && w == surfaceWidth_ && h == surfaceHeight_) return true;
    const bool current = eglSurface_ != EGL_NO_SURFACE && eglGetCurrentContext() == eglContext_;
    const EGLint attributes[] = {EGL_WIDTH, w, EGL_HEIGHT, h, EGL_NONE};
    EGLSurface surface = eglCreatePbufferSurface(eglDisplay_, eglConfig_, attributes);
    if (surface == EGL_NO_SURFACE) return false;
    if (current) eglMakeCurrent(eglDisplay_, surface, surface, eglContext_);
    if (eglSurface_ != EGL_NO_SURFACE) eglDestroySurface(eglDisplay_, eglSurface_);
    eglSurface_ = surface;
    surfaceWidth_ = w;
    surfaceHeight_ = h;
    return true;
  }

  Display* display_ = nullptr;
  ::Window parent_ = 0, child_ = 0;
  Colormap colormap_ = 0;
  GLXContext context_ = nullptr;
  EGLDisplay eglDisplay_ = EGL_NO_DISPLAY;
  EGLContext eglContext_ = EGL_NO_CONTEXT;
  EGLSurface eglSurface_ = EGL_NO_SURFACE;
  EGLConfig eglConfig_{};
  int width_ = 0, height_ = 0;
  bool closed_ = false;
  // The software renderer's frames: an off-screen surface read into a shared image.
  bool copied_ = false;
  int surfaceWidth_ = 0, surfaceHeight_ = 0;
  SharedFrames frames_;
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

// The software renderer's own configuration for the off-screen surface:
// 8-bit RGBA, which reads into the window's pixels as they are, none with
// depth, stencil or samples first (the device draws into framebuffers of its own).
bool ChooseCopiedConfig(EGLDisplay display, EGLConfig* out) {
  const EGLint attributes[] = {EGL_SURFACE_TYPE, EGL_PBUFFER_BIT, EGL_RENDERABLE_TYPE, EGL_OPENGL_BIT,
                               EGL_RED_SIZE,     8,               EGL_GREEN_SIZE,      8,
                               EGL_BLUE_SIZE,    8,               EGL_ALPHA_SIZE,      8,
                               EGL_NONE};
  EGLint count = 0;
  if (!eglChooseConfig(display, attributes, nullptr, 0, &count) || count <= 0) return false;
  std::vector<EGLConfig> configs(static_cast<size_t>(count));
  if (!eglChooseConfig(display, attributes, configs.data(), count, &count)) return false;
  int best = -1, bestScore = -1;
  for (int i = 0; i < count; ++i) {
    EGLint red = 0, alpha = 0, depth = 0, stencil = 0, samples = 0;
    eglGetConfigAttrib(display, configs[size_t(i)], EGL_RED_SIZE, &red);
    eglGetConfigAttrib(display, configs[size_t(i)], EGL_ALPHA_SIZE, &alpha);
    eglGetConfigAttrib(display, configs[size_t(i)], EGL_DEPTH_SIZE, &depth);
    eglGetConfigAttrib(display, configs[size_t(i)], EGL_STENCIL_SIZE, &stencil);
    eglGetConfigAttrib(display, configs[size_t(i)], EGL_SAMPLES, &samples);
    if (red != 8 || alpha != 8) continue;
    const int score = depth == 0 && stencil == 0 && samples == 0 ? 1 : 0;
    if (score > bestScore) best = i, bestScore = score;
  }
  if (best < 0) return false;
  *out = configs[size_t(best)];
  return true;
}

// A visual whose 32-bit pixels are the bytes GL reads as BGRA in this
// machine's order: the host's own where it is one, else a 24-bit TrueColor one.
bool ChooseCopiedVisual(Display* d, int screen, VisualID hostVisual, XVisualInfo* out) {
  XVisualInfo wanted{};
  wanted.screen = screen;
  wanted.c_class = TrueColor;
  int count = 0;
  XVisualInfo* infos = XGetVisualInfo(d, VisualScreenMask | VisualClassMask, &wanted, &count);
  if (!infos) return false;
  int bitsPerPixel24 = 0;
  int formats = 0;
  if (XPixmapFormatValues* values = XListPixmapFormats(d, &formats)) {
    for (int i = 0; i < formats; ++i) {
      if (values[i].depth == 24) bitsPerPixel24 = values[i].bits_per_pixel;
    }
    XFree(values);
  }
  const int hostOrder = [] {
    const uint16_t one = 1;
    uint8_t first = 0;
    std::memcpy(&first, &one, 1);
    return first ? LSBFirst : MSBFirst;
  }();
  int best = -1;
  for (int i = 0; i < count; ++i) {
    const XVisualInfo& v = infos[i];
    if (v.depth != 24 || v.red_mask != 0xff0000 || v.green_mask != 0xff00 || v.blue_mask != 0xff) continue;
    if (best < 0 || v.visualid == hostVisual) best = i;
  }
  const bool usable = best >= 0 && bitsPerPixel24 == 32 && ImageByteOrder(d) == hostOrder;
  if (usable) *out = infos[best];
  XFree(infos);
  return usable;
}

// Whether EGL draws with the software renderer, which puts every frame
// through the X connection's socket.
bool SoftwareDriver(EGLDisplay display) {
  if (!epoxy_has_egl_extension(display, "EGL_MESA_query_driver")) return false;
  // Through EGL itself: libepoxy offers an extension's function only once some display is current.
  using DriverName = const char* (*)(EGLDisplay);
  const auto driverName = reinterpret_cast<DriverName>(eglGetProcAddress("eglGetDisplayDriverName"));
  const char* name = driverName ? driverName(display) : nullptr;
  return name && std::strcmp(name, "swrast") == 0;
}

// An EGL display on our X connection; false (nothing kept) where EGL cannot
// start on it.
bool StartEgl(XChildWindow* w, int screen) {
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
  return eglBindAPI(EGL_OPENGL_API);
}

// A 3.3 core context of `config` on the window's EGL display.
bool MakeEglContext(XChildWindow* w, EGLConfig config) {
  const EGLint contextAttributes[] = {EGL_CONTEXT_MAJOR_VERSION, 3, EGL_CONTEXT_MINOR_VERSION, 3,
                                      EGL_CONTEXT_OPENGL_PROFILE_MASK, EGL_CONTEXT_OPENGL_CORE_PROFILE_BIT,
                                      EGL_NONE};
  w->eglConfig_ = config;
  w->eglContext_ = eglCreateContext(w->eglDisplay_, config, EGL_NO_CONTEXT, contextAttributes);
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
  w->copied_ = false;
}

// An SDL window's context whose frames go into its X window through
// SharedFrames, on a connection of our own; SDL's context (and its swaps) for
// the rest.
class XWindowFrames : public GlContext {
 public:
  explicit XWindowFrames(std::unique_ptr<GlContext> inner) : inner_(std::move(inner)) {}
  ~XWindowFrames() override {
    if (!display_) return;
    frames_.End();
    XSync(display_, False);
    RemoveDisplay(display_);
    XCloseDisplay(display_);
  }
  bool MakeCurrent() override { return inner_->MakeCurrent(); }
  void SwapBuffers() override { inner_->SwapBuffers(); }
  void DrawableSize(int* width, int* height) const override { inner_->DrawableSize(width, height); }
  bool HasWindow() const override { return inner_->HasWindow(); }
  bool Closed() override { return inner_->Closed(); }
  void SetSwapInterval(int interval) override { inner_->SetSwapInterval(interval); }
  // Until the server refuses a frame: SDL's swaps from then on.
  bool ReadsFrames() const override { return !refused_; }
  void ShowFrame(unsigned framebuffer, bool redBlueSwapped) override {
    int w = 0, h = 0;
    inner_->DrawableSize(&w, &h);
    g_lastError = 0;
    frames_.Put(framebuffer, true, redBlueSwapped, w, h);
    // The frame is in the window once this returns, as after a swap.
    XSync(display_, False);
    if (g_lastError) refused_ = true;
  }

  std::unique_ptr<GlContext> inner_;
  Display* display_ = nullptr;
  SharedFrames frames_;
  bool refused_ = false;
};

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
  GLXFBConfig config{};
  XVisualInfo* visual = nullptr;
  if (StartEgl(result.get(), screen)) {
    EGLConfig eglConfig{};
    VisualID eglVisual = 0;
    XVisualInfo copiedVisual{};
    if (SoftwareDriver(result->eglDisplay_) && ChooseCopiedVisual(d, screen, hostVisual, &copiedVisual) &&
        ChooseCopiedConfig(result->eglDisplay_, &eglConfig) && MakeEglContext(result.get(), eglConfig)) {
      result->copied_ = true;
      int found = 0;
      visual = XGetVisualInfo(d, VisualIDMask, &copiedVisual, &found);
    } else if (ChooseEglConfig(d, result->eglDisplay_, hostVisual, &eglConfig, &eglVisual) &&
               MakeEglContext(result.get(), eglConfig)) {
      XVisualInfo wanted{};
      wanted.visualid = eglVisual;
      int found = 0;
      visual = XGetVisualInfo(d, VisualIDMask, &wanted, &found);
    } else {
      EndEgl(result.get());
    }
  }
  if (result->eglContext_ == EGL_NO_CONTEXT) {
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
  Visual* const childVisual = visual->visual;
  const int childDepth = visual->depth;
  XFree(visual);
  XMapWindow(d, result->child_);
  XSync(d, False);
  if (g_lastError || !result->child_) return fail("the child window could not be made");
  if (result->copied_) {
    if (!result->FitSurface()) return fail("no EGL surface for the child window's frames");
  } else if (result->eglContext_ != EGL_NO_CONTEXT) {
    result->eglSurface_ =
        eglCreatePlatformWindowSurfaceEXT(result->eglDisplay_, result->eglConfig_, &result->child_, nullptr);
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
  if (result->copied_) {
    result->frames_.Start(d, result->child_, childVisual, childDepth, result->surfaceWidth_, result->surfaceHeight_);
  }
  return result;
}

std::unique_ptr<GlContext> PutFramesThroughSharedMemory(std::unique_ptr<GlContext> context, const char* displayName,
                                                        unsigned long window) {
  EGLDisplay egl = eglGetCurrentDisplay();
  if (!context || !window || egl == EGL_NO_DISPLAY || !SoftwareDriver(egl)) return context;
  Display* d = XOpenDisplay(displayName);
  if (!d) return context;
  AddDisplay(d);
  auto result = std::make_unique<XWindowFrames>(std::move(context));
  result->display_ = d;
  g_lastError = 0;
  XWindowAttributes attributes{};
  XVisualInfo visual{};
  const bool fits = XGetWindowAttributes(d, window, &attributes) && !g_lastError &&
                    ChooseCopiedVisual(d, XScreenNumberOfScreen(attributes.screen),
                                       XVisualIDFromVisual(attributes.visual), &visual) &&
                    visual.visualid == XVisualIDFromVisual(attributes.visual);
  if (!fits) {
    // SDL's context as it was, without our connection.
    std::unique_ptr<GlContext> inner = std::move(result->inner_);
    return inner;
  }
  result->frames_.Start(d, window, attributes.visual, attributes.depth, attributes.width, attributes.height);
  return result;
}

}  // namespace platform::gfx
