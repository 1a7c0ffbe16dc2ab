// Where a picture's bytes come from: memory (a package's embedded bytes, a
// caller's buffer) or a regular file read a piece at a time as the decoders
// need them. A file is never read whole: a picture's file may be ten times
// the size of the texture it ends as.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/gfx/device/device_types.h"

namespace platform::gfx {

class PictureSource {
 public:
  // Bytes the caller keeps alive while the source is used.
  PictureSource(const uint8_t* data, size_t size) : memory_(data), size_(data ? size : 0) {}
  PictureSource(PictureSource&& other) noexcept;
  PictureSource& operator=(PictureSource&& other) noexcept;
  PictureSource(const PictureSource&) = delete;
  PictureSource& operator=(const PictureSource&) = delete;
  ~PictureSource();

  // A regular file of at most 512 MB, opened without ever waiting on it.
  // D3DXERR_INVALIDDATA when it cannot be opened, is larger, or is not a regular file.
  static HRESULT Open(const std::string& utf8Path, PictureSource* out);
  static HRESULT Open(std::u16string_view path, PictureSource* out);
  // A descriptor the caller opened and checked (a regular file) of `size`
  // bytes, closed with the source.
  static PictureSource Adopt(int fd, uint64_t size);

  uint64_t Size() const { return size_; }
  // All the bytes, for a source in memory; null for a file.
  const uint8_t* Memory() const { return memory_; }
  // Up to `count` bytes at `offset` (fewer at the end, 0 on a read error).
  size_t ReadSome(uint64_t offset, void* out, size_t count) const;
  // Exactly `count` bytes at `offset`, or false.
  bool ReadAt(uint64_t offset, void* out, size_t count) const { return ReadSome(offset, out, count) == count; }

 private:
  PictureSource() = default;
  const uint8_t* memory_ = nullptr;
  uint64_t size_ = 0;
  int fd_ = -1;
};

// Bytes of a source one after another, through a window of kWindow bytes for
// a file (straight from memory otherwise).
class SourceReader {
 public:
  static constexpr size_t kWindow = 1 << 16;

  explicit SourceReader(const PictureSource& source, uint64_t at = 0);
  // The next `count` bytes (count <= kWindow), valid until the next call; null
  // when fewer are left (nothing is taken then).
  const uint8_t* Take(size_t count);
  // Up to `count` of the next bytes into `out`; how many there were.
  size_t TakeSome(uint8_t* out, size_t count);
  // Passes `count` bytes; false when fewer are left.
  bool Skip(uint64_t count);
  uint64_t Position() const { return position_; }
  uint64_t Left() const { return source_.Size() - position_; }

 private:
  const PictureSource& source_;
  uint64_t position_;                // of the next byte taken
  std::vector<uint8_t> window_;
  size_t windowAt_ = 0, windowEnd_ = 0;  // the window's unread bytes
};

}  // namespace platform::gfx
