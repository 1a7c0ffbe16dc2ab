// Counts the frames a program presents, for the benchmarks: a swap (GLX or
// EGL), or an image put into a window outside a swap (the player's
// shared-memory frames; GLX's software path puts its own within the swap,
// counted once). Any other XPutImage of a program counts as a frame too: the
// programs measured make none. The count goes to FRAME_COUNT_FILE as a native
// 64-bit number at its start, rewritten with every frame. Loaded with LD_PRELOAD.
#define _GNU_SOURCE
#include <dlfcn.h>
#include <fcntl.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>
static __thread int in_swap;
static void count(void) {
  static long frames;
  static int fd = -2;
  if (fd == -2) {
    const char* path = getenv("FRAME_COUNT_FILE");
    fd = path ? open(path, O_WRONLY | O_CREAT | O_TRUNC, 0600) : -1;
  }
  ++frames;
  if (fd >= 0 && pwrite(fd, &frames, sizeof frames, 0) < 0) fd = -1;
}
static void* (*real_dlsym)(void*, const char*);
static void (*real_glx_swap)(void*, unsigned long);
static unsigned (*real_egl_swap)(void*, void*);
static void find_dlsym(void) {
  if (!real_dlsym) real_dlsym = (void* (*)(void*, const char*))dlvsym(RTLD_NEXT, "dlsym", "GLIBC_2.34");
  if (!real_dlsym) real_dlsym = (void* (*)(void*, const char*))dlvsym(RTLD_NEXT, "dlsym", "GLIBC_2.2.5");
}
void glXSwapBuffers(void* display, unsigned long drawable) {
  find_dlsym();
  if (!real_glx_swap) real_glx_swap = (void (*)(void*, unsigned long))real_dlsym(RTLD_NEXT, "glXSwapBuffers");
  count();
  ++in_swap;
  real_glx_swap(display, drawable);
  --in_swap;
}
unsigned eglSwapBuffers(void* display, void* surface) {
  find_dlsym();
  if (!real_egl_swap) real_egl_swap = (unsigned (*)(void*, void*))real_dlsym(RTLD_NEXT, "eglSwapBuffers");
  count();
  ++in_swap;
  unsigned ok = real_egl_swap(display, surface);
  --in_swap;
  return ok;
}
// libepoxy (the player, SDL) looks the swap up in the GL library with dlsym,
// which a preload alone does not reach.
void* dlsym(void* handle, const char* name) {
  find_dlsym();
  void* found = real_dlsym(handle, name);
  if (found && handle != RTLD_NEXT && strcmp(name, "glXSwapBuffers") == 0) {
    real_glx_swap = (void (*)(void*, unsigned long))found;
    return (void*)glXSwapBuffers;
  }
  if (found && handle != RTLD_NEXT && strcmp(name, "eglSwapBuffers") == 0) {
    real_egl_swap = (unsigned (*)(void*, void*))found;
    return (void*)eglSwapBuffers;
  }
  return found;
}
typedef int (*shm_put_fn)(void*, unsigned long, void*, void*, int, int, int, int, unsigned, unsigned, int);
int XShmPutImage(void* d, unsigned long w, void* gc, void* image, int sx, int sy, int dx, int dy, unsigned width,
                 unsigned height, int send_event) {
  static shm_put_fn real;
  find_dlsym();
  if (!real) real = (shm_put_fn)real_dlsym(RTLD_NEXT, "XShmPutImage");
  if (!in_swap) count();
  return real(d, w, gc, image, sx, sy, dx, dy, width, height, send_event);
}
typedef int (*put_fn)(void*, unsigned long, void*, void*, int, int, int, int, unsigned, unsigned);
int XPutImage(void* d, unsigned long w, void* gc, void* image, int sx, int sy, int dx, int dy, unsigned width,
              unsigned height) {
  static put_fn real;
  find_dlsym();
  if (!real) real = (put_fn)real_dlsym(RTLD_NEXT, "XPutImage");
  if (!in_swap) count();
  return real(d, w, gc, image, sx, sy, dx, dy, width, height);
}
