// Which OpenGL path the framework's own windows take: EGL where it works (SDL's
// GLX path makes and drops a context of its own at every start), GLX where EGL
// cannot make the window after all, and the user's choice when there is one.
// Every case starts the video afresh in a process of its own, as a program does.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <epoxy/egl.h>
#include <epoxy/glx.h>

#include "platform/gfx/framework/framework.h"

namespace platform::gfx::test {
namespace {

enum Path { kNone = 1, kEgl = 2, kGlx = 3, kNoFrame = 4 };

// In a child process: the environment given, a window and device, one frame;
// the exit status tells which kind of context drew it.
int PathTaken(const char* name, const char* value) {
  const pid_t child = fork();
  if (child == 0) {
    if (name) setenv(name, value, 1);
    Framework fw;
    if (FAILED(fw.CreateWindow("gl path")) || FAILED(fw.CreateDevice(true, 64, 48, false, D3DMULTISAMPLE_NONE))) {
      _exit(kNone);
    }
    const bool egl = eglGetCurrentContext() != EGL_NO_CONTEXT;
    const bool glx = glXGetCurrentContext() != nullptr;
    if (!fw.Step()) _exit(kNoFrame);
    fw.Shutdown();
    _exit(egl ? kEgl : glx ? kGlx : kNone);
  }
  int status = 0;
  if (child < 0 || waitpid(child, &status, 0) != child || !WIFEXITED(status)) return 0;
  return WEXITSTATUS(status);
}

TEST(FrameworkGlPath, EglWhereItWorksGlxOtherwiseOrAsTheUserChose) {
  EXPECT_EQ(PathTaken(nullptr, nullptr), kEgl) << "by default";
  // No EGL vendor library to be found: EGL loads but cannot start.
  EXPECT_EQ(PathTaken("__EGL_VENDOR_LIBRARY_FILENAMES", "/nonexistent/egl_vendor.json"), kGlx) << "EGL broken";
  EXPECT_EQ(PathTaken("SDL_VIDEO_X11_FORCE_EGL", "0"), kGlx) << "the user chose GLX";
}

}  // namespace
}  // namespace platform::gfx::test
