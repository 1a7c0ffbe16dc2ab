// The time side of each frame: play time, the playlist's steps from item to
// item (on time, or when the user asks), the scene clock, the end and eco-mode
// tests and the frame's sleep. Drawing is left to the renderer, reached
// through FrameSequencerHost, so the sequencing runs under a fake clock.
#pragma once

#include <cstdint>
#include <string>

#include "platform/core/hresult.h"

namespace player::runtime {
struct PlayerState;
}  // namespace player::runtime

namespace player::app {

struct PlayerAppState;

// What the sequencer asks of the scene runtime and the program.
class FrameSequencerHost {
 public:
  virtual ~FrameSequencerHost() = default;
  // Applies the thread execution state (keep the display and system awake).
  virtual void SetExecutionState(uint32_t state) = 0;
  // Loads a playlist item's document into the player's document.
  virtual HRESULT LoadDocument(const std::u16string& path) = 0;
  // After a failed load: clears the document, releases the scene instances and
  // makes the load error scene current with its environment.
  virtual void ShowLoadError() = 0;
  // After a good load: builds the runtime, selects the first scene and applies its environment.
  virtual void BuildSceneRuntime() = 0;
  virtual void SetFrameClock(double sceneTime) = 0;
  virtual void UpdateFramePacing() = 0;
  virtual void PauseAndAllowSleep() = 0;
};

struct FrameTimes {
  double playTime = 0.0;
  double sceneTime = 0.0;
  bool stepped = false;  // a playlist step ran in this frame
};

// Start of a frame, up to the scene clock: execution state, play time (the
// movie frame counter over the frame rate while `recording`, else the
// framework's time), the playlist step and the scene time.
FrameTimes BeginFrame(PlayerAppState& app, player::runtime::PlayerState& runtime, FrameSequencerHost& host, double frameworkTime,
                      bool recording);

// The first movie frame drawn counts as frame 1.
void CountMovieFrame(PlayerAppState& app, bool recording);

// End of a frame: pause at the end time, else re-evaluate pacing at the eco-mode time.
void EndFrame(const PlayerAppState& app, FrameSequencerHost& host, double sceneTime);

// How long to sleep so a frame takes at least `frameInterval` ms; 0 without
// pacing, for a slow frame, or when the tick count wrapped during the frame.
uint32_t FrameSleepMs(int frameInterval, uint32_t startTick, uint32_t nowTick);

}  // namespace player::app
