/*
 * Unpacks the block sequence of compressed .x files with zlib's raw inflate, each block primed
 * with the output of the one before. InflateMsZipBlocks walks the block headers, checking them and
 * the output limit. InflateBlock inflates one block onto the end of the output.
 */
#include "platform/meshfile/mszip.h"

#include <cstdint>
#include <cstring>
#include <zlib.h>

namespace platform::meshfile {

namespace {

uint16_t ReadU16(const char* p) {
  return static_cast<uint16_t>(static_cast<uint8_t>(p[0]) | static_cast<uint8_t>(p[1]) << 8);
}

// One block: raw deflate, primed with the previous block's output.
HRESULT InflateBlock(std::string_view packed, std::string_view dictionary, size_t expected, std::string& out) {
  z_stream zs;
  std::memset(&zs, 0, sizeof zs);
  // Negative window bits select raw deflate with no zlib header, which is what the blocks hold.
  if (inflateInit2(&zs, -MAX_WBITS) != Z_OK) return E_OUTOFMEMORY;
  struct End {
    z_stream* zs;
    ~End() { inflateEnd(zs); }
  } end{&zs};
  if (!dictionary.empty() &&
      inflateSetDictionary(&zs, reinterpret_cast<const Bytef*>(dictionary.data()),
                           static_cast<uInt>(dictionary.size())) != Z_OK) {
    return HR_SHORT_DATA;
  }
  const size_t start = out.size();
  out.resize(start + expected);
  zs.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(packed.data()));
  zs.avail_in = static_cast<uInt>(packed.size());
  zs.next_out = reinterpret_cast<Bytef*>(out.data() + start);
  zs.avail_out = static_cast<uInt>(expected);
  // The output space is exactly the block's stated size, so a single Z_FINISH call must both end
  // the stream and fill that space; ending early or needing more fails.
  const int rc = inflate(&zs, Z_FINISH);
  // The block must end exactly where its header says.
  if (rc != Z_STREAM_END || zs.avail_out != 0) {
    // out is cut back to its length before the block.
    out.resize(start);
    return HR_SHORT_DATA;
  }
  return S_OK;
}

}  // namespace

HRESULT InflateMsZipBlocks(std::string_view data, std::string& out, size_t limit) {
  return HrGuard([&]() -> HRESULT {
    size_t pos = 0;
    // previousSize starts at 0, so the first block gets an empty dictionary.
    size_t previous = out.size();
    size_t previousSize = 0;
    while (pos < data.size()) {
      if (data.size() - pos < 4) return HR_SHORT_DATA;
      const size_t unpacked = ReadU16(data.data() + pos);
      const size_t packed = ReadU16(data.data() + pos + 2);
      pos += 4;
      // packed counts the two "CK" bytes, so it must be at least 2; a packed size of 1200, for
      // example, leaves 1198 bytes of deflate data.
      if (packed < 2 || packed > data.size() - pos) return HR_SHORT_DATA;
      if (data[pos] != 'C' || data[pos + 1] != 'K') return HR_SHORT_DATA;
      // The limit is checked from the stated size before inflating, so no memory is spent on a
      // block that would pass it.
      if (out.size() + unpacked > limit) return TYPE_E_SIZETOOBIG;
      const size_t blockStart = out.size();
      // The dictionary is copied: `out` may move while it grows.
      const std::string dictionary = out.substr(previous, previousSize);
      const HRESULT hr = InflateBlock(data.substr(pos + 2, packed - 2), dictionary, unpacked, out);
      if (FAILED(hr)) return hr;
      previous = blockStart;
      previousSize = unpacked;
      pos += packed;
    }
    return S_OK;
  });
}

}  // namespace platform::meshfile
