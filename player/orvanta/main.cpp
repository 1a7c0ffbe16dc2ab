// orvanta: the player and screen saver. Start-up reads the settings and the
// command line, hands the settings modes over to the options library, or
// loads what to show and runs the framework with the player's callbacks.
#include <SDL2/SDL.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "platform/core/memory_releaser.h"
#include "platform/core/quit_hold.h"
#include "platform/core/session_display.h"
#include "platform/core/text.h"
#include "platform/gfx/gl/fresh_memory.h"
#include "platform/net/http_get.h"
#include "player/app/options_hand_over.h"
#include "player/app/player_app_state.h"
#include "player/app/quit_signal.h"
#include "player/orvanta/default_face_warm_up.h"
#include "player/orvanta/player_program.h"
#include "player/runtime/base/player_state.h"

using namespace player::app;
using namespace player::runtime;

namespace {

// The device's targets faulted in on another processor while this thread
// opens the window and the driver loads; null when their size is not known
// before the window, or the heap does not serve them.
std::unique_ptr<platform::gfx::FreshMemoryWarmUp> WarmUpTargets(const player::orvanta::Program& p,
                                                                platform::gfx::WindowId parent, const RECT& bounds) {
  using platform::gfx::FreshMemoryWarmUp;
  using platform::gfx::HeapBytesOfTargets;
  const PlayerAppState& app = App();
  const uint32_t samples = p.plan.multisample ? app.multiSampleType : 0;
  if (p.plan.childOfParent) {
    if (parent == 0) return nullptr;
    // The host's window: its size is asked on the helper, off this thread's way.
    return std::make_unique<FreshMemoryWarmUp>(2 * platform::gfx::kMappedAllocationBytes, [parent, samples] {
      uint32_t width = 0, height = 0;
      return player::orvanta::WindowSizeOf(parent, &width, &height) ? HeapBytesOfTargets(width, height, samples) : 0;
    });
  }
  size_t bytes = 0;
  if (!p.plan.windowed) {
    bytes = HeapBytesOfTargets(uint32_t(std::max(bounds.right - bounds.left, 0)),
                               uint32_t(std::max(bounds.bottom - bounds.top, 0)), samples);
  } else if (p.plan.renderSize) {
    bytes = HeapBytesOfTargets(app.renderWidth, app.renderHeight, samples);
  }
  if (bytes == 0) return nullptr;
  return std::make_unique<FreshMemoryWarmUp>(bytes, [bytes] { return bytes; });
}

// A window of the frame's size, centred on the display's usable area (held to
// it unless the frame may be larger than the display, and then starting at its
// corner), so that the first frame already has the window's final size and place.
RECT CentredWindow(const platform::gfx::DisplayInfo& display, int width, int height, bool allowLarger) {
  const RECT& area = display.usableBounds.right > display.usableBounds.left ? display.usableBounds : display.bounds;
  const int areaWidth = area.right - area.left, areaHeight = area.bottom - area.top;
  if (!allowLarger) {
    width = std::min(width, areaWidth);
    height = std::min(height, areaHeight);
  }
  const int x = area.left + std::max(0, (areaWidth - width) / 2);
  const int y = area.top + std::max(0, (areaHeight - height) / 2);
  return RECT{x, y, x + width, y + height};
}

int RunWindowed(player::orvanta::Program& p) {
  PlayerAppState& app = App();
  platform::gfx::Framework& f = p.framework;
  if (FAILED(f.Init(p.plan.vsync))) {
    std::fprintf(stderr, "orvanta: %s\n", f.FailureText().c_str());
    return platform::gfx::kExitNoDisplay;
  }
  // Not sooner: the start of the video changes the environment, which
  // fontconfig reads.
  const std::u16string& face = Player().defaultFontFace;
  player::orvanta::DefaultFaceWarmUp faceWarmUp(face.empty() ? std::u16string(kDefaultTextFace) : face);
  f.SetHotkeyHandling(false, true, false);
  f.SetCursorSettings(false, false);
  if (p.plan.blankWindows) player::orvanta::CreateBlankWindows(p);
  if (p.plan.movieCapture) player::orvanta::RegisterMovieCapture(p);
  HRESULT hr = S_OK;
  if (p.plan.ownWindow) {
    platform::gfx::WindowId parent = 0;
    if (p.plan.childOfParent) parent = static_cast<platform::gfx::WindowId>(app.parentWindow);
    if (p.plan.childOfParent && app.hostRootWindow) parent = player::orvanta::DefaultRootWindowId();
    // Full screen starts at the display's bounds: without a window manager
    // nothing would grow the window, and a window grown later shows its first
    // frames at the old size.
    // A window of the frame's size is made at that size and place for the
    // same reason.
    std::vector<platform::gfx::DisplayInfo> displays;
    if (!p.plan.childOfParent && (!p.plan.windowed || p.plan.renderSize)) displays = platform::gfx::EnumerateDisplays();
    RECT bounds{};
    if (!displays.empty()) {
      bounds = p.plan.windowed ? CentredWindow(displays[0], app.renderWidth, app.renderHeight,
                                               p.plan.allowLargerThanDisplay)
                               : displays[0].bounds;
    }
    const std::unique_ptr<platform::gfx::FreshMemoryWarmUp> targets = WarmUpTargets(p, parent, bounds);
    hr = f.CreateWindow(platform::Utf16ToUtf8(app.windowTitle), parent, displays.empty() ? nullptr : &bounds);
  }
  faceWarmUp.Finish();
  if (SUCCEEDED(hr)) {
    const D3DMULTISAMPLE_TYPE samples =
        p.plan.multisample ? D3DMULTISAMPLE_TYPE(app.multiSampleType) : D3DMULTISAMPLE_NONE;
    if (!p.plan.windowed) {
      hr = f.CreateDevice(false, 0, 0, false, samples);
    } else if (p.plan.renderSize) {
      hr = f.CreateDevice(true, app.renderWidth, app.renderHeight, p.plan.allowLargerThanDisplay, samples);
    } else {
      hr = f.CreateDevice(true, 0, 0, false, samples);
    }
  }
  if (SUCCEEDED(hr)) {
    if (std::string_view(p.plan.vsync) == "-forcevsync:1") {
      SDL_DisplayMode display{};
      const double refresh = SDL_GetCurrentDisplayMode(0, &display) == 0 ? display.refresh_rate : 0.0;
      p.vsync = std::make_unique<VsyncStandIn>(refresh);
    }
    if (p.plan.movieCapture && app.movieMode) player::orvanta::SetUpMovie(p);
    if (p.plan.pacing) UpdateFramePacing(app, Player(), p.pacingHost);
    player::orvanta::StartInputWatch(p);
    // Every thread goes to idle priority once the first frame is shown (the frame path).
    while (f.Step()) {
      player::orvanta::RunDueTimers(p);
      if (g_terminate.load()) p.PostQuit(0);
    }
  }
  p.inputWatch.Stop();
  player::orvanta::DestroyBlankWindows(p);
  f.Shutdown();
  if (!f.FailureText().empty()) std::fprintf(stderr, "orvanta: %s\n", f.FailureText().c_str());
  return p.quitCode != 0 ? p.quitCode : f.ExitCode();
}

}  // namespace

int main(int argc, char** argv) {
  // The screen-saver host ends its display modes with SIGTERM; a person may use
  // Ctrl+C. Every mode ends on either: the play loop at the next frame, the
  // options library's dialogs as by Cancel. First of all: every thread started
  // from here on, the libraries' too, leaves the signals to the one that takes them.
  CatchTermination();
  player::orvanta::Program& p = player::orvanta::TheProgram();
  // Until the mode is known a quit leaves at once: nothing is written yet.
  player::orvanta::ArmQuitForRun(p, false);
  p.loopThread = std::this_thread::get_id();
  // A download while the scene is built would otherwise hold the quit back.
  platform::net::SetAbortHook(&player::orvanta::DownloadShouldEnd);
  // Paths on the command line are made absolute against the folder the
  // program was started in, before start-up moves to the install folder.
  const ArgumentContext context = ArgumentContext::FromProcess();
  if (!nsTolvar::ProductInfo::Load(p.info)) {
    std::fprintf(stderr, "orvanta: the product information could not be read\n");
    return 1;
  }
  const std::string installFolder = platform::Utf16ToUtf8(p.info.InstallFolder());
  if (!installFolder.empty() && chdir(installFolder.c_str()) != 0) {
    std::fprintf(stderr, "orvanta: cannot change to the install folder %s\n", installFolder.c_str());
  }
  const std::vector<std::string> args(argv, argv + argc);
  PlayerAppState& app = App();
  const StartUpResult start = PrepareStartUp(args, context, p.info, app, Player(), p.playlist, [&p](PlayerMode mode) {
    // The options library's dialogs end on a quit as by Cancel; a movie job
    // stopped before its end is a failure.
    if (ActionOfMode(mode) == StartUpAction::HandOver) {
      DisarmQuickQuit();
    } else if (mode == PlayerMode::Movie) {
      player::orvanta::ArmQuitForRun(p, true);
    }
  });
  p.mode = start.mode;
  if (!start.error.empty()) {
    std::fprintf(stderr, "orvanta: %s\n", start.error.c_str());
    return 2;
  }
  if (start.action == StartUpAction::Nothing) return 0;
  player::orvanta::TraceRunStart(p, start.mode);
  if (start.action == StartUpAction::HandOver) {
    std::string error;
    if (!RunOptionsHandOver(start.mode, app.commandLinePath, &error)) {
      std::fprintf(stderr, "orvanta: %s\n", error.c_str());
      return 1;
    }
    return 0;
  }

  // The playing modes draw at idle priority from their second frame on; their
  // memory is freed at normal priority when they end, so that a quit on a busy
  // machine is not held back seconds by the freeing.
  platform::StartMemoryReleaser("orvanta-release");
  p.plan = PlanWindow(start.mode, app);
  Player().startTickCount = p.startTicks;
  Player().logHeaderDue = true;
  player::orvanta::RegisterCallbacks(p);
  int code = 0;
  const bool hasDisplay = !platform::SessionDisplay().empty();
  if (start.mode == PlayerMode::Movie && !hasDisplay) {
    // A movie needs no window: render it on a headless context.
    if (app.movieMode) player::orvanta::SetUpMovie(p);
    p.headless = true;
    code = player::orvanta::RunHeadlessMovie(p, g_terminate);
  } else {
    if (!hasDisplay) {
      std::fprintf(stderr, "orvanta: no display to play on (DISPLAY is not set)\n");
      return platform::gfx::kExitNoDisplay;
    }
    code = RunWindowed(p);
  }
  // Ends the movie file and the progress window.
  if (app.movieWriter) {
    const platform::QuitHold hold;
    const HRESULT hr = app.movieWriter->Close();
    if (FAILED(hr)) std::fprintf(stderr, "orvanta: the movie file could not be finished (0x%08X)\n", unsigned(hr));
    player::orvanta::ArmQuitForRun(p, false);
  }
  app.movieWriter.reset();
  if (app.movieProgress) app.movieProgress->Close();
  app.movieProgress.reset();
  player::orvanta::TraceRunEnd(p, code);
  return code;
}
