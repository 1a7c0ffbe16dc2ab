// Whole-file reads for the mesh readers. Only regular files are read, so a name
// that points at a device or a pipe fails instead of blocking or never ending.
#pragma once

#include <cstdint>
#include <string>

#include "platform/core/hresult.h"

namespace platform::meshfile {

// The largest mesh file read, as for pictures.
inline constexpr uint64_t kMaxMeshFileBytes = uint64_t(512) << 20;

// Reads the file at `path` (UTF-8) into `bytes`. A missing file gives 0x80070002,
// denied access E_ACCESSDENIED, a file larger than `maxBytes` E_OUTOFMEMORY (what
// reading it whole would come to), anything else (not a regular file, a read
// error) E_HANDLE.
HRESULT ReadFileBytes(const std::string& path, std::string& bytes, uint64_t maxBytes = kMaxMeshFileBytes);

}  // namespace platform::meshfile
