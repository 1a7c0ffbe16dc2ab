/* Preloaded into the player by orvanta_quit_write.sh: every flush to disk
 * takes 30 s, so that a quit during a settings write is seen to leave without
 * waiting for it. */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <unistd.h>

int fsync(int fd) {
  static int (*real)(int);
  if (!real) real = (int (*)(int))dlsym(RTLD_NEXT, "fsync");
  sleep(30);
  return real(fd);
}
