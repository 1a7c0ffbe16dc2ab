#include "player/app/vsync_stand_in.h"

#include <cmath>


VsyncStandIn::VsyncStandIn(double refreshHz) : refreshHz_(refreshHz > 0.0 ? refreshHz : 60.0) {}

int VsyncStandIn::OnFrameStart(double seconds) {
  if (!decided_) {
    if (frames_ == 0) firstStart_ = seconds;
    if (++frames_ <= kProbeFrames) return 0;
    decided_ = true;
    // Frames half again as fast as the display refreshes cannot have waited for it.
    const double period = 1.0 / refreshHz_;
    const double perFrame = (seconds - firstStart_) / double(kProbeFrames);
    if (perFrame < period / 1.5) intervalMs_ = static_cast<int>(std::floor(1000.0 * period));
    lastStart_ = seconds;
    return 0;
  }
  if (intervalMs_ == 0) return 0;
  const double since = (seconds - lastStart_) * 1000.0;
  const int wait = since >= 0.0 && since < intervalMs_ ? static_cast<int>(std::ceil(intervalMs_ - since)) : 0;
  lastStart_ = seconds + wait / 1000.0;
  return wait;
}
