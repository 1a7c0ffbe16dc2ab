// Unpacking a downloaded zip package (a template document and its preview
// picture) into one folder.
#pragma once

#include <cstdint>

#include "platform/core/hresult.h"

namespace nsTolvar {

// Bounds on what one package may unpack, so a hostile archive cannot fill the disk.
struct ZipExtractLimits {
  uint64_t maxEntries = 10000;
  uint64_t maxTotalBytes = uint64_t{1} << 30;  // uncompressed bytes over all entries
};

// Writes every file entry of the archive directly into `destinationFolder` under
// its base name (the part after the last "/" or "\"): the archive's folders are
// not reproduced, folder entries are skipped, and of two entries with the same
// base name the later wins. Each file's modification time is the entry's DOS
// time taken as local time. A file only appears once its data has been read
// whole and its CRC checked; it replaces an existing file of that name that the
// caller may write (a link of that name is replaced, not followed).
//
// S_OK when every entry was written; E_INVALIDARG for an empty destination;
// HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND) when the archive cannot be opened; E_FAIL for an archive without entries, an
// entry that cannot be read or written, a damaged entry or archive, or one
// beyond the limits. Files written before a failing entry stay.
HRESULT ExtractZipPackage(const char16_t* destinationFolder, const char16_t* zipPath,
                          const ZipExtractLimits& limits = {});

}  // namespace nsTolvar
