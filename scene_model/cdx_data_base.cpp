/*
 * Reads and writes the header that starts every record (tag, version and source), and manages the
 * record's source and its link to the document's embedded-data map. Each record's Read and Write
 * call ReadHeader or WriteHeader first, inside RecordGuard. Both set the record's map link before
 * anything else. The source setters check the kind against the record's accepted kinds and trim
 * the text before storing it. At write time, a File source on a texture or mesh record can be
 * turned into an Embedded entry in the map, and each write adds one use to its entry.
 */
#include "scene_model/cdx_data_base.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <memory>

#include "foundation/paths.h"
#include "platform/core/blanks.h"
#include "scene_model/embedded_data_map.h"
#include "scene_model/file_types.h"
#include "scene_model/format_constants.h"
#include "scene_model/path_text_helpers.h"
#include "scene_model/studio_texts.h"

namespace scene_model {

namespace {

// A null pointer gives an empty string, so the setters treat a missing text and a blank one alike.
std::u16string Trimmed(const std::u16string* text) { return text ? std::u16string(platform::Trim(*text)) : std::u16string(); }

// Web addresses are kept in the form the downloaders expect, unless that form
// would not fit the longest address the downloaders take.
constexpr size_t kUrlLimit = 2083;

std::u16string NormalizeSourceUrl(std::u16string text) {
  std::u16string normalized = nsTolvar::NormalizeUrl(text);
  // The normalized form is used only if it is shorter than kUrlLimit units; otherwise the trimmed
  // original is kept, even if the original is as long.
  return normalized.size() < kUrlLimit ? normalized : text;
}

}  // namespace

// ---- header and strings ----

HRESULT CdxDataBase::ReadHeader(ByteStream* stream, CdxDataBase& record, uint32_t highestVersion,
                                EmbeddedDataMap* map) {
  if (!stream) return E_POINTER;
  // The map link is stored before the guarded read, so it is set even when the header then fails.
  record.map_ = map;
  return RecordGuard([&] {
    // A different tag means the stream holds another kind of record.
    if (stream->ReadU32() != record.tag_) ThrowHr(TYPE_E_TYPEMISMATCH);
    record.version_ = stream->ReadU32();
    // Only versions newer than the reader knows are refused; older ones pass, and each record's
    // Read checks Version() to skip fields that version lacks.
    if (record.version_ > highestVersion) ThrowHr(HR_NEWER_VERSION);
    RecordHeader header;
    header.kind = static_cast<SourceKind>(stream->ReadU16());
    record.sourceKind_ = header.kind;
    header.text = record.sourceText_;
    ReadSourceValue(*stream, header);
    record.sourceGuid_ = header.guid;
    record.sourceNumber_ = header.number;
    record.sourceText_ = std::move(header.text);
  });
}

HRESULT CdxDataBase::WriteHeader(ByteStream* stream, CdxDataBase& record, uint32_t version, uint32_t saveFlags,
                                 EmbeddedDataMap* map) {
  if (!stream) return E_POINTER;
  record.map_ = map;
  return RecordGuard([&] {
    stream->WriteU32(record.tag_);
    // The written version is also stored in the record, so Version() reports the layout just
    // written.
    record.version_ = version;
    stream->WriteU32(version);
    // This runs before the header is built, so a source that EmbedSourceFile turns from File into
    // Embedded is written as kind Embedded. Records with other tags keep their file paths.
    if (record.sourceKind_ == SourceKind::Embedded) {
      record.AddEmbeddedReference();
    } else if ((saveFlags & format::kSaveEmbedFiles) && record.sourceKind_ == SourceKind::File &&
               (record.tag_ == format::kTagTexture || record.tag_ == format::kTagMesh)) {
      record.EmbedSourceFile();
    }
    RecordHeader header;
    header.kind = record.sourceKind_;
    header.guid = record.sourceGuid_;
    header.number = record.sourceNumber_;
    header.text = record.sourceText_;
    stream->WriteU16(static_cast<uint16_t>(header.kind));
    WriteSourceValue(*stream, header);
  });
}

// This variant throws instead of returning an HRESULT; it is meant for use inside RecordGuard
// lambdas.
void CdxDataBase::ReadString(ByteStream* stream, std::u16string& target) {
  if (!stream) ThrowHr(E_POINTER);
  ReadDocumentString(*stream, target);
}

void CdxDataBase::WriteString(ByteStream* stream, const std::u16string& text) {
  if (!stream) ThrowHr(E_POINTER);
  WriteDocumentString(*stream, text);
}

// ---- source ----

bool CdxDataBase::SameBaseAs(const CdxDataBase& other) const {
  // The GUID is compared byte for byte; the map link is left out.
  return version_ == other.version_ && tag_ == other.tag_ && modified_ == other.modified_ &&
         acceptedKinds_ == other.acceptedKinds_ && sourceKind_ == other.sourceKind_ &&
         SameBytes(sourceGuid_, other.sourceGuid_) && sourceNumber_ == other.sourceNumber_ &&
         sourceText_ == other.sourceText_;
}

void CdxDataBase::ResetBase() {
  version_ = 0;
  modified_ = 0;
  sourceKind_ = SourceKind::None;
  sourceGuid_ = Guid{};
  sourceNumber_ = 0;
  sourceText_.clear();
}

void CdxDataBase::SetSourceFields(SourceKind kind, std::u16string text) {
  // Setting a kind and text always clears the GUID and the number.
  AssignSource(kind, Guid{}, 0, std::move(text));
}

void CdxDataBase::AssignSource(SourceKind kind, const Guid& guid, uint32_t number, std::u16string text) {
  sourceKind_ = kind;
  sourceGuid_ = guid;
  sourceNumber_ = number;
  sourceText_ = std::move(text);
  // The record is marked modified on every call, even when the values are unchanged.
  modified_ = 1;
}

HRESULT CdxDataBase::ClearSource() {
  // The accepted kinds are not checked here, and the call always returns S_OK.
  SetSourceFields(SourceKind::None, {});
  return S_OK;
}

HRESULT CdxDataBase::SetSourceFile(const std::u16string* path) {
  if (!AcceptsSource(SourceKind::File)) return TYPE_E_UNSUPFORMAT;
  std::u16string text = Trimmed(path);
  const bool empty = text.empty();
  SetSourceFields(SourceKind::File, std::move(text));
  // An empty path is still stored as a File source with empty text, but the call returns S_FALSE.
  // The URL and folder setters instead refuse empty text with E_INVALIDARG and leave the source as
  // it was.
  return empty ? S_FALSE : S_OK;
}

HRESULT CdxDataBase::SetSourceUrl(const std::u16string* url) {
  if (!AcceptsSource(SourceKind::Url)) return TYPE_E_UNSUPFORMAT;
  std::u16string text = Trimmed(url);
  if (text.empty()) return E_INVALIDARG;
  SetSourceFields(SourceKind::Url, NormalizeSourceUrl(std::move(text)));
  return S_OK;
}

HRESULT CdxDataBase::SetSourceFolder(const std::u16string* folder) {
  if (!AcceptsSource(SourceKind::Folder)) return TYPE_E_UNSUPFORMAT;
  std::u16string text = Trimmed(folder);
  if (text.empty()) return E_INVALIDARG;
  SetSourceFields(SourceKind::Folder, std::move(text));
  return S_OK;
}

HRESULT CdxDataBase::GetSourceString(std::u16string& out) const {
  // On a mismatch, `out` is left untouched.
  if (!SourceKindHasText(sourceKind_)) return TYPE_E_TYPEMISMATCH;
  out = sourceText_;
  return S_OK;
}

// ---- embedded data ----

EmbeddedDataEntry* CdxDataBase::FindEmbeddedData() const { return map_ ? map_->Find(sourceText_) : nullptr; }

void CdxDataBase::AddEmbeddedReference() {
  if (!map_) ThrowHr(E_POINTER);
  if (sourceKind_ != SourceKind::Embedded) ThrowHr(TYPE_E_UNSUPFORMAT);
  EmbeddedDataEntry* entry = map_->Find(sourceText_);
  // An entry whose embedding failed holds no file: as good as missing.
  if (!entry || FAILED(entry->status)) ThrowHr(HR_EMBEDDED_ENTRY_MISSING);
  // Each write of an Embedded record counts one use of its entry, so after a save the use counts
  // show which entries that save still needs.
  ++entry->useCount;
}

void CdxDataBase::EmbedSourceFile() {
  if (!map_) ThrowHr(E_POINTER);
  if (sourceKind_ != SourceKind::File) ThrowHr(TYPE_E_UNSUPFORMAT);
  const std::u16string& name = sourceText_;
  // Only an entry with status S_OK is reused; the record then points at it, and nothing is read
  // from disk.
  if (EmbeddedDataEntry* existing = map_->Find(name); existing && existing->status == S_OK) {
    ++existing->useCount;
    sourceKind_ = SourceKind::Embedded;
    return;
  }
  // An entry whose earlier embedding failed holds no file: it is tried afresh.
  EmbeddedDataEntry& entry = map_->Put(name, EmbeddedDataEntry{});
  // `fail` records the reason in the map entry before throwing, so the failed entry stays in the
  // map with that status.
  auto fail = [&entry](HRESULT status, HRESULT result) {
    entry.status = status;
    ThrowHr(result);
  };

  // Only files this record can show travel in a package, so a document from
  // elsewhere cannot pull an arbitrary local file into a package its user shares.
  const bool showable = tag_ == format::kTagMesh ? IsMeshFileName(name) : IsLoadablePictureFile(name);
  if (!showable) fail(TYPE_E_UNSUPFORMAT, HR_CANNOT_EMBED);

  // Before start-up has set the gallery folder a placeholder path stays as it
  // is (and is not found) rather than becoming a path relative to the
  // working folder.
  std::u16string path = name;
  ExpandGalleryPlaceholder(path, GalleryFolder().empty() ? nullptr : &GalleryFolder());
  const std::string diskPath = StoredPathToDisk(path);

  struct stat st;
  // The stat errno becomes the entry's status, while the caller gets HR_CANNOT_EMBED.
  if (stat(diskPath.c_str(), &st) != 0) fail(HResultFromErrno(errno), HR_CANNOT_EMBED);
  if (!S_ISREG(st.st_mode)) fail(E_HANDLE, HR_CANNOT_EMBED);  // a pipe or device would never end
  // For this failure, both the entry status and the thrown result are HR_EMBED_TOO_LARGE, so the
  // caller sees the real reason.
  if (static_cast<uint64_t>(st.st_size) > format::kMaxEmbeddedFileSize) fail(HR_EMBED_TOO_LARGE, HR_EMBED_TOO_LARGE);

  const uint32_t size = static_cast<uint32_t>(st.st_size);
  entry.size = size;
  SharedBytes bytes;
  try {
    // A failed allocation for a huge file is recorded like any other failure instead of escaping
    // as bad_alloc.
    bytes = std::make_shared<std::vector<uint8_t>>(size);
  } catch (const std::bad_alloc&) {
    fail(E_OUTOFMEMORY, HR_CANNOT_EMBED);
  }
  FileStream file;
  if (HRESULT hr = file.Open(diskPath, "rb"); FAILED(hr)) fail(hr, HR_CANNOT_EMBED);
  // An empty file is refused like a short read: there is nothing to show.
  if (size == 0 || !file.ReadBytes(bytes->data(), size)) fail(HR_SHORT_DATA, HR_CANNOT_EMBED);
  file.Close();

  // The entry is filled and the record switched to Embedded only after the whole file has been
  // read. Its use count starts at 1 for this write.
  entry.data = std::move(bytes);
  entry.status = S_OK;
  entry.useCount = 1;
  sourceKind_ = SourceKind::Embedded;
}

}  // namespace scene_model
