// The byte stream every record reads from and writes to, and the pieces of the
// stored form that all records share: little-endian fields, GUIDs, source kinds,
// the record header and scrambled strings.
//
// Fields are transferred one by one, never by copying a struct. A transfer moves
// exactly the bytes asked for or fails as a whole; the field helpers turn a
// failed transfer into HrError{HR_SHORT_DATA} (0x8007000D).
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <limits>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "platform/core/hresult.h"

namespace scene_model {

struct Guid {
  uint32_t Data1 = 0;
  uint16_t Data2 = 0;
  uint16_t Data3 = 0;
  uint8_t Data4[8] = {};

  bool IsNil() const;
  friend bool operator==(const Guid& a, const Guid& b);
};

// The outermost handler of a record operation: a thrown HrError is returned,
// anything else (allocation failures included) becomes E_UNEXPECTED.
template <typename F>
HRESULT RecordGuard(F&& body) noexcept {
  return HrGuard(std::forward<F>(body), E_UNEXPECTED);
}

inline constexpr uint64_t kUnknownRemaining = std::numeric_limits<uint64_t>::max();

class ByteStream {
 public:
  virtual ~ByteStream() = default;

  // All-or-nothing transfers of `size` bytes. A transfer of 0 bytes succeeds.
  virtual bool ReadBytes(void* data, size_t size) = 0;
  virtual bool WriteBytes(const void* data, size_t size) = 0;
  // Bytes left to read, or kUnknownRemaining. Readers use it to refuse a stored
  // size that the stream cannot hold before allocating for it.
  virtual uint64_t Remaining() const { return kUnknownRemaining; }

  // Little-endian fields; each throws HrError{HR_SHORT_DATA} on a short transfer.
  uint8_t ReadU8();
  uint16_t ReadU16();
  uint32_t ReadU32();
  uint64_t ReadU64();
  float ReadF32();
  Guid ReadGuid();
  void ReadExact(void* data, size_t size);

  void WriteU8(uint8_t value);
  void WriteU16(uint16_t value);
  void WriteU32(uint32_t value);
  void WriteU64(uint64_t value);
  void WriteF32(float value);
  void WriteGuid(const Guid& value);
  void WriteExact(const void* data, size_t size);
};

// A C runtime file in binary mode. Paths are UTF-8.
class FileStream final : public ByteStream {
 public:
  FileStream() = default;
  // Wraps a file opened elsewhere; it is not closed by this object.
  explicit FileStream(FILE* file) : file_(file), owned_(false) {}
  ~FileStream() override;
  FileStream(const FileStream&) = delete;
  FileStream& operator=(const FileStream&) = delete;

  // Opens `path` with an fopen mode ("rb", "wb"); the errno HRESULT on failure.
  HRESULT Open(const std::string& utf8Path, const char* mode);
  // Closes an owned file; false when buffered data could not be written.
  bool Close();
  bool IsOpen() const { return file_ != nullptr; }
  FILE* Handle() const { return file_; }

  bool ReadBytes(void* data, size_t size) override;
  bool WriteBytes(const void* data, size_t size) override;
  uint64_t Remaining() const override;

 private:
  FILE* file_ = nullptr;
  bool owned_ = true;
};

// Bytes in memory: reads from the current position, writes at it (growing the
// buffer). A capacity limit lets tests make writes fail like a full disk.
class MemoryStream final : public ByteStream {
 public:
  MemoryStream() = default;
  explicit MemoryStream(std::span<const uint8_t> bytes) : bytes_(bytes.begin(), bytes.end()) {}
  explicit MemoryStream(std::vector<uint8_t> bytes) : bytes_(std::move(bytes)) {}

  bool ReadBytes(void* data, size_t size) override;
  bool WriteBytes(const void* data, size_t size) override;
  uint64_t Remaining() const override { return bytes_.size() - position_; }

  const std::vector<uint8_t>& Bytes() const { return bytes_; }
  size_t Position() const { return position_; }
  void Seek(size_t position) { position_ = position < bytes_.size() ? position : bytes_.size(); }
  void SetCapacity(size_t maxBytes) { capacity_ = maxBytes; }

 private:
  std::vector<uint8_t> bytes_;
  size_t position_ = 0;
  size_t capacity_ = std::numeric_limits<size_t>::max();
};

// What a record's source is; the stored value after the kind depends on it.
// A value outside the named ones is kept, and followed by nothing.
enum class SourceKind : uint16_t {
  None = 0,
  Embedded = 1,   // name of an embedded-data entry (string)
  File = 2,       // file path (string)
  Url = 4,        // download address (string)
  GuidNumber = 8, // built-in content: GUID and number
  Album = 16,     // picture album: id in the low byte of the number
  Folder = 32,    // folder of pictures (string)
};

constexpr uint16_t KindBit(SourceKind kind) { return static_cast<uint16_t>(kind); }
// Kinds whose stored value is a document string.
bool SourceKindHasText(SourceKind kind);

// The first bytes of every record.
struct RecordHeader {
  uint32_t tag = 0;
  uint32_t version = 0;
  SourceKind kind = SourceKind::None;
  Guid guid;
  uint32_t number = 0;
  std::u16string text;
};

// Document strings: u16 count, then the units scrambled with the document key.
// Reading a count of 0 leaves `target` as it was; a 0 unit ends the text there.
// Writing stores at most 65535 units. Both throw HrError{HR_SHORT_DATA}.
void ReadDocumentString(ByteStream& stream, std::u16string& target);
void WriteDocumentString(ByteStream& stream, const std::u16string& text);

// Reads or writes the source value that follows the kind (nothing for kinds
// without a value). Throw like the string functions.
void ReadSourceValue(ByteStream& stream, RecordHeader& header);
void WriteSourceValue(ByteStream& stream, const RecordHeader& header);

// errno after a failed open: ENOENT 0x80070002, EACCES E_ACCESSDENIED, else E_HANDLE.
HRESULT HResultFromErrno(int err);

// UTF-8 path for the disk from a stored path: backslashes become slashes, since
// documents written elsewhere keep their own separators.
std::string StoredPathToDisk(const std::u16string& path);

}  // namespace scene_model
