#include "player/orvanta/owned_message_box.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/keysym.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <clocale>
#include <cstdlib>
#include <vector>

namespace player {

namespace {

// The box's process's status when it showed nothing.
constexpr int kNotShown = 3;

// The toolkit's box, which the player shows when it has no owner: its font
// (a pattern for a font set of the locale's charsets), colours (0xRRGGBB),
// least sizes and button, so that every box of the player looks alike.
constexpr char kFont[] = "-*-*-medium-r-normal--*-120-*-*-*-*-*-*";
constexpr unsigned long kBackground = 0x383635, kText = 0xD1CFCD, kButtonBorder = 0x8C8781,
                        kButtonBackground = 0x696663, kButtonHovered = 0xCDCA35;
constexpr int kLeastWidth = 200, kLeastHeight = 100, kLeastButtonWidth = 64;
constexpr char kButton[] = "OK";
// How long the window manager is given to say how it will frame the box: a
// manager that others starve answers late.
constexpr std::chrono::seconds kFrameExtentsWait{10};

// The owner may go while it is looked at; an error about it is not the box's.
int IgnoreError(Display*, XErrorEvent*) { return 0; }

bool CardinalsOf(Display* display, Window window, const char* name, long* out, unsigned long count) {
  Atom type = None;
  int format = 0;
  unsigned long items = 0, after = 0;
  unsigned char* data = nullptr;
  const bool read = XGetWindowProperty(display, window, XInternAtom(display, name, False), 0, static_cast<long>(count),
                                       False, XA_CARDINAL, &type, &format, &items, &after, &data) == Success &&
                    type == XA_CARDINAL && format == 32 && items == count;
  if (read)
    for (unsigned long i = 0; i < count; ++i) out[i] = reinterpret_cast<long*>(data)[i];
  if (data) XFree(data);
  return read;
}

struct Rect {
  long x = 0, y = 0, w = 0, h = 0;
};

// The whole window on the screen, the window manager's frame included
// (_NET_FRAME_EXTENTS; none without a manager). False once it is gone.
bool WholeWindow(Display* display, Window window, const XWindowAttributes& attributes, bool managed, Rect& rect) {
  Window child = None;
  int x = 0, y = 0;
  if (!XTranslateCoordinates(display, window, attributes.root, 0, 0, &x, &y, &child)) return false;
  long extents[4] = {0, 0, 0, 0};  // left, right, top, bottom
  if (managed) CardinalsOf(display, window, "_NET_FRAME_EXTENTS", extents, 4);
  rect = {x - extents[0], y - extents[2], attributes.width + extents[0] + extents[1],
          attributes.height + extents[2] + extents[3]};
  return true;
}

// The window the manager names as its own (_NET_SUPPORTING_WM_CHECK), or None.
Window CheckWindowOf(Display* display, Window window) {
  Atom type = None;
  int format = 0;
  unsigned long items = 0, after = 0;
  unsigned char* data = nullptr;
  Window check = None;
  if (XGetWindowProperty(display, window, XInternAtom(display, "_NET_SUPPORTING_WM_CHECK", False), 0, 1, False,
                         XA_WINDOW, &type, &format, &items, &after, &data) == Success &&
      type == XA_WINDOW && format == 32 && items == 1)
    check = static_cast<Window>(reinterpret_cast<unsigned long*>(data)[0]);
  if (data) XFree(data);
  return check;
}

// Whether a window manager runs: the root names its window, which names
// itself (one that has ended leaves the root's word behind).
bool WindowManagerRuns(Display* display, Window root) {
  const Window check = CheckWindowOf(display, root);
  return check != None && CheckWindowOf(display, check) == check;
}

// Whether the window manager says it knows the hint or request `name` (_NET_SUPPORTED).
bool ManagerSupports(Display* display, Window root, const char* name) {
  const Atom wanted = XInternAtom(display, name, False);
  Atom type = None;
  int format = 0;
  unsigned long items = 0, after = 0;
  unsigned char* data = nullptr;
  bool supported = false;
  if (XGetWindowProperty(display, root, XInternAtom(display, "_NET_SUPPORTED", False), 0, 4096, False, XA_ATOM, &type,
                         &format, &items, &after, &data) == Success &&
      type == XA_ATOM && format == 32) {
    const Atom* atoms = reinterpret_cast<const Atom*>(data);
    supported = std::find(atoms, atoms + items, wanted) != atoms + items;
  }
  if (data) XFree(data);
  return supported;
}

// How the window manager will frame `window`, asked before it is mapped
// (_NET_REQUEST_FRAME_EXTENTS): false when it does not know the request or
// does not answer in time (one stalled for long).
bool FrameExtentsOf(Display* display, Window root, Window window, long* extents) {
  if (!ManagerSupports(display, root, "_NET_REQUEST_FRAME_EXTENTS")) return false;
  XEvent request{};
  request.xclient.type = ClientMessage;
  request.xclient.window = window;
  request.xclient.message_type = XInternAtom(display, "_NET_REQUEST_FRAME_EXTENTS", False);
  request.xclient.format = 32;
  XSendEvent(display, root, False, SubstructureRedirectMask | SubstructureNotifyMask, &request);
  XFlush(display);
  const auto until = std::chrono::steady_clock::now() + kFrameExtentsWait;
  while (!CardinalsOf(display, window, "_NET_FRAME_EXTENTS", extents, 4)) {
    XEvent event;
    if (XCheckTypedWindowEvent(display, window, PropertyNotify, &event)) continue;
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(until - std::chrono::steady_clock::now());
    if (left.count() <= 0) return false;
    pollfd connection{ConnectionNumber(display), POLLIN, 0};
    ::poll(&connection, 1, static_cast<int>(left.count()));
  }
  return true;
}

struct Line {
  std::string text;
  int width = 0;
};

// Where the box's words and button go, by the toolkit's box's rules: a margin
// of a line's height, the button below the words, as wide as its word and a
// line's height more, twice as high as a line.
struct Layout {
  std::vector<Line> lines;
  int lineHeight = 0, textX = 0, textY = 0;
  int width = kLeastWidth, height = kLeastHeight;
  XRectangle button{};
  int buttonTextX = 0, buttonTextY = 0;

  bool Hit(int x, int y) const {
    return x >= button.x && x <= button.x + button.width && y >= button.y && y <= button.y + button.height;
  }
};

void Extent(XFontSet font, const std::string& text, int& width, int& height) {
  XRectangle ink, logical;
  Xutf8TextExtents(font, text.data(), static_cast<int>(text.size()), &ink, &logical);
  width = logical.width;
  height = logical.height;
}

Layout LayOut(XFontSet font, const std::string& text) {
  Layout layout;
  int tallest = 0, widest = 0;
  // A line to each "\n" ("\r\n" too); a last "\n" starts none.
  for (size_t start = 0; start < text.size();) {
    size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    Line line{text.substr(start, end - start)};
    if (!line.text.empty() && line.text.back() == '\r') line.text.pop_back();
    int height = 0;
    Extent(font, line.text, line.width, height);
    tallest = std::max(tallest, height);
    widest = std::max(widest, line.width);
    layout.lines.push_back(std::move(line));
    start = end + 1;
  }
  int buttonTextWidth = 0, buttonTextHeight = 0;
  Extent(font, kButton, buttonTextWidth, buttonTextHeight);
  int buttonsTop = buttonTextHeight;
  if (!layout.lines.empty()) {
    layout.lineHeight = tallest + 2;
    layout.textX = layout.lineHeight;
    layout.textY = 2 * layout.lineHeight;
    buttonsTop = 3 * layout.textY / 2 + static_cast<int>(layout.lines.size() - 1) * layout.lineHeight;
    layout.width = std::max(layout.width, 2 * layout.textX + widest);
    layout.height = std::max(layout.height, buttonsTop);
  }
  const int buttonWidth = std::max(kLeastButtonWidth, buttonTextWidth) + buttonTextHeight,
            buttonHeight = 2 * buttonTextHeight, spacing = buttonTextHeight;
  layout.width = std::max(layout.width, buttonWidth + 2 * spacing);
  layout.height = std::max(layout.height, buttonsTop + 2 * buttonHeight);
  const int x = (layout.width - buttonWidth) / 2, y = buttonsTop + (layout.height - buttonsTop - buttonHeight) / 2;
  layout.button = {static_cast<short>(x), static_cast<short>(y), static_cast<unsigned short>(buttonWidth),
                   static_cast<unsigned short>(buttonHeight)};
  layout.buttonTextX = x + (buttonWidth - buttonTextWidth) / 2;
  layout.buttonTextY = y + (buttonHeight - buttonTextHeight - 1) / 2 + buttonTextHeight;
  return layout;
}

unsigned long PixelOf(Display* display, Colormap colormap, unsigned long rgb) {
  XColor colour{};
  colour.red = static_cast<unsigned short>(((rgb >> 16) & 0xFF) * 257);
  colour.green = static_cast<unsigned short>(((rgb >> 8) & 0xFF) * 257);
  colour.blue = static_cast<unsigned short>((rgb & 0xFF) * 257);
  colour.flags = DoRed | DoGreen | DoBlue;
  return XAllocColor(display, colormap, &colour) ? colour.pixel : rgb;
}

struct Pixels {
  unsigned long background, text, buttonBorder, buttonBackground, buttonHovered;
};

// The button is the Return key's: it has a band of its colour around it.
void Draw(Display* display, Window box, GC gc, XFontSet font, const Layout& layout, const Pixels& pixels, bool hovered,
          bool pressed) {
  XSetForeground(display, gc, pixels.background);
  XFillRectangle(display, box, gc, 0, 0, static_cast<unsigned>(layout.width), static_cast<unsigned>(layout.height));
  XSetForeground(display, gc, pixels.text);
  for (size_t i = 0; i < layout.lines.size(); ++i)
    Xutf8DrawString(display, box, font, gc, layout.textX, layout.textY + static_cast<int>(i) * layout.lineHeight,
                    layout.lines[i].text.data(), static_cast<int>(layout.lines[i].text.size()));
  const XRectangle& b = layout.button;
  constexpr int band = 2;
  XSetForeground(display, gc, pixels.buttonBackground);
  XFillRectangle(display, box, gc, b.x - band, b.y - band, b.width + 2 * band, b.height + 2 * band);
  XSetForeground(display, gc, pixels.buttonBorder);
  XDrawRectangle(display, box, gc, b.x, b.y, b.width, b.height);
  XSetForeground(display, gc, hovered ? pixels.buttonHovered : pixels.text);
  const int sunk = hovered && pressed ? 1 : 0;
  Xutf8DrawString(display, box, font, gc, layout.buttonTextX + sunk, layout.buttonTextY + sunk, kButton,
                  static_cast<int>(sizeof kButton - 1));
}

void SetAtomProperty(Display* display, Window window, const char* name, const char* value) {
  const Atom atom = XInternAtom(display, value, False);
  XChangeProperty(display, window, XInternAtom(display, name, False), XA_ATOM, 32, PropModeReplace,
                  reinterpret_cast<const unsigned char*>(&atom), 1);
}

// The box from start to close, in the box's own process. False when nothing
// was shown.
bool RunBox(Window owner, const std::string& title, const std::string& text) {
  // The font set's charsets are the user's locale's, as the toolkit's box has them.
  std::setlocale(LC_ALL, "");
  Display* display = XOpenDisplay(nullptr);
  if (!display) return false;
  XErrorHandler previous = XSetErrorHandler(IgnoreError);
  XWindowAttributes ownerAttributes;
  const bool viewable =
      XGetWindowAttributes(display, owner, &ownerAttributes) && ownerAttributes.map_state == IsViewable;
  const bool managed = viewable && WindowManagerRuns(display, ownerAttributes.root);
  Rect over;
  const bool ownerShown = viewable && WholeWindow(display, owner, ownerAttributes, managed, over);
  XSync(display, False);
  XSetErrorHandler(previous);
  char** missing = nullptr;
  int missingCount = 0;
  char* fallback = nullptr;
  XFontSet font = ownerShown ? XCreateFontSet(display, kFont, &missing, &missingCount, &fallback) : nullptr;
  if (missing) XFreeStringList(missing);
  if (!font) {
    XCloseDisplay(display);
    return false;
  }
  const Layout layout = LayOut(font, text);
  const Colormap colormap = DefaultColormapOfScreen(ownerAttributes.screen);
  const Pixels pixels{PixelOf(display, colormap, kBackground), PixelOf(display, colormap, kText),
                      PixelOf(display, colormap, kButtonBorder), PixelOf(display, colormap, kButtonBackground),
                      PixelOf(display, colormap, kButtonHovered)};

  XSetWindowAttributes attributes{};
  attributes.background_pixel = pixels.background;
  attributes.event_mask = ExposureMask | ButtonPressMask | ButtonReleaseMask | KeyPressMask | KeyReleaseMask |
                          StructureNotifyMask | FocusChangeMask | PointerMotionMask | PropertyChangeMask;
  const Window root = ownerAttributes.root;
  const Window box = XCreateWindow(display, root, 0, 0, static_cast<unsigned>(layout.width),
                                   static_cast<unsigned>(layout.height), 0, CopyFromParent, InputOutput, CopyFromParent,
                                   CWBackPixel | CWEventMask, &attributes);
  XWMHints* hints = XAllocWMHints();
  if (hints) {
    hints->flags = InputHint | StateHint;
    hints->input = True;
    hints->initial_state = NormalState;
  }
  XSizeHints* size = XAllocSizeHints();
  if (size) {
    // Its place is set below, once known.
    size->flags = USSize | PMinSize | PMaxSize | PWinGravity;
    size->width = size->min_width = size->max_width = layout.width;
    size->height = size->min_height = size->max_height = layout.height;
    size->win_gravity = NorthWestGravity;
  }
  Xutf8SetWMProperties(display, box, title.c_str(), title.c_str(), nullptr, 0, size, hints, nullptr);
  if (hints) XFree(hints);
  XChangeProperty(display, box, XInternAtom(display, "_NET_WM_NAME", False),
                  XInternAtom(display, "UTF8_STRING", False), 8, PropModeReplace,
                  reinterpret_cast<const unsigned char*>(title.data()), static_cast<int>(title.size()));
  SetAtomProperty(display, box, "_NET_WM_WINDOW_TYPE", "_NET_WM_WINDOW_TYPE_DIALOG");
  XSetTransientForHint(display, box, owner);
  Atom closing = XInternAtom(display, "WM_DELETE_WINDOW", False);
  const Atom protocols = XInternAtom(display, "WM_PROTOCOLS", False);
  XSetWMProtocols(display, box, &closing, 1);

  // The box's whole window (its frame as the window manager will frame it,
  // asked before it is mapped) has its middle on the owner's, frames
  // included; the box is mapped there, and a manager puts the frame's top
  // left where the box asks (north-west gravity).
  long extents[4] = {0, 0, 0, 0};  // left, right, top, bottom
  if (managed && !FrameExtentsOf(display, root, box, extents)) {
    // A manager that does not say: a dialog's frame is taken to be the owner's.
    CardinalsOf(display, owner, "_NET_FRAME_EXTENTS", extents, 4);
  }
  const long wholeWidth = layout.width + extents[0] + extents[1], wholeHeight = layout.height + extents[2] + extents[3];
  const int x = static_cast<int>(over.x + (over.w - wholeWidth) / 2),
            y = static_cast<int>(over.y + (over.h - wholeHeight) / 2);
  XMoveWindow(display, box, x, y);
  if (size) {
    size->flags |= USPosition;
    size->x = x;
    size->y = y;
    XSetWMNormalHints(display, box, size);
    XFree(size);
  }
  GC gc = XCreateGC(display, box, 0, nullptr);
  XMapRaised(display, box);

  // Closed by the window's close, a click on OK (pressed and let go there),
  // or Return, Enter or Escape let go after being pressed in the box.
  bool closed = false, focused = true, hovered = false, pressed = false;
  KeySym down = NoSymbol;
  while (!closed) {
    XEvent event;
    XNextEvent(display, &event);
    if (event.xany.window != box) continue;
    bool draw = true;
    switch (event.type) {
      case Expose:
        draw = event.xexpose.count == 0;
        break;
      case FocusIn:
        focused = true;
        break;
      case FocusOut:
        focused = hovered = pressed = false;
        break;
      case MotionNotify: {
        const bool onButton = focused && layout.Hit(event.xmotion.x, event.xmotion.y);
        draw = onButton != hovered;
        hovered = onButton;
        break;
      }
      case ClientMessage:
        closed = event.xclient.message_type == protocols && event.xclient.format == 32 &&
                 static_cast<Atom>(event.xclient.data.l[0]) == closing;
        break;
      case KeyPress:
        down = XLookupKeysym(&event.xkey, 0);
        break;
      case KeyRelease: {
        const KeySym key = XLookupKeysym(&event.xkey, 0);
        closed = key == down && (key == XK_Return || key == XK_KP_Enter || key == XK_Escape);
        break;
      }
      case ButtonPress:
        pressed = event.xbutton.button == Button1 && layout.Hit(event.xbutton.x, event.xbutton.y);
        break;
      case ButtonRelease:
        closed = event.xbutton.button == Button1 && pressed && layout.Hit(event.xbutton.x, event.xbutton.y);
        pressed = false;
        break;
      default:
        draw = false;
        break;
    }
    if (draw && !closed) Draw(display, box, gc, font, layout, pixels, hovered, pressed);
  }
  XFreeGC(display, gc);
  XDestroyWindow(display, box);
  XFreeFontSet(display, font);
  XCloseDisplay(display);
  return true;
}

}  // namespace

unsigned long OwnerWindowFromEnvironment() {
  const char* named = std::getenv("PRISMADEL_OWNER_WINDOW");
  if (!named || !*named) return 0;
  char* end = nullptr;
  const unsigned long window = std::strtoul(named, &end, 0);
  return end && *end == '\0' ? window : 0;
}

bool ShowOwnedMessageBox(unsigned long owner, const std::string& title, const std::string& text) {
  if (!owner) return false;
  // The box runs in a process of its own, as the toolkit's does: it takes the
  // user's locale, which the player's other threads never see change.
  const pid_t child = ::fork();
  if (child < 0) return false;
  if (child == 0) ::_exit(RunBox(owner, title, text) ? 0 : kNotShown);
  int status = 0;
  while (::waitpid(child, &status, 0) < 0) {
    if (errno != EINTR) return true;
  }
  return !(WIFEXITED(status) && WEXITSTATUS(status) == kNotShown);
}

}  // namespace player
