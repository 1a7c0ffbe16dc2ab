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
#include "platform/gfx/framework.h"
#include "scene_model/data_file.h"

class CPlaylistFile;

// "Never": no switch, end or change of pace is due.
inline constexpr double kNever = DBL_MAX;

struct PlayerAppState {
  // Modes and switches, from the command line.
  bool windowed = false;                         // g_bWindowed: the "W" quality settings apply, else "FS"
  bool movieMode = false;                        // g_bMovieMode
  bool exitOnMouse = true;                       // g_bExitOnMouse
  bool exitOnKey = true;                         // g_bExitOnKey
  bool pauseKey = false;                         // g_bPauseKey
  uint32_t executionState = gfx::ES_CONTINUOUS;  // g_dwExecutionState
  bool reapplyExecutionState = true;             // g_bReapplyExecutionState
  // The window the player shows in: an X window id after c, p or a, or the
  // screen-saver host's window (-window-id, XSCREENSAVER_WINDOW). 0: none.
  uint64_t parentWindow = 0;                     // g_hParentWindow
  // Run inside a screen-saver host's window: no blank windows of our own, and
  // input and the end of the run belong to the host.
  bool screenSaverHost = false;
  // The host said -root without a window of its own: draw on the root window.
  bool hostRootWindow = false;
  std::u16string commandLinePath;                // g_szCommandLinePath (absolute once parsed from argv)

  // Frame pacing.
  int acInterval = 0;                            // g_nAcInterval, ms
  int batteryInterval = 0;                       // g_nBatteryInterval, ms
  uint32_t batteryLowSlow = 0;                   // g_bBatteryLowSlow
  int frameInterval = 0;                         // g_nFrameInterval, ms; 0 = no pacing
  uint32_t batteryTimer = 0;                     // g_uBatteryTimer

  // Timeline and playlist. Play time is the framework's time or, while a movie
  // is written, the movie frame counter over the frame rate.
  double switchTime = kNever;                    // g_fSwitchTime: play time of the next item
  double endTime = kNever;                       // g_fEndTime: scene time at which playback pauses
  double ecoSwitchTime = kNever;                 // g_fEcoSwitchTime
  double sceneStart = 0.0;                       // g_fSceneStart
  int playlistDirection = 1;                     // g_nPlaylistDirection: 1 next, -1 previous, 0 first
  bool playlistSkip = false;                     // g_bPlaylistSkip
  CPlaylistFile* playlist = nullptr;             // g_pPlaylist: the playing playlist, or null
  size_t playlistItem = 0;                       // g_itPlaylistItem: index of the item now showing
  CdxDataFile document;                          // g_Document

  // Device.
  uint32_t multiSampleType = 0;                  // g_nMultiSampleType, 0..16

  // Movie recording and the movie job.
  double frameRate = 30.0;                       // g_dFrameRate
  uint32_t movieFrame = 0;                       // g_nMovieFrame
  uint32_t movieFrames = 1800;                   // g_nMovieFrames
  std::unique_ptr<nsTolvar::MovieWriter> movieWriter;             // g_pMovieWriter
  std::unique_ptr<nsTolvar::ProgressDialogWorker> movieProgress;  // g_pMovieProgress
  uint16_t movieWidth = 720, movieHeight = 540;                   // g_wMovieWidth, g_wMovieHeight
  uint16_t renderWidth = 720, renderHeight = 540;                 // g_wRenderWidth, g_wRenderHeight
  bool scaledCapture = false;                    // g_bScaledCapture
  bool frameWarningShown = false;                // g_bFrameWarningShown
  std::u16string movieFileName;                  // g_strMovieFileName
  uint16_t movieSizeWidth = 720, movieSizeHeight = 540;           // g_wMovieSizeWidth, g_wMovieSizeHeight
  uint16_t movieLength = 60;                     // g_wMovieLength, seconds
  int movieQualityPreset = 2;                    // g_nMovieQualityPreset
  uint16_t movieAspectX = 0, movieAspectY = 0;   // g_wMovieAspectX, g_wMovieAspectY

  // Window.
  gfx::WindowId mainWindow = 0;                  // g_hMainWindow: the framework's window, from WM_CREATE
  std::u16string windowTitle;                    // g_szWindowTitle: also every message box's caption
};

PlayerAppState& App();
