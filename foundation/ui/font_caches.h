// The font caches that Pango, cairo and fontconfig keep for the process's life.
#pragma once

namespace nsTolvar {

// In sanitizer builds, frees those caches just before the process ends:
// fontconfig keeps a pattern's values by their offset from the pattern, which
// the leak check cannot follow, so every pattern still cached at exit would be
// reported as lost. Once the window system is done with (after wxEntryCleanup)
// it frees Pango's font map, cairo's caches and fontconfig's; while wx still runs
// (the options library's own, never cleaned up) only Pango's font map, which
// holds the patterns its text looked up, since GTK may still hold cairo's and
// fontconfig's. First GTK's kept tooltip, which holds the font map once shown,
// is dropped, and Pango's fontconfig thread, whose queued lookups hold it, is
// waited for (at most half a minute). Frees nothing while a window or layout still holds the font
// map (the caches' blocks are then reported, and it says so on stderr and
// returns false), and nothing in other builds. No font may be looked up after it.
bool ReleaseFontCachesAtExit(bool windowSystemEnded = true);

// Loads fontconfig's configuration now, in sanitizer builds with the leak
// check paused, for a program whose caches are freed only in part at its end:
// the configuration lives as long as the process and holds its patterns' values
// by offset, and Pango's first layout would load it on a thread of its own,
// where no pause reaches.
void LoadFontConfiguration();

}  // namespace nsTolvar
