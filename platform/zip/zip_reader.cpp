// ZipReader over minizip's unzip interface.
#include "platform/zip/zip_reader.h"

#include <unzip.h>

#include <cstdio>
#include <vector>

namespace platform {
namespace {

// General-purpose flag bit 11 of an entry header; CurrentEntry copies it into utf8Name so names
// can be decoded as UTF-8 rather than code page 437.
constexpr unsigned long kUtf8NameFlag = 1u << 11;

// minizip refuses archives without entries; they are still well-formed zip
// files. True when the file ends in an end-of-central-directory record (with
// its comment) that lists no entries.
bool IsEmptyArchive(const std::string& path) {
  // The end-of-central-directory record is 22 bytes and its trailing comment is at most 0xFFFF
  // bytes, so the record must begin within the file's last 65557 bytes.
  constexpr long kRecord = 22;
  constexpr long kMaxComment = 0xFFFF;
  FILE* f = std::fopen(path.c_str(), "rb");
  if (!f) return false;
  std::vector<unsigned char> tail;
  if (std::fseek(f, 0, SEEK_END) == 0) {
    const long size = std::ftell(f);
    // A 100-byte file is read whole; a 1 MB file yields only its last 65557 bytes.
    const long want = size < kRecord + kMaxComment ? size : kRecord + kMaxComment;
    if (size >= kRecord && std::fseek(f, size - want, SEEK_SET) == 0) {
      tail.resize(static_cast<size_t>(want));
      // A short read clears the tail, so the scan finds nothing and the file counts as not empty.
      if (std::fread(tail.data(), 1, tail.size(), f) != tail.size()) tail.clear();
    }
  }
  std::fclose(f);
  auto u16 = [&](size_t at) { return static_cast<unsigned>(tail[at] | tail[at + 1] << 8); };
  // Scans backwards from the last offset where a full record fits; the post-decrement test stops
  // after offset 0 without unsigned underflow.
  for (size_t pos = tail.size() >= kRecord ? tail.size() - kRecord + 1 : 0; pos-- > 0;) {
    if (tail[pos] == 'P' && tail[pos + 1] == 'K' && tail[pos + 2] == 5 && tail[pos + 3] == 6 &&
        pos + kRecord + u16(pos + 20) == tail.size()) {
      // Offsets 8 and 10 hold the entry count on this disk and the total entry count.
      return u16(pos + 8) == 0 && u16(pos + 10) == 0;
    }
  }
  return false;
}

}  // namespace

ZipReader::~ZipReader() { Close(); }

bool ZipReader::Open(const std::string& path) {
  // Closing first releases any previous handle and open entry, so reopening never leaks.
  Close();
  unzFile f = unzOpen64(path.c_str());
  // An empty archive opens with file_ null and entryCount_ 0, so every entry call then returns
  // false.
  if (!f) return IsEmptyArchive(path);
  unz_global_info64 info{};
  if (unzGetGlobalInfo64(f, &info) != UNZ_OK) {
    unzClose(f);
    return false;
  }
  file_ = f;
  entryCount_ = info.number_entry;
  return true;
}

bool ZipReader::CurrentEntry(ZipEntryInfo& out) {
  if (!file_) return false;
  unz_file_info64 info{};
  // This first call passes no buffer and learns only the name length; the second call fills the
  // name, and is skipped when the name is empty.
  if (unzGetCurrentFileInfo64(file_, &info, nullptr, 0, nullptr, 0, nullptr, 0) != UNZ_OK) return false;
  std::string name(info.size_filename, '\0');
  if (!name.empty() &&
      unzGetCurrentFileInfo64(file_, &info, name.data(), name.size(), nullptr, 0, nullptr, 0) != UNZ_OK) {
    return false;
  }
  out.rawName = std::move(name);
  out.utf8Name = (info.flag & kUtf8NameFlag) != 0;
  out.dosDateTime = static_cast<uint32_t>(info.dosDate);
  out.uncompressedSize = info.uncompressed_size;
  return true;
}

bool ZipReader::OpenEntry() {
  // Only one entry may be open; a second OpenEntry fails instead of restarting the data.
  if (!file_ || entryOpen_) return false;
  if (unzOpenCurrentFile(file_) != UNZ_OK) return false;
  entryOpen_ = true;
  return true;
}

long ZipReader::Read(void* buffer, unsigned size) {
  if (!entryOpen_) return -1;
  const int n = unzReadCurrentFile(file_, buffer, size);
  return n < 0 ? -1 : n;
}

bool ZipReader::CloseEntry() {
  if (!entryOpen_) return false;
  // The flag is cleared before closing, so even a failed close leaves no entry open.
  entryOpen_ = false;
  return unzCloseCurrentFile(file_) == UNZ_OK;
}

bool ZipReader::NextEntry() {
  if (!file_) return false;
  // The result of this implicit close, a CRC error included, is dropped when moving on.
  if (entryOpen_) CloseEntry();
  return unzGoToNextFile(file_) == UNZ_OK;
}

void ZipReader::Close() {
  if (!file_) return;
  if (entryOpen_) CloseEntry();
  unzClose(file_);
  file_ = nullptr;
  entryCount_ = 0;
}

}  // namespace platform
