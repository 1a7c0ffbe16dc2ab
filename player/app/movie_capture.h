// The movie recorder's bookkeeping after each presented frame: the warning
// for a frame that could not be written (once a run), the frame counter,
// completion, cancellation, and progress and caption once per second of
// movie time. The pixels themselves are the program's business.
#pragma once

#include <cstdint>
#include <string>

namespace player::app {

struct PlayerAppState;

class MovieCaptureHost {
 public:
  virtual ~MovieCaptureHost() = default;
  // Closes the writer, which finishes the file.
  virtual void CloseWriter() = 0;
  virtual void CloseProgress() = 0;
  virtual bool ProgressCancelled() = 0;
  virtual void SetProgress(uint64_t done, uint64_t total) = 0;
  virtual void SetCaption(const std::u16string& caption) = 0;
  virtual void PauseAndAllowSleep() = 0;
  // The movie's window leaves the screen, so that the completion box shows over
  // what is under it, not over the window's last drawing and the progress
  // window's remains.
  virtual void HideWindow() = 0;
  virtual void ShowMessage(const std::u16string& text, bool error) = 0;
  virtual void Quit() = 0;
};

inline constexpr char16_t kFrameWarning[] = u"A problem was encountered adding a frame for the movie file.";
inline constexpr char16_t kMovieCompleted[] = u"Movie file creation has completed.";

// Called after a frame was captured (`written`: the writer took it). A
// capture that failed before writing is not accounted: the same play time is
// drawn again. `hasProgress` tells whether a progress dialog is open.
void AccountMovieFrame(PlayerAppState& app, bool written, bool hasProgress, MovieCaptureHost& host);

// Frames between progress reports: the frame rate truncated, at least 1.
uint32_t MovieReportInterval(double frameRate);

}  // namespace player::app
