#include "player/app/monitor_blanking.h"

namespace player::app {

std::vector<MonitorRecord> MonitorRecords(const std::vector<platform::gfx::DisplayInfo>& displays) {
  std::vector<MonitorRecord> records;
  for (const platform::gfx::DisplayInfo& d : displays) {
    if (records.size() == kMaxMonitors) break;
    const int32_t width = d.bounds.right - d.bounds.left, height = d.bounds.bottom - d.bounds.top;
    if (width <= 0 || height <= 0) continue;
    MonitorRecord r;
    r.display = d.index;
    r.primary = d.primary;
    r.rect = d.primary ? RECT{0, 0, width, height} : d.bounds;
    records.push_back(r);
  }
  return records;
}

bool NeedsBlankWindow(const std::vector<MonitorRecord>& records, size_t index) {
  return records.size() > 1 && index < records.size() && !records[index].primary;
}

}  // namespace player::app
