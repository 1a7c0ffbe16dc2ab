// SHA-256, for telling whether a file the program ships is the one that was
// built (the digest the build records beside a shared library).
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

namespace platform {

class Sha256 {
 public:
  Sha256();
  void Add(const void* data, size_t size);
  // The digest of everything added; the object is spent afterwards.
  std::array<uint8_t, 32> Finish();

 private:
  void Block(const uint8_t* block);

  uint32_t state_[8];
  uint8_t pending_[64];
  size_t pendingSize_ = 0;
  uint64_t length_ = 0;
};

// The digest as 64 lower-case hexadecimal digits.
std::string ToHex(const std::array<uint8_t, 32>& digest);

}  // namespace platform
