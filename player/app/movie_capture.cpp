#include "player/app/movie_capture.h"

#include <fmt/format.h>

#include "platform/core/text.h"
#include "player/app/player_app_state.h"

namespace player::app {

uint32_t MovieReportInterval(double frameRate) {
  const double whole = frameRate < 1.0 ? 1.0 : frameRate;
  return static_cast<uint32_t>(whole);
}

void AccountMovieFrame(PlayerAppState& app, bool written, bool hasProgress, MovieCaptureHost& host) {
  if (!written && !app.frameWarningShown) {
    app.frameWarningShown = true;
    host.ShowMessage(kFrameWarning, true);
  }
  ++app.movieFrame;
  if (app.movieFrame > app.movieFrames) {
    host.CloseWriter();
    host.CloseProgress();
    host.PauseAndAllowSleep();
    host.HideWindow();
    host.ShowMessage(kMovieCompleted, false);
    host.Quit();
    return;
  }
  const bool due = app.movieFrame % MovieReportInterval(app.frameRate) == 0;
  if (hasProgress) {
    if (host.ProgressCancelled()) {
      host.CloseWriter();
      host.CloseProgress();
      host.PauseAndAllowSleep();
      return;
    }
    if (due) host.SetProgress(app.movieFrame, app.movieFrames);
  }
  if (due) {
    const int percent = static_cast<int>(app.movieFrame * 100.0 / app.movieFrames);
    host.SetCaption(platform::Utf8ToUtf16(fmt::format("{}% - ", percent)) + app.windowTitle);
  }
}

}  // namespace player::app
