/*
 * Implements the byte streams behind record reading and writing: ByteStream builds little-endian
 * fields and GUIDs on the all-or-nothing ReadBytes/WriteBytes of FileStream (a C runtime FILE) or
 * MemoryStream (a vector with a position and a capacity). On top of them sit the document string
 * codec, which scrambles units with the document key, and the source-value reader and writer that
 * the header's kind selects. Field helpers throw HrError, while opening and errno mapping return
 * HRESULTs.
 */
#include "scene_model/record_stream.h"

#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "foundation/string_scrambler.h"
#include "platform/core/file_checks.h"
#include "platform/core/text.h"
#include "scene_model/format_constants.h"

namespace scene_model {

// A value-initialized Guid has every field 0, so only a GUID with all fields 0 is nil.
bool Guid::IsNil() const { return *this == Guid{}; }

bool operator==(const Guid& a, const Guid& b) {
  return a.Data1 == b.Data1 && a.Data2 == b.Data2 && a.Data3 == b.Data3 &&
         std::memcmp(a.Data4, b.Data4, sizeof a.Data4) == 0;
}

// ---- little-endian fields ----

void ByteStream::ReadExact(void* data, size_t size) {
  // Every field reader goes through here, so a stream that ends early surfaces as one thrown code.
  if (!ReadBytes(data, size)) ThrowHr(HR_SHORT_DATA);
}

void ByteStream::WriteExact(const void* data, size_t size) {
  if (!WriteBytes(data, size)) ThrowHr(HR_SHORT_DATA);
}

uint8_t ByteStream::ReadU8() {
  uint8_t b = 0;
  ReadExact(&b, 1);
  return b;
}

uint16_t ByteStream::ReadU16() {
  uint8_t b[2];
  ReadExact(b, 2);
  return static_cast<uint16_t>(b[0] | b[1] << 8);
}

uint32_t ByteStream::ReadU32() {
  uint8_t b[4];
  ReadExact(b, 4);
  return static_cast<uint32_t>(b[0]) | static_cast<uint32_t>(b[1]) << 8 |
         static_cast<uint32_t>(b[2]) << 16 | static_cast<uint32_t>(b[3]) << 24;
}

uint64_t ByteStream::ReadU64() {
  const uint64_t low = ReadU32();
  const uint64_t high = ReadU32();
  return low | high << 32;
}

float ByteStream::ReadF32() {
  const uint32_t bits = ReadU32();
  float value;
  // memcpy reinterprets the stored bits as a float without type punning through pointers.
  std::memcpy(&value, &bits, 4);
  return value;
}

Guid ByteStream::ReadGuid() {
  Guid g;
  g.Data1 = ReadU32();
  g.Data2 = ReadU16();
  g.Data3 = ReadU16();
  ReadExact(g.Data4, 8);
  return g;
}

void ByteStream::WriteU8(uint8_t value) { WriteExact(&value, 1); }

void ByteStream::WriteU16(uint16_t value) {
  const uint8_t b[2] = {static_cast<uint8_t>(value), static_cast<uint8_t>(value >> 8)};
  WriteExact(b, 2);
}

void ByteStream::WriteU32(uint32_t value) {
  const uint8_t b[4] = {static_cast<uint8_t>(value), static_cast<uint8_t>(value >> 8),
                        static_cast<uint8_t>(value >> 16), static_cast<uint8_t>(value >> 24)};
  WriteExact(b, 4);
}

void ByteStream::WriteU64(uint64_t value) {
  WriteU32(static_cast<uint32_t>(value));
  WriteU32(static_cast<uint32_t>(value >> 32));
}

void ByteStream::WriteF32(float value) {
  uint32_t bits;
  std::memcpy(&bits, &value, 4);
  WriteU32(bits);
}

void ByteStream::WriteGuid(const Guid& value) {
  WriteU32(value.Data1);
  WriteU16(value.Data2);
  WriteU16(value.Data3);
  WriteExact(value.Data4, 8);
}

// ---- file stream ----

FileStream::~FileStream() { Close(); }

HRESULT FileStream::Open(const std::string& utf8Path, const char* mode) {
  Close();
  // Cleared so that a failed open which leaves errno untouched maps to E_HANDLE rather than to a
  // stale code.
  errno = 0;
  if (mode[0] == 'r' && !std::strchr(mode, '+')) {
    // A pipe or device in a document's place is refused at once: reading one
    // would wait for a writer for ever.
    const int fd = platform::OpenFileToRead(utf8Path);
    file_ = fd >= 0 ? ::fdopen(fd, mode) : nullptr;
    // fdopen failed, so the descriptor is still ours and is closed here.
    if (fd >= 0 && !file_) ::close(fd);
  } else {
    file_ = std::fopen(utf8Path.c_str(), mode);
  }
  if (!file_) return HResultFromErrno(errno);
  owned_ = true;
  return S_OK;
}

bool FileStream::Close() {
  bool ok = true;
  if (file_ && owned_) ok = std::fclose(file_) == 0;
  file_ = nullptr;
  // Reset to true so that a later Open owns its file even if this object had wrapped a foreign
  // one.
  owned_ = true;
  return ok;
}

bool FileStream::ReadBytes(void* data, size_t size) {
  if (size == 0) return file_ != nullptr;
  // Asking for one item of `size` bytes makes fread return 1 only for a complete read, which gives
  // the all-or-nothing rule.
  return file_ && std::fread(data, size, 1, file_) == 1;
}

bool FileStream::WriteBytes(const void* data, size_t size) {
  if (size == 0) return file_ != nullptr;
  return file_ && std::fwrite(data, size, 1, file_) == 1;
}

uint64_t FileStream::Remaining() const {
  if (!file_) return 0;
  struct stat st;
  if (fstat(fileno(file_), &st) != 0 || !S_ISREG(st.st_mode)) return kUnknownRemaining;
  const long position = std::ftell(file_);
  // A failed ftell or a position past the file's end yields kUnknownRemaining instead of a wrapped
  // difference.
  if (position < 0 || position > st.st_size) return kUnknownRemaining;
  return static_cast<uint64_t>(st.st_size - position);
}

// ---- memory stream ----

bool MemoryStream::ReadBytes(void* data, size_t size) {
  // position_ never exceeds the size (Seek clamps and writes grow the buffer), so this subtraction
  // cannot wrap; e.g. 10 bytes at position 8 refuse a 4-byte read.
  if (size > bytes_.size() - position_) return false;
  if (size) std::memcpy(data, bytes_.data() + position_, size);
  position_ += size;
  return true;
}

bool MemoryStream::WriteBytes(const void* data, size_t size) {
  // Two checks keep position_ + size from ever being computed past capacity: capacity 100,
  // position 98 and size 4 fail at 98 > 96.
  if (size > capacity_ || position_ > capacity_ - size) return false;
  if (position_ + size > bytes_.size()) bytes_.resize(position_ + size);
  if (size) std::memcpy(bytes_.data() + position_, data, size);
  position_ += size;
  return true;
}

// ---- shared pieces of the stored form ----

bool SourceKindHasText(SourceKind kind) {
  return kind == SourceKind::Embedded || kind == SourceKind::File || kind == SourceKind::Url ||
         kind == SourceKind::Folder;
}

void ReadDocumentString(ByteStream& stream, std::u16string& target) {
  const uint16_t count = stream.ReadU16();
  if (count == 0) return;
  std::vector<uint8_t> bytes(static_cast<size_t>(count) * 2);
  // All bytes are read before any unit is built, so a short stream throws with `target` untouched.
  stream.ReadExact(bytes.data(), bytes.size());
  std::u16string units(count, u'\0');
  for (size_t i = 0; i < count; ++i) units[i] = static_cast<char16_t>(bytes[2 * i] | bytes[2 * i + 1] << 8);
  // Units are unscrambled after being assembled, mirroring WriteDocumentString, which scrambles
  // before splitting units into bytes.
  nsTolvar::ScrambleString(units.data(), format::kDocumentStringKey, count);
  // A 0 unit inside the stored text ends it, as a terminated text would.
  const size_t end = units.find(u'\0');
  if (end != std::u16string::npos) units.resize(end);
  target = std::move(units);
}

void WriteDocumentString(ByteStream& stream, const std::u16string& text) {
  // Longer text is cut to kMaxStringUnits units; the rest is not stored.
  const uint16_t count =
      static_cast<uint16_t>(text.size() >= format::kMaxStringUnits ? format::kMaxStringUnits : text.size());
  stream.WriteU16(count);
  if (count == 0) return;
  std::u16string units(text, 0, count);
  nsTolvar::ScrambleString(units.data(), format::kDocumentStringKey, count);
  std::vector<uint8_t> bytes(static_cast<size_t>(count) * 2);
  for (size_t i = 0; i < count; ++i) {
    bytes[2 * i] = static_cast<uint8_t>(units[i]);
    bytes[2 * i + 1] = static_cast<uint8_t>(units[i] >> 8);
  }
  stream.WriteExact(bytes.data(), bytes.size());
}

void ReadSourceValue(ByteStream& stream, RecordHeader& header) {
  // Kinds with no listed value, None and unnamed values included, read nothing after the kind.
  if (SourceKindHasText(header.kind)) {
    ReadDocumentString(stream, header.text);
  } else if (header.kind == SourceKind::GuidNumber) {
    header.guid = stream.ReadGuid();
    header.number = stream.ReadU32();
  } else if (header.kind == SourceKind::Album) {
    header.number = stream.ReadU32();
  }
}

void WriteSourceValue(ByteStream& stream, const RecordHeader& header) {
  if (SourceKindHasText(header.kind)) {
    WriteDocumentString(stream, header.text);
  } else if (header.kind == SourceKind::GuidNumber) {
    stream.WriteGuid(header.guid);
    stream.WriteU32(header.number);
  } else if (header.kind == SourceKind::Album) {
    stream.WriteU32(header.number);
  }
}

HRESULT HResultFromErrno(int err) {
  if (err == ENOENT) return HR_FILE_NOT_FOUND;
  if (err == EACCES) return E_ACCESSDENIED;
  // Every other errno, 0 included, falls back to E_HANDLE.
  return E_HANDLE;
}

std::string StoredPathToDisk(const std::u16string& path) {
  std::string utf8 = platform::Utf16ToUtf8(path);
  for (char& c : utf8) {
    // Replacing byte by byte is sound because UTF-8 multibyte sequences never contain the byte
    // 0x5C; e.g. Pictures\sky.png becomes Pictures/sky.png.
    if (c == '\\') c = '/';
  }
  return utf8;
}

}  // namespace scene_model
