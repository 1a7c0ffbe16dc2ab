// Frame pacing and power: the minimum time per frame from the power source,
// the battery and the scene's eco-mode delays, the battery timer that
// re-evaluates it every second, and the pause that lets the system sleep.
#pragma once

#include <cstdint>

#include "platform/gfx/framework/framework.h"

namespace player::runtime {
struct PlayerState;
}  // namespace player::runtime

namespace player::app {

struct PlayerAppState;

// The eco-mode values of the current scene.
struct SceneEcoMode {
  uint32_t firstDelayMs = 0;
  uint32_t secondDelayMs = 0;
  uint32_t ecoTimeSeconds = 0;  // 0: never switch to the second delay
};

// What pacing asks of the framework and the scene runtime.
class FramePacingHost {
 public:
  virtual ~FramePacingHost() = default;
  virtual bool GetPowerStatus(platform::gfx::SystemPowerStatus* status) = 0;
  // False when no scene instance is current.
  virtual bool CurrentSceneEco(SceneEcoMode* eco) = 0;
  // The scene time of the last frame.
  virtual double FrameClock() = 0;
  // A one-second timer that calls UpdateFramePacing; returns its id (0: none).
  virtual uint32_t StartBatteryTimer() = 0;
  virtual void KillBatteryTimer(uint32_t id) = 0;
  // One more pause level of the framework's time and rendering.
  virtual void PauseTimeAndRendering() = 0;
  virtual void SetExecutionState(uint32_t state) = 0;
};

// Recomputes app.frameInterval and app.ecoSwitchTime, and starts or stops the battery timer.
void UpdateFramePacing(PlayerAppState& app, const player::runtime::PlayerState& runtime, FramePacingHost& host);

// Pauses time and rendering and drops the player's keep-awake request.
void PauseAndAllowSleep(PlayerAppState& app, FramePacingHost& host);

}  // namespace player::app
