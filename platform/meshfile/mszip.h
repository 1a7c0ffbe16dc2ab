// The compressed forms of .x files ("tzip", "bzip"): after the 16-byte file
// header comes a u32 size of the whole uncompressed file (header included), then
// blocks of u16 uncompressed size, u16 compressed size and that many bytes: "CK"
// and raw deflate data whose dictionary is the previous block's output.
#pragma once

#include <string>
#include <string_view>

#include "platform/core/hresult.h"

namespace platform::meshfile {

// Output beyond this many bytes is refused, so a small file cannot expand
// without bound.
inline constexpr size_t kMaxInflatedXFileSize = size_t{256} << 20;

// Inflates the blocks that follow the file header and the size word (`data`
// starts at the first block) and appends them to `out`. Bad blocks give
// 0x8007000D, output beyond `limit` bytes TYPE_E_SIZETOOBIG.
HRESULT InflateMsZipBlocks(std::string_view data, std::string& out, size_t limit = kMaxInflatedXFileSize);

}  // namespace platform::meshfile
