// A tiny little-endian writer for hand-built record fixtures, and helpers to
// read a record back from bytes.
#pragma once

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "foundation/string_scrambler.h"
#include "scene_model/format_constants.h"
#include "scene_model/record_stream.h"

namespace scene_model {
class EmbeddedDataMap;
}  // namespace scene_model

// Appends integers low byte first, so u32(0x01020304) adds 04 03 02 01. Every writer returns *this
// so calls can be chained.
class Bytes {
 public:
  Bytes& u8(uint8_t v) {
    data_.push_back(v);
    return *this;
  }
  Bytes& u16(uint16_t v) { return u8(uint8_t(v)).u8(uint8_t(v >> 8)); }
  Bytes& u32(uint32_t v) { return u16(uint16_t(v)).u16(uint16_t(v >> 16)); }
  // memcpy copies the float's bit pattern unchanged into an integer without type punning.
  Bytes& f32(float f) {
    uint32_t v;
    std::memcpy(&v, &f, 4);
    return u32(v);
  }
  Bytes& tag(const char (&t)[5]) { return u32(scene_model::format::MakeTag(t)); }
  // A document string: count, then the scrambled units.
  Bytes& str(std::u16string s) {
    // The count is in UTF-16 units, truncated to 16 bits. The string is taken by value, so
    // scrambling in place leaves the caller's text unchanged.
    u16(uint16_t(s.size()));
    // An empty string is written as a lone zero count.
    if (!s.empty()) nsTolvar::ScrambleString(s.data(), scene_model::format::kDocumentStringKey, uint16_t(s.size()));
    for (char16_t c : s) u16(c);
    return *this;
  }
  Bytes& raw(const std::vector<uint8_t>& more) {
    data_.insert(data_.end(), more.begin(), more.end());
    return *this;
  }
  // Record header with no source.
  Bytes& header(const char (&t)[5], uint32_t version, uint16_t kind = 0) { return tag(t).u32(version).u16(kind); }

  const std::vector<uint8_t>& data() const { return data_; }
  size_t size() const { return data_.size(); }

 private:
  std::vector<uint8_t> data_;
};

// Reads with flags 0 and reports how far the reader got through consumed, even when the read
// fails.
template <typename Record>
HRESULT ReadFrom(Record& record, const std::vector<uint8_t>& bytes, scene_model::EmbeddedDataMap* map = nullptr,
                 size_t* consumed = nullptr) {
  scene_model::MemoryStream stream(bytes);
  const HRESULT hr = record.Read(&stream, 0, map);
  if (consumed) *consumed = stream.Position();
  return hr;
}

template <typename Record>
std::vector<uint8_t> WriteOut(Record& record, scene_model::EmbeddedDataMap* map = nullptr, uint32_t flags = 0,
                              HRESULT* result = nullptr) {
  scene_model::MemoryStream stream;
  const HRESULT hr = record.Write(&stream, flags, map);
  if (result) *result = hr;
  return stream.Bytes();
}

// A private folder removed at the end of the test.
class TempFolder {
 public:
  TempFolder() {
    std::string pattern = (std::filesystem::temp_directory_path() / "scene_model_XXXXXX").string();
    // mkdtemp fills in the XXXXXX in place, which is why it is given a mutable copy; it creates
    // the directory readable only by its owner.
    path_ = mkdtemp(pattern.data());
  }
  ~TempFolder() {
    std::error_code ec;
    // The error_code overload stops a removal failure from throwing out of the destructor.
    std::filesystem::remove_all(path_, ec);
  }
  const std::filesystem::path& path() const { return path_; }
  std::filesystem::path File(const std::string& name, const std::string& content) const {
    const auto file = path_ / name;
    // Opens in binary mode and replaces any existing file. If opening fails, the path is still
    // returned, with no file behind it.
    FILE* f = std::fopen(file.c_str(), "wb");
    if (f) {
      std::fwrite(content.data(), 1, content.size(), f);
      std::fclose(f);
    }
    return file;
  }

 private:
  std::filesystem::path path_;
};
