// The sized frame with a new, empty document open, worked through the test's
// X server (the ribbon's folding and the keyboard), and the wait such tests
// share: what the server sends arrives when it arrives.
#pragma once

#include <wx/utils.h>

#include <functional>

#include "main_frame_fixture.h"

namespace studio::shell {

// Pumps events until `done` holds or `tries` times 20 ms went by (ten
// seconds by default, for a busy machine).
inline bool WaitFor(const std::function<bool()>& done, int tries = 500) {
  for (int i = 0; i < tries; ++i) {
    wxYield();
    PumpEvents();
    if (done()) return true;
    wxMilliSleep(20);
  }
  return false;
}

class NewDocumentFrameTest : public SizedFrameTest {
 protected:
  using SizedFrameTest::SizedFrameTest;

  void SetUp() override {
    SizedFrameTest::SetUp();
    if (HasFatalFailure()) return;
    ASSERT_TRUE(manager_->FileNew());
    PumpEvents();
  }
};

}  // namespace studio::shell
