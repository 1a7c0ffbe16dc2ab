// Huge pages for the heap. Where the system gives transparent huge pages only
// to the memory a program asks them for ("madvise", Debian's default), the C
// library asks for its heap when its tunable glibc.malloc.hugetlb is 1. The
// large blocks of a frame (multisampled targets, the driver's buffers) then
// fill with a few hundred page faults instead of tens of thousands, and are
// freed as quickly at the end. Tunables are read when a program starts, so the
// program starts itself once more with the tunable set.
#pragma once

namespace platform {

// Call first thing in main, before any thread is started or file opened, with
// main's argv. Returns in the process that goes on: the restarted one, with
// GLIBC_TUNABLES as it was before for the programs it starts, or this one where
// nothing is to be gained (the system gives huge pages to all memory or to
// none, or the user set the tunable) or the restart failed.
void AskForHugePages(char** argv);

}  // namespace platform
