// The abstract base of every record of a document: its tag and version, the
// in-memory modified flag, its source (kind, GUID, number, text) and the link to
// the document's embedded-data map.
//
// How a record reads and writes (see README.md):
//   HRESULT Read(stream, flags, map):  RecordGuard([&] { Clear(true);
//       ThrowIfFailed(ReadHeader(stream, *this, kVersion, map)); fields...; children... })
//   HRESULT Write(stream, flags, map): RecordGuard([&] {
//       ThrowIfFailed(WriteHeader(stream, *this, kVersion, flags, map)); fields...; children... })
// Fields use the throwing helpers of ByteStream and ReadString/WriteString;
// children's HRESULTs pass up unchanged through ThrowIfFailed.
#pragma once

#include <cstdint>
#include <cstring>
#include <string>
#include <type_traits>

#include "platform/core/hresult.h"
#include "scene_model/record_stream.h"

namespace scene_model {

class EmbeddedDataMap;
struct EmbeddedDataEntry;

// Equal in every byte: floats by their bits, so a copy found equal is the same
// value to the last bit (differing padding only ever costs a needless copy).
template <typename T>
bool SameBytes(const T& a, const T& b) {
  static_assert(std::is_trivially_copyable_v<T>);
  return std::memcmp(&a, &b, sizeof(T)) == 0;
}

class CdxDataBase {
 public:
  virtual ~CdxDataBase() = default;

  // Slot order matters to nothing outside this process, but is kept as designed.
  virtual HRESULT Read(ByteStream* stream, uint32_t flags, EmbeddedDataMap* map) = 0;
  virtual HRESULT Write(ByteStream* stream, uint32_t flags, EmbeddedDataMap* map) = 0;
  // Every field, the base part included, to its default; children are kept.
  virtual void Reset() = 0;
  // Frees owned children, then resets when asked.
  virtual void Clear(bool reset) = 0;

  static HRESULT ReadHeader(ByteStream* stream, CdxDataBase& record, uint32_t highestVersion,
                            EmbeddedDataMap* map);
  static HRESULT WriteHeader(ByteStream* stream, CdxDataBase& record, uint32_t version, uint32_t saveFlags,
                             EmbeddedDataMap* map);
  // Throw HrError instead of returning; used inside record operations.
  static void ReadString(ByteStream* stream, std::u16string& target);
  static void WriteString(ByteStream* stream, const std::u16string& text);

  // Source setters; each marks the record modified when it changes it.
  HRESULT ClearSource();
  HRESULT SetSourceFile(const std::u16string* path);
  HRESULT SetSourceUrl(const std::u16string* url);
  HRESULT SetSourceFolder(const std::u16string* folder);
  HRESULT SetSourceFile(const std::u16string& path) { return SetSourceFile(&path); }
  HRESULT SetSourceUrl(const std::u16string& url) { return SetSourceUrl(&url); }
  HRESULT SetSourceFolder(const std::u16string& folder) { return SetSourceFolder(&folder); }
  // The text of kinds 1, 2, 4 and 32; TYPE_E_TYPEMISMATCH for the others.
  HRESULT GetSourceString(std::u16string& out) const;
  // Sets the whole source as given, without checks (album and GUID sources, copies).
  void AssignSource(SourceKind kind, const Guid& guid, uint32_t number, std::u16string text);

  // The entry named by the source text in the record's map, or null.
  EmbeddedDataEntry* FindEmbeddedData() const;
  // One more use of the entry a kind-1 record names. Throws HrError.
  void AddEmbeddedReference();
  // Reads the file a kind-2 record names into the map (or reuses a good entry of
  // that name); the record becomes kind 1. Throws HrError.
  void EmbedSourceFile();

  uint32_t Version() const { return version_; }
  uint32_t Tag() const { return tag_; }
  bool IsModified() const { return modified_ != 0; }
  void SetModified(bool modified = true) { modified_ = modified ? 1 : 0; }
  bool AcceptsSource(SourceKind kind) const { return (acceptedKinds_ & KindBit(kind)) != 0; }
  SourceKind GetSourceKind() const { return sourceKind_; }
  const Guid& SourceGuid() const { return sourceGuid_; }
  uint32_t SourceNumber() const { return sourceNumber_; }
  const std::u16string& SourceText() const { return sourceText_; }
  EmbeddedDataMap* Map() const { return map_; }
  void SetMap(EmbeddedDataMap* map) { map_ = map; }

  // The base part equal field by field; the map link, which names a document
  // rather than a value, is not compared. Each record's SameAs compares all of
  // it the same way: true only when a copy of one would be the other.
  bool SameBaseAs(const CdxDataBase& other) const;

 protected:
  CdxDataBase(uint32_t tag, uint16_t acceptedKinds) : tag_(tag), acceptedKinds_(acceptedKinds) {}
  CdxDataBase(const CdxDataBase&) = default;
  CdxDataBase& operator=(const CdxDataBase&) = default;

  // The base part's defaults: version 0, not modified, no source. Tag, accepted
  // kinds and the map link stay.
  void ResetBase();

 private:
  void SetSourceFields(SourceKind kind, std::u16string text);

  uint32_t version_ = 0;
  uint32_t tag_;
  uint8_t modified_ = 0;
  uint16_t acceptedKinds_;
  SourceKind sourceKind_ = SourceKind::None;
  Guid sourceGuid_;
  uint32_t sourceNumber_ = 0;
  std::u16string sourceText_;
  EmbeddedDataMap* map_ = nullptr;  // not owned
};

}  // namespace scene_model
