// The monitor's power state from the X server's DPMS extension.
#include <X11/Xlib.h>
#include <X11/extensions/dpms.h>

#include "platform/gfx/framework/framework_window.h"

namespace platform::gfx {

// Closes the connection only when Read left one open: a failed open, or a display without DPMS,
// has already set display_ to null.
MonitorPowerProbe::~MonitorPowerProbe() {
  if (display_) XCloseDisplay(static_cast<Display*>(display_));
}

int MonitorPowerProbe::Read() {
  // The connection is opened once, on the first Read, from the DISPLAY environment. opened_ is set
  // first, so a failed open or a missing extension is never retried, and later reads return
  // unknown.
  if (!opened_) {
    opened_ = true;
    display_ = XOpenDisplay(nullptr);
    int event = 0, error = 0;
    auto* d = static_cast<Display*>(display_);
    if (d && (!DPMSQueryExtension(d, &event, &error) || !DPMSCapable(d))) {
      XCloseDisplay(d);
      display_ = nullptr;
    }
  }
  auto* d = static_cast<Display*>(display_);
  if (!d) return kMonitorUnknown;
  CARD16 level = 0;
  BOOL enabled = False;
  // While DPMS is disabled the server manages no power, so its level tells nothing and the result
  // is unknown.
  if (!DPMSInfo(d, &level, &enabled) || !enabled) return kMonitorUnknown;
  switch (level) {
    case DPMSModeOn: return kMonitorOn;
    // Standby and suspend are both reported as low power.
    case DPMSModeStandby:
    case DPMSModeSuspend: return kMonitorLowPower;
    case DPMSModeOff: return kMonitorOff;
    default: return kMonitorUnknown;
  }
}

}  // namespace platform::gfx
