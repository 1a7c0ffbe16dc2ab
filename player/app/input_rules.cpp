#include "player/app/input_rules.h"

#include <cstdlib>

#include "platform/gfx/framework/framework.h"
#include "player/app/player_app_state.h"
#include "player/app/playlist_file.h"

namespace player::app {

namespace {

// A mouse may drift this many pixels along each axis without ending the run.
constexpr int kMouseTolerance = 4;

}  // namespace

InputAction MouseRule::OnMouse(PlayerAppState& app, const MouseState& m) {
  if (app.exitOnMouse) {
    if (m.left || m.right || m.middle || m.side1 || m.side2 || m.wheelDelta != 0) return InputAction::Quit;
    if (!firstTaken_) {
      firstTaken_ = true;
      firstX_ = m.x;
      firstY_ = m.y;
      return InputAction::None;
    }
    if (std::abs(m.x - firstX_) <= kMouseTolerance && std::abs(m.y - firstY_) <= kMouseTolerance) {
      return InputAction::None;
    }
    return InputAction::Quit;
  }
  if (!app.playlist || !(app.playlist->flags & kPlaylistMouseSteps)) return InputAction::None;
  if (m.left) {
    app.playlistDirection = 1;
  } else if (m.right) {
    app.playlistDirection = -1;
  } else if (m.middle) {
    app.playlistDirection = 0;
  } else {
    return InputAction::None;
  }
  app.playlistSkip = true;
  return InputAction::PlaylistStep;
}

InputAction OnKeyboardRule(const PlayerAppState& app, unsigned virtualKey, bool keyDown) {
  if (!keyDown) return InputAction::None;
  if (app.pauseKey) {
    if (virtualKey == platform::gfx::VK_MENU) return InputAction::None;
    if (virtualKey == platform::gfx::VK_PAUSE) return InputAction::TogglePause;
  }
  return app.exitOnKey ? InputAction::Quit : InputAction::None;
}

InputAction BlankWindowRule::OnMessage(unsigned msg, uintptr_t wParam, intptr_t lParam) {
  if (msg == platform::gfx::WM_MOUSEMOVE) {
    if (!firstTaken_) {
      firstTaken_ = true;
      firstWParam_ = wParam;
      firstLParam_ = lParam;
      return InputAction::None;
    }
    return wParam != firstWParam_ || lParam != firstLParam_ ? InputAction::Quit : InputAction::None;
  }
  // Every button, the wheel and the extra buttons.
  return msg >= platform::gfx::WM_LBUTTONDOWN && msg <= 0x020D ? InputAction::Quit : InputAction::None;
}

}  // namespace player::app
