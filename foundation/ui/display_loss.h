// The end of a wx program whose display goes away under it.
#pragma once

namespace nsTolvar {

// The status of a run whose display went away (the player's kExitNoDisplay).
inline constexpr int kExitDisplayLost = 2;

// From now on a broken connection to the display (its server ended, the
// session was logged out) ends the program with one line that names the
// display and kExitDisplayLost (platform::LeaveForLostDisplay), not with the
// toolkit's own exit from inside the call that found it, which says nothing
// and runs the exit handlers beside other threads. Called before the
// toolkit's start, which it covers too: the toolkit's own handler, one for the
// process, is put in place first.
void EndRunOnDisplayLoss();

}  // namespace nsTolvar

namespace nsTolvar {

// While one is alive (around the toolkit's start): the toolkit's start asks
// the display's OpenGL driver what it offers, over the connection directly
// and past Xlib's handler, and on a connection whose server has just gone the
// driver crashes on the answer that never came. A crash while the local
// display named in DISPLAY takes no connection any more is then the display's
// loss, ended as EndRunOnDisplayLoss does; any other crash goes on as before.
class DisplayLossDuringToolkitStart {
 public:
  DisplayLossDuringToolkitStart();
  ~DisplayLossDuringToolkitStart();
  DisplayLossDuringToolkitStart(const DisplayLossDuringToolkitStart&) = delete;
  DisplayLossDuringToolkitStart& operator=(const DisplayLossDuringToolkitStart&) = delete;
};

}  // namespace nsTolvar
