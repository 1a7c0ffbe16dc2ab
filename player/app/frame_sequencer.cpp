#include "player/app/frame_sequencer.h"

#include "player/app/player_app_state.h"
#include "player/app/playlist_file.h"
#include "player/app/start_up.h"
#include "player/runtime/base/player_state.h"

using namespace player::runtime;

namespace player::app {

namespace {

size_t NextPosition(size_t position, size_t count, int direction) {
  if (direction == 0) return 0;
  if (direction > 0) return position + 1 >= count ? 0 : position + 1;
  return position == 0 || position >= count ? count - 1 : position - 1;
}

void StepPlaylist(PlayerAppState& app, PlayerState& runtime, FrameSequencerHost& host, double playTime) {
  CPlaylistFile& playlist = *app.playlist;
  app.playlistItem = NextPosition(app.playlistItem, playlist.items.size(), app.playlistDirection);
  if (CPlaylistItem* item = playlist.items[app.playlistItem].get()) {
    const std::u16string path = ResolvePlaylistItemPath(playlist.baseFolder, playlist.playlistFolder, *item);
    runtime.lastLoadResult = host.LoadDocument(path);
    if (FAILED(runtime.lastLoadResult)) {
      host.ShowLoadError();
      app.switchTime += kErrorItemSeconds;
    } else {
      app.sceneStart = app.playlistSkip ? playTime : app.switchTime;
      app.switchTime += static_cast<double>(item->displayTime);
      host.BuildSceneRuntime();
    }
  }
  app.playlistDirection = 1;
  app.playlistSkip = false;
  host.SetFrameClock(0.0);
  host.UpdateFramePacing();
}

}  // namespace

FrameTimes BeginFrame(PlayerAppState& app, PlayerState& runtime, FrameSequencerHost& host, double frameworkTime,
                      bool recording) {
  if (app.reapplyExecutionState) {
    app.reapplyExecutionState = false;
    host.SetExecutionState(app.executionState);
  }
  FrameTimes times;
  times.playTime = recording ? static_cast<double>(app.movieFrame) / app.frameRate : frameworkTime;
  if (app.playlist && (times.playTime > app.switchTime || app.playlistSkip) && !app.playlist->items.empty()) {
    StepPlaylist(app, runtime, host, times.playTime);
    times.stepped = true;
  }
  times.sceneTime = times.playTime - app.sceneStart;
  host.SetFrameClock(times.sceneTime);
  return times;
}

void CountMovieFrame(PlayerAppState& app, bool recording) {
  if (recording && app.movieFrame == 0) app.movieFrame = 1;
}

void EndFrame(const PlayerAppState& app, FrameSequencerHost& host, double sceneTime) {
  if (sceneTime >= app.endTime) {
    host.PauseAndAllowSleep();
  } else if (sceneTime >= app.ecoSwitchTime) {
    host.UpdateFramePacing();
  }
}

uint32_t FrameSleepMs(int frameInterval, uint32_t startTick, uint32_t nowTick) {
  if (frameInterval <= 0 || nowTick < startTick) return 0;
  const uint32_t elapsed = nowTick - startTick;
  return elapsed < static_cast<uint32_t>(frameInterval) ? static_cast<uint32_t>(frameInterval) - elapsed : 0;
}

}  // namespace player::app
