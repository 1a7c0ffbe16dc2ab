// A tiny little-endian writer for hand-built record fixtures.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "foundation/string_scrambler.h"
#include "scene_model/format_constants.h"

// Every method returns *this so fields chain. Multi-byte values go low byte first, so U16(0x1001)
// appends 01 then 10.
class Bytes {
 public:
  Bytes& U8(uint8_t v) { b_.push_back(v); return *this; }
  Bytes& U16(uint16_t v) { return U8(uint8_t(v)).U8(uint8_t(v >> 8)); }
  Bytes& U32(uint32_t v) { return U16(uint16_t(v)).U16(uint16_t(v >> 16)); }
  Bytes& U64(uint64_t v) { return U32(uint32_t(v)).U32(uint32_t(v >> 32)); }
  // The float's bit pattern is stored unchanged; for example, 1.0f becomes 00 00 80 3F.
  Bytes& F32(float f) {
    uint32_t v;
    static_assert(sizeof v == sizeof f);
    __builtin_memcpy(&v, &f, 4);
    return U32(v);
  }
  // A document string: count, then the scrambled units.
  Bytes& Str(const std::u16string& s) {
    // The count is in UTF-16 units and is written unscrambled; an empty string stops after its
    // count.
    U16(uint16_t(s.size()));
    if (s.empty()) return *this;
    std::u16string copy = s;
    // Scrambling works on a copy, so the caller's string stays as it was.
    nsTolvar::ScrambleString(copy.data(), scene_model::format::kDocumentStringKey, uint16_t(copy.size()));
    for (char16_t c : copy) U16(uint16_t(c));
    return *this;
  }
  // Record header with source kind 0.
  Bytes& Header(uint32_t tag, uint32_t version) { return U32(tag).U32(version).U16(0); }
  // A value range {min, max}.
  Bytes& Range(float min, float max) { return U8(1).U8(0).U16(0).F32(min).F32(max); }
  Bytes& Append(const std::vector<uint8_t>& more) {
    b_.insert(b_.end(), more.begin(), more.end());
    return *this;
  }

  const std::vector<uint8_t>& Data() const { return b_; }
  size_t Size() const { return b_.size(); }

 private:
  std::vector<uint8_t> b_;
};
