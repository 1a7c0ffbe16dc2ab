// Whether printing can reach a printer, asked of the desktop's print service
// before a print without its dialog: with no service the toolkit would wait for
// one for minutes, with no window to say so.
#pragma once

namespace studio::shell {

// True when the toolkit's own print path prints (not the PostScript one).
bool UsesDesktopPrinting();

// True when the print service names a real printer (not "Print to File")
// within `milliseconds`; the events of the program go on meanwhile.
bool PrinterReachable(int milliseconds);

}  // namespace studio::shell
