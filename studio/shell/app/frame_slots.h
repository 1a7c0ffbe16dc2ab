// Opening a screen saver slot's document from the frame: the slot chooser in
// open mode, then the document manager's open.
#pragma once

#include <cstdint>

namespace studio::shell {

class MainFrame;

// Asks which of the current user's slots to open and opens its document as
// File Open does. A slot whose file is gone by then is passed over without a
// message; false when nothing was opened.
bool OpenScreenSaverSlot(MainFrame& frame);

}  // namespace studio::shell
