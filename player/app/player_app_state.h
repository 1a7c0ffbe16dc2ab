// The values the player's start-up, callbacks, input rules and movie capture
// share. One instance per process (App()); only the main thread touches it.
// What the renderer reads as well (quality, document, load result, log) lives
// in the runtime's PlayerState (Player()).
#pragma once

#include <cfloat>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "foundation/movie_writer.h"
#include "foundation/progress_dialog_worker.h"
#include "platform/core/hresult.h"
#include "platform/gfx/framework/framework.h"
#include "scene_model/data_file.h"

namespace player::app {

class CPlaylistFile;

// "Never": no switch, end or change of pace is due.
inline constexpr double kNever = DBL_MAX;

struct PlayerAppState {
  // Modes and switches, from the command line.
  bool windowed = false;                         // the "W" quality settings apply, else "FS"
  bool movieMode = false;                        // writing the movie job
  bool exitOnMouse = true;                       // a mouse move or click ends the run
  bool exitOnKey = true;                         // a key ends the run
  bool pauseKey = false;                         // Pause stops and restarts the time
  uint32_t executionState = platform::gfx::ES_CONTINUOUS;  // what the run keeps awake
  bool reapplyExecutionState = true;             // set again on the next frame
  // The window the player shows in: an X window id after c, p or a, or the
  // screen-saver host's window (-window-id, XSCREENSAVER_WINDOW). 0: none.
  uint64_t parentWindow = 0;
  // Run inside a screen-saver host's window: no blank windows of our own, and
  // input and the end of the run belong to the host.
  bool screenSaverHost = false;
  // The host said -root without a window of its own: draw on the root window.
  bool hostRootWindow = false;
  std::u16string commandLinePath;                // absolute once parsed from argv

  // Frame pacing.
  int acInterval = 0;                            // ms between frames on mains power
  int batteryInterval = 0;                       // ms between frames on battery
  uint32_t batteryLowSlow = 0;                   // slower still when the battery is low
  int frameInterval = 0;                         // ms; 0 = no pacing
  uint32_t batteryTimer = 0;                     // the power poll's timer

  // Timeline and playlist. Play time is the framework's time or, while a movie
  // is written, the movie frame counter over the frame rate.
  double switchTime = kNever;                    // play time of the next item
  double endTime = kNever;                       // scene time at which playback pauses
  double ecoSwitchTime = kNever;                 // play time of the next change of pace
  double sceneStart = 0.0;                       // play time at which the scene started
  int playlistDirection = 1;                     // 1 next, -1 previous, 0 first
  bool playlistSkip = false;                     // the user asked for another item now
  CPlaylistFile* playlist = nullptr;             // the playing playlist, or null
  size_t playlistItem = 0;                       // index of the item now showing
  std::string itemProblem;                       // why the last item did not load (for the trace), or empty
  scene_model::CdxDataFile document;                          // the document playing

  // Device.
  uint32_t multiSampleType = 0;                  // samples per pixel, 0..16

  // Movie recording and the movie job.
  double frameRate = 30.0;                       // movie frames per second
  uint32_t movieFrame = 0;                       // frames written so far
  uint32_t movieFrames = 1800;                   // frames the movie holds
  std::unique_ptr<nsTolvar::MovieWriter> movieWriter;
  std::unique_ptr<nsTolvar::ProgressDialogWorker> movieProgress;
  uint16_t movieWidth = 720, movieHeight = 540;                   // the movie's frame
  uint16_t renderWidth = 720, renderHeight = 540;                 // the frame drawn
  bool scaledCapture = false;                    // the drawn frame is scaled to the movie's
  bool frameWarningShown = false;                // the slow-frame warning was shown once
  std::u16string movieFileName;
  uint16_t movieSizeWidth = 720, movieSizeHeight = 540;           // the size the job asked for
  uint16_t movieLength = 60;                     // seconds
  int movieQualityPreset = 2;                    // the writer's preset, 0..2
  uint16_t movieAspectX = 0, movieAspectY = 0;   // the display ratio; 0: none given

  // Window.
  platform::gfx::WindowId mainWindow = 0;                  // the framework's window, from WM_CREATE
  std::u16string windowTitle;                    // also every message box's caption
};

PlayerAppState& App();

}  // namespace player::app
