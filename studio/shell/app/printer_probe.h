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

// Once the toolkit has started: where the system's message bus is out of reach
// and no print service is set up or answers, the print dialogs offer printing
// to a file alone (the toolkit's print back ends, "gtk-print-backends"). The
// print service's back end would look for network printers over that bus each
// time a print dialog opens, and complain on standard error that it cannot; it
// could find no printer to offer either.
void ChoosePrintBackends();

}  // namespace studio::shell
