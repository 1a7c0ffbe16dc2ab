// The way of the player and the studio to the options library: libmendrix.so
// is loaded on first use, from beside the running program, then from the
// installed layout. A missing or damaged library is a clear result and a
// message naming it, never a crash.
#pragma once

#include <string>
#include <vector>

#include "options_library/mendrix.h"
#include "platform/core/hresult.h"

namespace mendrix::client {

inline constexpr char kLibraryName[] = "libmendrix.so";
// The library or one of its entry points could not be loaded.
inline constexpr HRESULT kLibraryMissing = HRESULT_FROM_WIN32(126);   // ERROR_MOD_NOT_FOUND
inline constexpr HRESULT kEntryPointMissing = HRESULT_FROM_WIN32(127);  // ERROR_PROC_NOT_FOUND

struct Entries {
  DoOptionFn DoOption = nullptr;
  DoOptionSFn DoOptionS = nullptr;
  DoOptionNFn DoOptionN = nullptr;
  DoOptionExtWFn DoOptionExtW = nullptr;
  EnsureCreateProcessFn EnsureCreateProcess = nullptr;
  EnsureShellExecuteFn EnsureShellExecute = nullptr;
  GetPreviewDatFileNameFn GetPreviewDatFileName = nullptr;
  SetQuitCheckFn SetQuitCheck = nullptr;
  SelectScreenSaverFn SelectScreenSaver = nullptr;
};

// The folders searched, in order: the running program's folder, <its folder>/../lib/prismadel,
// and the installed <prefix>/lib/prismadel.
std::vector<std::string> SearchFolders();

// Loads the library once per process (later calls return the first outcome).
// On failure `message` says what is missing and where it was looked for.
HRESULT Load(const Entries** entries, std::string* message);

// Loads from the given folders only (no caching); for tests and tools.
HRESULT LoadFrom(const std::vector<std::string>& folders, Entries* entries, std::string* message);

}  // namespace mendrix::client
