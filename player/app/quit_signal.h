// The player's quit request: SIGTERM (the screen-saver host's end) and SIGINT
// (Ctrl+C) set it in every mode. Whatever waits polls it: the play loop, the
// headless movie, the options library's dialogs, downloads.
#pragma once

#include <atomic>

// Set by the signal handler only; never cleared.
extern std::atomic<bool> g_terminate;

// Installs the handler for SIGTERM and SIGINT.
void CatchTermination();

// g_terminate as a plain function, for code that takes a callback (the options
// library polls it while its dialogs are open). Non-zero once a quit was asked.
extern "C" int PlayerQuitRequested(void);
