// A second, independent reading of the first frame on screen: asks the X
// server for the area's pixels (XGetImage of the root window, over a
// connection of its own) in a loop, and prints the time on the monotonic
// clock when one of them first is not black. Unlike first_pixel it never reads
// the server's framebuffer file, and it looks at every pixel of the area. The
// server leaves out windows of another depth than their parent's (a 32-bit
// window on a 24-bit root) when it gives a window's pixels: such windows are
// read on their own.
//   screen_pixel X Y WIDTH HEIGHT READY_FILE
// Writes READY_FILE once the area was read black (start the program then);
// prints "<seconds> <reads>" (the number of reads, for the reading's spacing)
// and ends; exit status 1: no pixel within 60 s or the area could not be read.
#define _GNU_SOURCE
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/Xfixes.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <time.h>
#include <unistd.h>

static double Now(void) {
  struct timespec t;
  clock_gettime(CLOCK_MONOTONIC, &t);
  return t.tv_sec + t.tv_nsec / 1e9;
}

// Whether any pixel of the image has colour (the visual's colour bits only).
static int AnyColour(XImage* image, unsigned long colourMask) {
  if (image->bits_per_pixel == 32 && image->byte_order == LSBFirst) {
    for (int y = 0; y < image->height; ++y) {
      const uint32_t* row = (const uint32_t*)(image->data + (size_t)y * (size_t)image->bytes_per_line);
      for (int x = 0; x < image->width; ++x) {
        if (row[x] & colourMask) return 1;
      }
    }
    return 0;
  }
  for (int y = 0; y < image->height; ++y) {
    for (int x = 0; x < image->width; ++x) {
      if (XGetPixel(image, x, y) & colourMask) return 1;
    }
  }
  return 0;
}

// Whether any visible pixel inside the area of `window` (at `wx`, `wy` on the
// screen) has colour; windows of another depth below it are read too.
static int WindowHasColour(Display* display, Window window, int wx, int wy, int depth, int x0, int y0, unsigned w,
                           unsigned h, unsigned long colourMask, int level) {
  XWindowAttributes a;
  if (!XGetWindowAttributes(display, window, &a) || a.map_state != IsViewable) return 0;
  // The part of the window inside the area.
  const int left = wx > x0 ? wx : x0, top = wy > y0 ? wy : y0;
  const int right = wx + a.width < x0 + (int)w ? wx + a.width : x0 + (int)w;
  const int bottom = wy + a.height < y0 + (int)h ? wy + a.height : y0 + (int)h;
  if (right <= left || bottom <= top) return 0;
  if (level == 0 || a.depth != depth) {
    XImage* image = XGetImage(display, window, left - wx, top - wy, (unsigned)(right - left),
                              (unsigned)(bottom - top), AllPlanes, ZPixmap);
    if (image) {
      const int colour = AnyColour(image, colourMask);
      XDestroyImage(image);
      if (colour) return 1;
    }
  }
  if (level >= 3) return 0;
  Window rootReturn, parent, *children = NULL;
  unsigned count = 0;
  int found = 0;
  if (XQueryTree(display, window, &rootReturn, &parent, &children, &count)) {
    for (unsigned i = 0; i < count && !found; ++i) {
      XWindowAttributes c;
      if (!XGetWindowAttributes(display, children[i], &c)) continue;
      found = WindowHasColour(display, children[i], wx + c.x + c.border_width, wy + c.y + c.border_width, a.depth,
                              x0, y0, w, h, colourMask, level + 1);
    }
    if (children) XFree(children);
  }
  return found;
}

int main(int argc, char** argv) {
  if (argc < 6) {
    fprintf(stderr, "usage: screen_pixel X Y W H READY_FILE\n");
    return 2;
  }
  const int x0 = atoi(argv[1]), y0 = atoi(argv[2]);
  const unsigned w = (unsigned)atoi(argv[3]), h = (unsigned)atoi(argv[4]);
  Display* display = XOpenDisplay(NULL);
  if (!display) return fprintf(stderr, "no display\n"), 1;
  // The pointer would be read as a pixel of nobody's frame.
  XFixesHideCursor(display, DefaultRootWindow(display));
  XSync(display, False);
  Visual* visual = DefaultVisual(display, DefaultScreen(display));
  const unsigned long colourMask = visual->red_mask | visual->green_mask | visual->blue_mask;
  const Window root = DefaultRootWindow(display);
  int ready = 0;
  long reads = 0;
  const double start = Now();
  while (Now() - start < 60) {
    const int colour = WindowHasColour(display, root, 0, 0, 0, x0, y0, w, h, colourMask, 0);
    const double at = Now();
    ++reads;
    if (colour && ready) {
      printf("%.6f %ld\n", at, reads);
      XCloseDisplay(display);
      return 0;
    }
    if (!colour && !ready) {
      FILE* f = fopen(argv[5], "w");
      if (!f) return perror(argv[5]), 1;
      fclose(f);
      ready = 1;
    }
    usleep(500);
  }
  XCloseDisplay(display);
  return 1;
}
