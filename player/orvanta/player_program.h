// The player program: the framework's callbacks and what they share. One
// Program per process, reached by the callbacks through their user context.
#pragma once

#include <atomic>
#include <memory>
#include <cstdint>
#include <string>
#include <thread>
#include <vector>

#include "foundation/product_info.h"
#include "platform/gfx/framework/framework.h"
#include "player/app/frame_pacing.h"
#include "player/app/frame_sequencer.h"
#include "player/app/input_rules.h"
#include "player/app/monitor_blanking.h"
#include "player/app/movie_capture.h"
#include "player/app/player_messages.h"
#include "player/app/playlist_file.h"
#include "player/app/start_up.h"
#include "player/app/vsync_stand_in.h"
#include "player/orvanta/input_watch.h"

namespace player::orvanta {

struct Program;

// The hosts the player's rules call back into.
class SequencerHost final : public player::app::FrameSequencerHost {
 public:
  explicit SequencerHost(Program& p) : p_(p) {}
  void SetExecutionState(uint32_t state) override;
  HRESULT LoadDocument(const std::u16string& path) override;
  void ShowLoadError() override;
  void BuildSceneRuntime() override;
  void SetFrameClock(double sceneTime) override;
  void UpdateFramePacing() override;
  void PauseAndAllowSleep() override;

 private:
  Program& p_;
};

class PacingHost final : public player::app::FramePacingHost {
 public:
  explicit PacingHost(Program& p) : p_(p) {}
  bool GetPowerStatus(platform::gfx::SystemPowerStatus* status) override;
  bool CurrentSceneEco(player::app::SceneEcoMode* eco) override;
  double FrameClock() override;
  uint32_t StartBatteryTimer() override;
  void KillBatteryTimer(uint32_t id) override;
  void PauseTimeAndRendering() override;
  void SetExecutionState(uint32_t state) override;

 private:
  Program& p_;
};

class MessageHost final : public player::app::PlayerMessageHost {
 public:
  explicit MessageHost(Program& p) : p_(p) {}
  void FixWindowClientSize(UINT width, UINT height) override;
  void PauseAndAllowSleep() override;
  void UpdateFramePacing() override;

 private:
  Program& p_;
};

class CaptureHost final : public player::app::MovieCaptureHost {
 public:
  explicit CaptureHost(Program& p) : p_(p) {}
  void CloseWriter() override;
  void CloseProgress() override;
  bool ProgressCancelled() override;
  void SetProgress(uint64_t done, uint64_t total) override;
  void SetCaption(const std::u16string& caption) override;
  void PauseAndAllowSleep() override;
  void HideWindow() override;
  void ShowMessage(const std::u16string& text, bool error) override;
  void Quit() override;

 private:
  Program& p_;
};

struct Program {
  Program();

  nsTolvar::ProductInfo info;
  platform::gfx::Framework framework;
  player::app::PlayerMode mode = player::app::PlayerMode::Configure;
  player::app::WindowPlan plan;
  player::app::CPlaylistFile playlist;
  uint32_t startTicks = 0;  // the seed every device creation replays

  SequencerHost sequencerHost{*this};
  PacingHost pacingHost{*this};
  MessageHost messageHost{*this};
  CaptureHost captureHost{*this};

  player::app::MouseRule mouseRule;
  player::app::BlankWindowRule blankRule;
  InputWatch inputWatch;  // the input that ends the run, heard while a frame is drawn
  std::vector<player::app::MonitorRecord> monitors;

  // Timers run on the main thread between frames.
  struct Timer {
    uint32_t id = 0;
    double period = 0.0, due = 0.0;
  };
  std::vector<Timer> timers;

  // Without a window system the movie renders on a context of its own.
  bool headless = false;
  platform::gfx::Device* device = nullptr;  // the live device, for steps outside the callbacks
  bool quitPosted = false;
  int quitCode = 0;
  std::thread::id loopThread;  // the thread that runs the framework and reads input
  bool renderingPaused = false;   // headless: the pause level of the framework's stand-in

  // Movie capture.
  platform::gfx::ComPtr<platform::gfx::Surface> captureSurface; // read-back target, the movie's size
  std::vector<uint8_t> movieBits;           // bottom-up BGRA rows of the frame

  // Progress of the run for people and tests: frames drawn, first frame time.
  uint64_t framesDrawn = 0;
  double startSeconds = 0.0;
  bool traceFrames = false;
  bool softwareWarningGiven = false;
  uint32_t frameStartTick = 0;
  // Set when the mode keeps to the display's refresh (every mode but the movie).
  std::unique_ptr<player::app::VsyncStandIn> vsync;
  // When the threads are next looked at for ones raised above idle priority.
  double nextThreadCheck = 0.0;

  void PostQuit(int code);
  void Pause(bool time, bool rendering);
};

Program& TheProgram();

// The player's download abort hook: true once a quit was asked (SIGTERM), and
// on the loop's thread also once a key or mouse move has ended the run, so a
// slow server never holds back the input that ends the mode.
bool DownloadShouldEnd();

// Registers the callbacks in the order the player's start-up keeps.
void RegisterCallbacks(Program& p);
// The movie capture hook, registered just before the movie's window.
void RegisterMovieCapture(Program& p);

// A message for the person at the screen: logged, written to stderr, and shown
// in a box only when a display is there and boxes are not turned off
// (PRISMADEL_NO_MESSAGE_BOXES=1, as the tests do). The caption is the window
// title unless given.
void ShowPlayerMessage(Program& p, const std::u16string& text, bool error, const char16_t* caption = nullptr);

// Creates the movie writer and its progress dialog from the movie job.
void SetUpMovie(Program& p);

// The root window of the default screen, for a host that says -root without a
// window of its own; 0 when the display cannot be opened.
platform::gfx::WindowId DefaultRootWindowId();
// The size of a window on its own connection to the display, safe on any
// thread; false when the display or the window is not there.
bool WindowSizeOf(platform::gfx::WindowId window, uint32_t* width, uint32_t* height);

// The trace line at the end of a run (PRISMADEL_PLAYER_TRACE).
void TraceRunEnd(Program& p, int exitCode);
// The run's mode and, for the playing modes, what was loaded and its result.
void TraceRunStart(Program& p, player::app::PlayerMode mode);

// Arms the quick way out for the run as it stands (player/app/quit_signal.h):
// while a movie job is outstanding a quit ends with a failure, says so in the
// log and on stderr and removes the movie's temporary file; otherwise it ends
// with the run's exit code.
void ArmQuitForRun(Program& p, bool movieOutstanding);

// Starts the input watch (input_watch.h) on the run's own window, in the modes
// whose input is the player's to read; once the threads are at idle priority
// it would be too late. A movie being written is ended by the main thread.
void StartInputWatch(Program& p);

// Runs the timers that are due.
void RunDueTimers(Program& p);

// Creates and destroys the black windows over the other monitors.
void CreateBlankWindows(Program& p);
void DestroyBlankWindows(Program& p);

// The movie mode without a window system: the same callbacks on a headless
// context, one frame after another until the movie ends. Returns the exit code.
int RunHeadlessMovie(Program& p, const std::atomic<bool>& terminate);

}  // namespace player::orvanta
