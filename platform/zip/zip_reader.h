// A zip archive opened for reading, one entry at a time, over minizip's unzip
// interface. The reader owns the archive handle and closes whatever is open.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace platform {

struct ZipEntryInfo {
  std::string rawName;        // the name's bytes as stored in the archive
  bool utf8Name = false;      // general-purpose flag bit 11: the name is UTF-8
  uint32_t dosDateTime = 0;   // DOS date in the high word, DOS time in the low word
  uint64_t uncompressedSize = 0;  // as the archive claims it
};

class ZipReader {
 public:
  ZipReader() = default;
  ZipReader(const ZipReader&) = delete;
  ZipReader& operator=(const ZipReader&) = delete;
  ~ZipReader();

  // Opens the archive and moves to its first entry; false when it cannot be
  // opened or is not a zip archive. An archive without entries opens with an
  // entry count of 0.
  bool Open(const std::string& path);
  // Entry count from the archive's central directory.
  uint64_t EntryCount() const { return entryCount_; }

  // Information of the current entry; false when it cannot be read.
  bool CurrentEntry(ZipEntryInfo& out);
  // Opens the current entry's data (no password).
  bool OpenEntry();
  // Reads up to `size` bytes of the open entry: the count read, 0 at its end,
  // -1 on a read or decompression error.
  long Read(void* buffer, unsigned size);
  // Closes the open entry's data; false when the archive reports an error there,
  // such as a CRC mismatch found after the last byte was read.
  bool CloseEntry();
  // Moves to the next entry; false at the end or on an error.
  bool NextEntry();
  void Close();

 private:
  void* file_ = nullptr;  // unzFile
  uint64_t entryCount_ = 0;
  bool entryOpen_ = false;
};

// The entry name as UTF-16: UTF-8 when the archive says so, else code page 437,
// the code page zip archives use for names without the UTF-8 flag.
std::u16string DecodeZipEntryName(const ZipEntryInfo& entry);
std::u16string Cp437ToUtf16(std::string_view bytes);

}  // namespace platform
