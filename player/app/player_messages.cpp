/*
 * Applies the player's rules to each framework window message and reports through a flag which
 * ones the framework should handle no further. What the program must do (fix the client size,
 * pause, re-pace) goes through the PlayerMessageHost interface, so the rules hold no window code.
 */
#include "player/app/player_messages.h"

#include "player/app/player_app_state.h"
#include "player/runtime/base/diagnostic_log.h"
#include "player/runtime/base/player_state.h"

using namespace player::runtime;

namespace player::app {

namespace {

// The smallest window a person may size the player to.
constexpr int32_t kMinimumClientWidth = 160;
constexpr int32_t kMinimumClientHeight = 120;

}  // namespace

platform::gfx::LRESULT OnPlayerMessage(PlayerAppState& app, const PlayerState& runtime, PlayerMessageHost& host, bool recording,
                             platform::gfx::WindowId window, UINT msg, platform::gfx::WPARAM wParam, platform::gfx::LPARAM lParam,
                             bool* noFurtherProcessing) {
  bool swallow = false;
  switch (msg) {
    case platform::gfx::WM_CREATE:
      app.mainWindow = window;
      // In movie mode the client area is pinned to the drawn frame at creation, so captured frames
      // are renderWidth by renderHeight.
      if (app.movieMode) host.FixWindowClientSize(app.renderWidth, app.renderHeight);
      break;
    case platform::gfx::WM_SIZE:
    case platform::gfx::WM_ENTERSIZEMOVE:
    case platform::gfx::WM_EXITSIZEMOVE:
      // Sizing messages are swallowed only in movie mode, so the pinned size stays.
      swallow = app.movieMode;
      break;
    case platform::gfx::WM_ACTIVATEAPP:
      swallow = recording;  // losing the focus must not pause the recording
      break;
    case platform::gfx::WM_GETMINMAXINFO:
      // A null MINMAXINFO is left alone and not swallowed. In movie mode the minimum, maximum and
      // tracked sizes all equal the drawn frame, so the window cannot be resized; otherwise only a
      // 160 by 120 floor is set.
      if (auto* info = reinterpret_cast<platform::gfx::MINMAXINFO*>(lParam)) {
        if (app.movieMode) {
          const platform::gfx::POINT size{app.renderWidth, app.renderHeight};
          info->ptMaxSize = info->ptMaxTrackSize = info->ptMinTrackSize = size;
        } else {
          info->ptMinTrackSize = {kMinimumClientWidth, kMinimumClientHeight};
        }
        swallow = true;
      }
      break;
    case platform::gfx::WM_SYSCOMMAND:
      // An lParam of -1 reports the display turning back on; any other value pauses.
      if (wParam == platform::gfx::SC_MONITORPOWER && lParam != -1) {
        host.PauseAndAllowSleep();
        if (runtime.logOn) WriteLog(S_OK, "SC_MONITORPOWER PAUSED at %s\t(LP=%d)", LogTimeText(), static_cast<int>(lParam));
      }
      break;
    case platform::gfx::WM_POWERBROADCAST:
      if (runtime.logOn) {
        WriteLog(S_OK, "WM_POWERBROADCAST DETECTED at %s\t(PBT=%d, L=%d)", LogTimeText(), static_cast<int>(wParam),
                 static_cast<int>(lParam));
      }
      if (wParam == platform::gfx::PBT_APMBATTERYLOW) {
        host.PauseAndAllowSleep();
        if (runtime.logOn) WriteLog(S_OK, "WM_POWERBROADCAST PAUSED at %s\t(PBT=%d)", LogTimeText(), 9);
      } else if (wParam == platform::gfx::PBT_APMPOWERSTATUSCHANGE) {
        if (runtime.logOn) WriteLog(S_OK, "WM_POWERBROADCAST STATUS CHANGED at %s", LogTimeText());
        // A change of power source asks the host to pick the frame interval again.
        host.UpdateFramePacing();
      }
      break;
    default:
      break;
  }
  // Messages are swallowed only when the caller passed a flag; the answer is 0 either way.
  if (swallow && noFurtherProcessing) *noFurtherProcessing = true;
  return 0;
}

}  // namespace player::app
