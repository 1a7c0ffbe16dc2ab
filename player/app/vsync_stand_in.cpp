#include "player/app/vsync_stand_in.h"

#include <algorithm>
#include <vector>

namespace player::app {

bool PaceToRefresh(std::span<const double> frameSeconds, double periodSeconds, bool pacingNow) {
  if (frameSeconds.size() < VsyncStandIn::kWindowFrames || periodSeconds <= 0.0) return pacingNow;
  // The median: a slow frame now and then (a picture loaded, a pause) does not
  // hide that the others did not wait for the display.
  std::vector<double> sorted(frameSeconds.begin(), frameSeconds.end());
  const auto middle = sorted.begin() + std::ptrdiff_t(sorted.size() / 2);
  std::nth_element(sorted.begin(), middle, sorted.end());
  const double typical = *middle / periodSeconds;
  if (typical < VsyncStandIn::kPaceBelow) return true;
  if (typical >= VsyncStandIn::kReleaseFrom) return false;
  return pacingNow;
}

VsyncStandIn::VsyncStandIn(double refreshHz) : period_(1.0 / (refreshHz > 0.0 ? refreshHz : 60.0)) {}

double VsyncStandIn::OnFrameStart(double seconds) {
  if (!started_) {
    started_ = true;
    lastStart_ = seconds;
    return 0.0;
  }
  const double since = seconds - lastStart_;
  recent_[next_] = std::max(since, 0.0);
  next_ = (next_ + 1) % kWindowFrames;
  count_ = std::min(count_ + 1, kWindowFrames);
  pacing_ = PaceToRefresh(std::span<const double>(recent_.data(), count_), period_, pacing_);
  const double wait = pacing_ && since >= 0.0 && since < period_ ? period_ - since : 0.0;
  lastStart_ = seconds + wait;
  return wait;
}

}  // namespace player::app
