// The player's window-message rules: it keeps the framework's window, fixes
// the window's size while a movie records, pauses and lets the system sleep
// when the monitor powers down or the battery runs low, and re-evaluates frame
// pacing when the power source changes.
#pragma once

#include "platform/gfx/framework/framework.h"

namespace player::runtime {
struct PlayerState;
}  // namespace player::runtime

namespace player::app {

struct PlayerAppState;

// What the rules ask of the program.
class PlayerMessageHost {
 public:
  virtual ~PlayerMessageHost() = default;
  // Gives the window a fixed client size that cannot be changed by the user.
  virtual void FixWindowClientSize(UINT width, UINT height) = 0;
  virtual void PauseAndAllowSleep() = 0;
  virtual void UpdateFramePacing() = 0;
};

// The message callback: always answers 0; `noFurtherProcessing` is set for the
// messages the player swallows. `recording`: a movie writer exists.
platform::gfx::LRESULT OnPlayerMessage(PlayerAppState& app, const player::runtime::PlayerState& runtime, PlayerMessageHost& host, bool recording,
                             platform::gfx::WindowId window, UINT msg, platform::gfx::WPARAM wParam, platform::gfx::LPARAM lParam,
                             bool* noFurtherProcessing);

}  // namespace player::app
