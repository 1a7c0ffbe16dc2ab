// Starts a program and times it to the first pixel of its window that is not
// black on the screen of an Xvfb server started with -fbdir (and -br, a black
// root): the server's screen is a file, polled here every 0.5 ms (every fourth
// pixel of every fourth row).
//   first_pixel FRAMEBUFFER_FILE X Y WIDTH HEIGHT HOST|- COMMAND [ARGUMENT...]
// HOST "host" makes a black window of the area first (the screen-saver
// daemon's window) and gives its id in XSCREENSAVER_WINDOW. Prints the wall
// seconds from the exec to the pixel, the program's CPU seconds then and the
// start on the monotonic clock (for another probe's reading of the same start);
// the program is ended with SIGTERM (FIRST_PIXEL_LINGER_MS after the pixel, 0
// unless set: another probe may still be reading) and reaped. Exit status 1: no
// pixel within 60 s.
#define _GNU_SOURCE
#include <X11/Xlib.h>
#include <X11/extensions/Xfixes.h>
#include <arpa/inet.h>
#include <fcntl.h>
#include <signal.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

static double Now(clockid_t clock) {
  struct timespec t;
  clock_gettime(clock, &t);
  return t.tv_sec + t.tv_nsec / 1e9;
}

int main(int argc, char** argv) {
  if (argc < 8) {
    fprintf(stderr, "usage: first_pixel FB X Y W H host|- COMMAND...\n");
    return 2;
  }
  const int x0 = atoi(argv[2]), y0 = atoi(argv[3]), w = atoi(argv[4]), h = atoi(argv[5]);
  const int fd = open(argv[1], O_RDONLY);
  struct stat st;
  if (fd < 0 || fstat(fd, &st) != 0) return perror(argv[1]), 2;
  const uint8_t* fb = mmap(NULL, st.st_size, PROT_READ, MAP_SHARED, fd, 0);
  if (fb == MAP_FAILED) return perror("mmap"), 2;
  // The XWD header: big-endian 32-bit fields.
  const uint32_t* head = (const uint32_t*)fb;
  const uint32_t headerSize = ntohl(head[0]), bitsPerPixel = ntohl(head[11]), bytesPerLine = ntohl(head[12]);
  const uint32_t colours = ntohl(head[19]);
  const uint8_t* pixels = fb + headerSize + colours * 12;
  if (bitsPerPixel != 32) return fprintf(stderr, "%u bits a pixel: 32 expected\n", bitsPerPixel), 2;
  // The pointer is hidden while this connection lasts: the server draws it
  // into the screen, a pixel that is nobody's frame.
  Display* display = XOpenDisplay(NULL);
  if (!display) return fprintf(stderr, "no display\n"), 2;
  XFixesHideCursor(display, DefaultRootWindow(display));
  XSync(display, False);
  if (argv[6][0] == 'h') {
    XSetWindowAttributes a = {.background_pixel = BlackPixel(display, 0), .override_redirect = True};
    Window host = XCreateWindow(display, DefaultRootWindow(display), x0, y0, w, h, 0, CopyFromParent, InputOutput,
                                CopyFromParent, CWBackPixel | CWOverrideRedirect, &a);
    XMapWindow(display, host);
    XSync(display, False);
    char id[32];
    snprintf(id, sizeof id, "0x%lx", (unsigned long)host);
    setenv("XSCREENSAVER_WINDOW", id, 1);
  }
  const double start = Now(CLOCK_MONOTONIC);
  const pid_t child = fork();
  if (child == 0) {
    close(ConnectionNumber(display));
    execvp(argv[7], argv + 7);
    _exit(127);
  }
  clockid_t cpuClock;
  const int haveCpu = clock_getcpuclockid(child, &cpuClock) == 0;
  int found = 0;
  double wall = 0, cpu = 0;
  while (!found && Now(CLOCK_MONOTONIC) - start < 60) {
    // Every fourth pixel of every fourth row: a frame has more than one.
    for (int y = y0; y < y0 + h && !found; y += 4) {
      const uint32_t* row = (const uint32_t*)(pixels + (size_t)y * bytesPerLine) + x0;
      for (int x = 0; x < w; x += 4) {
        if (row[x] & 0xFFFFFF) {
          found = 1;
          break;
        }
      }
    }
    if (found) {
      wall = Now(CLOCK_MONOTONIC) - start;
      cpu = haveCpu ? Now(cpuClock) : 0;
      break;
    }
    if (waitpid(child, NULL, WNOHANG) == child) break;
    usleep(500);
  }
  const char* linger = getenv("FIRST_PIXEL_LINGER_MS");
  if (found && linger) usleep((useconds_t)atoi(linger) * 1000);
  kill(child, SIGTERM);
  waitpid(child, NULL, 0);
  XCloseDisplay(display);
  if (!found) return 1;
  printf("%.4f %.4f %.6f\n", wall, cpu, start);
  return 0;
}
