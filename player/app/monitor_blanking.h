// The monitors of the stand-alone full-screen modes: one record per display
// (at most nine), and which of them get a black window so the presentation on
// the primary display is the only thing to see.
#pragma once

#include <vector>

#include "platform/gfx/framework/framework.h"

namespace player::app {

inline constexpr size_t kMaxMonitors = 9;

struct MonitorRecord {
  int display = 0;
  bool primary = false;
  RECT rect;                 // desktop coordinates
  platform::gfx::WindowId blankWindow = 0;  // the black window over it, or 0
};

// The records of `displays` in order: a display without a size gives none,
// and only the first nine count. The primary display's rectangle starts at 0, 0.
std::vector<MonitorRecord> MonitorRecords(const std::vector<platform::gfx::DisplayInfo>& displays);

// True for the records that get a black window: every one but the primary
// display, and only when there is more than one record.
bool NeedsBlankWindow(const std::vector<MonitorRecord>& records, size_t index);

}  // namespace player::app
