// Whole-file reads for the mesh readers. Only regular files are read, so a name
// that points at a device or a pipe fails instead of blocking or never ending.
#pragma once

#include <string>

#include "platform/core/hresult.h"

namespace meshfile {

// Reads the file at `path` (UTF-8) into `bytes`. A missing file gives 0x80070002,
// denied access E_ACCESSDENIED, anything else (not a regular file, a read error)
// E_HANDLE.
HRESULT ReadFileBytes(const std::string& path, std::string& bytes);

}  // namespace meshfile
