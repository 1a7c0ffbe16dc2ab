// Lets a test's windows handle what is queued for them (posted events, idle
// work) without a main loop.
#pragma once

#include <wx/app.h>

namespace test_support {

inline void PumpEvents() {
  for (int i = 0; i < 5; ++i) {
    wxTheApp->ProcessPendingEvents();
    wxTheApp->ProcessIdle();
  }
}

}  // namespace test_support
