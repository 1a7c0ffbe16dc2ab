// Who frees a process's memory when it ends. The kernel frees it in the time
// of the process's last thread, at that thread's priority. The player's threads
// run at idle priority, and on a machine whose processors are all busy such a
// thread gets a few milliseconds about once a second: freeing the player's
// memory (10-20 ms of work on this kind of machine) then keeps the ended player
// from its parent for seconds.
//
// The releaser is a small sibling process that shares the address space. It is
// started while the process still runs at normal priority, holds none of the
// process's files and takes no signal but SIGKILL. It waits until every thread
// of the process has ended and then ends too: as the last user of the memory it
// frees it, at normal priority. The process itself is gone as soon as each of
// its threads has run once more. (ps and top show the releaser with the
// process's memory: it shares that memory, it does not add to it.)
#pragma once

#include <sys/types.h>

namespace platform {

// Starts the releaser, named `name` (at most 15 bytes are kept) for ps and top.
// Call it before any thread lowers its priority, once a process. Returns its
// process id, or -1 where the system cannot start it (the process then frees
// its memory itself, as any other).
pid_t StartMemoryReleaser(const char* name);

}  // namespace platform
