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

// Once the toolkit has started: where no network discovery service is on the
// system's message bus (no bus, or a bus without it) and no print service is
// set up or answers, the print dialogs offer printing to a file alone (the
// toolkit's print back ends, "gtk-print-backends"). The print service's back
// end asks that discovery service for network printers each time a print
// dialog opens, and complains on standard error when it cannot; it could find
// no printer to offer either. Where a print service answers, its back end stays.
void ChoosePrintBackends();

}  // namespace studio::shell
