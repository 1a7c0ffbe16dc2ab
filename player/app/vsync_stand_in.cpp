#include "player/app/vsync_stand_in.h"

#include <cmath>

VsyncStandIn::VsyncStandIn(double refreshHz) : refreshHz_(refreshHz > 0.0 ? refreshHz : 60.0) {}

int VsyncStandIn::OnFrameStart(double seconds) {
  if (decided_) return intervalMs_;
  if (frames_ == 0) firstStart_ = seconds;
  if (++frames_ <= kProbeFrames) return 0;
  decided_ = true;
  // Frames half again as fast as the display refreshes cannot have waited for it.
  const double period = 1.0 / refreshHz_;
  const double perFrame = (seconds - firstStart_) / double(kProbeFrames);
  if (perFrame < period / 1.5) intervalMs_ = static_cast<int>(std::floor(1000.0 * period));
  return intervalMs_;
}
