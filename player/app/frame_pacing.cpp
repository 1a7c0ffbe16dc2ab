/*
 * Sets the player's frame interval from the power status and the current scene's eco mode, taking
 * the longer of the two. The battery timer is started or killed only when the wanted state differs
 * from the stored timer id. PauseAndAllowSleep pauses playback and drops the keep-awake execution
 * flags.
 */
#include "player/app/frame_pacing.h"

#include "player/app/player_app_state.h"
#include "player/runtime/base/diagnostic_log.h"
#include "player/runtime/base/player_state.h"

using namespace player::runtime;

namespace player::app {

namespace {

constexpr uint8_t kBatteryFlagLow = 2;
constexpr int kLowBatteryInterval = 1000;

int IntervalFromEcoDelay(uint32_t delayMs) {
  // Eco delay minus 4 ms, clamped to 0..1000: 50 gives 46, 2 gives 0, 5000 gives 1000.
  const int64_t interval = static_cast<int64_t>(delayMs) - 4;
  return static_cast<int>(interval < 0 ? 0 : interval > 1000 ? 1000 : interval);
}

}  // namespace

void UpdateFramePacing(PlayerAppState& app, const PlayerState& runtime, FramePacingHost& host) {
  // Movie mode renders with no interval and touches neither power, eco nor the timer.
  if (app.movieMode) {
    app.frameInterval = 0;
    return;
  }
  bool wantTimer = false;
  platform::gfx::SystemPowerStatus power;
  // If the power status cannot be read, the interval stays as it was and wantTimer stays false, so
  // a running timer is killed.
  if (host.GetPowerStatus(&power)) {
    const bool slowOnLowBattery = app.batteryLowSlow == 1;
    if (power.ACLineStatus != 0) {
      app.frameInterval = app.acInterval;
    } else if (power.BatteryFlag & kBatteryFlagLow) {
      if (slowOnLowBattery) {
        // Logged only on entering the slow interval, since afterwards frameInterval already equals
        // 1000.
        if (runtime.logOn && app.frameInterval != kLowBatteryInterval) {
          WriteLog(S_OK, "SystemPowerStatus BATTERY LOW at %s (SLOWING)", LogTimeText());
        }
        app.frameInterval = kLowBatteryInterval;
        wantTimer = true;
      } else {
        app.frameInterval = app.batteryInterval;
      }
    } else {
      app.frameInterval = app.batteryInterval;
      // On battery but not yet low, the timer is still wanted whenever slowing on low battery is
      // enabled.
      wantTimer = slowOnLowBattery;
    }
  }

  SceneEcoMode eco;
  if (host.CurrentSceneEco(&eco)) {
    app.ecoSwitchTime = eco.ecoTimeSeconds == 0 ? kNever : static_cast<double>(eco.ecoTimeSeconds);
    uint32_t delay = eco.firstDelayMs;
    if (host.FrameClock() >= app.ecoSwitchTime) {
      delay = eco.secondDelayMs;
      app.ecoSwitchTime = kNever;
    }
    const int ecoInterval = IntervalFromEcoDelay(delay);
    // Eco mode can only lengthen the interval: power interval 16 and eco delay 54 give 50.
    if (ecoInterval > app.frameInterval) app.frameInterval = ecoInterval;
  }

  if (wantTimer && app.batteryTimer == 0) {
    app.batteryTimer = host.StartBatteryTimer();
  } else if (!wantTimer && app.batteryTimer != 0) {
    host.KillBatteryTimer(app.batteryTimer);
    app.batteryTimer = 0;
  }
}

void PauseAndAllowSleep(PlayerAppState& app, FramePacingHost& host) {
  host.PauseTimeAndRendering();
  // Only ES_CONTINUOUS remains, clearing the display- and system-required flags.
  app.executionState = platform::gfx::ES_CONTINUOUS;
  host.SetExecutionState(app.executionState);
}

}  // namespace player::app
