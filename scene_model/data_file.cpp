/*
 * Loads, saves and edits a whole document. BufferedFile wraps a FILE for reading or an AtomicFile
 * for writing, and ReadDocument and Write walk the record tree through it. Both pass the
 * document's own embedded map to every record. Save resets the embedded use counts before writing,
 * because records add uses while they write; after the tree is written, Write drops the entries no
 * record used and then writes the embedded section. An integrity value over the number, the marker
 * and six texts is stored ahead of the fields and checked after a read.
 */
#include "scene_model/data_file.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fmt/format.h>

#include "foundation/string_scrambler.h"
#include "platform/core/atomic_file.h"
#include "platform/core/text.h"
#include "scene_model/record_copy.h"
#include "scene_model/record_list.h"

namespace scene_model {

namespace {

// The units of a string as a reader gets them back: at most 65535, ended by a 0 unit.
size_t StoredLength(const std::u16string& s) {
  // Example: "ab\0c" stores 2 units, because a reader stops at the 0 unit; a longer string is cut
  // to kMaxStringUnits.
  const size_t end = s.find(u'\0');
  const size_t length = end == std::u16string::npos ? s.size() : end;
  return length > format::kMaxStringUnits ? format::kMaxStringUnits : length;
}

template <typename Album>
void ReadAlbums(ByteStream* stream, EmbeddedDataMap* map, std::map<uint8_t, std::unique_ptr<Album>>& albums) {
  // The count is one byte, so at most 255 albums are read per kind.
  const uint8_t count = stream->ReadU8();
  for (uint8_t i = 0; i < count; ++i) {
    auto album = std::make_unique<Album>();
    ThrowIfFailed(album->Read(stream, 0, map));
    const uint8_t id = album->Id();
    // If a later album repeats an id, it is read and then discarded.
    if (albums.find(id) == albums.end()) albums[id] = std::move(album);  // the first of an id stays
  }
}

template <typename Album>
void WriteAlbums(ByteStream* stream, uint32_t flags, EmbeddedDataMap* map,
                 const std::map<uint8_t, std::unique_ptr<Album>>& albums) {
  // Albums are written in ascending id order; any beyond kMaxAlbumsPerKind are not written.
  const uint8_t count = static_cast<uint8_t>(albums.size() > kMaxAlbumsPerKind ? kMaxAlbumsPerKind : albums.size());
  stream->WriteU8(count);
  auto it = albums.begin();
  for (uint8_t i = 0; i < count; ++i, ++it) ThrowIfFailed(it->second->Write(stream, flags, map));
}

template <typename Album>
HRESULT AddAlbum(std::map<uint8_t, std::unique_ptr<Album>>& albums, Album** out, uint8_t* outId) {
  if (out) *out = nullptr;
  // A full map refuses: the stored count is one byte, and a 256th album would
  // be dropped at the next save.
  if (albums.size() >= kMaxAlbumsPerKind) return HR_ALBUM_IDS_IN_USE;
  uint8_t id = 0;
  while (id < kMaxAlbumsPerKind && albums.find(id) != albums.end()) ++id;
  if (id == kMaxAlbumsPerKind) return HR_ALBUM_IDS_IN_USE;
  return HrGuard(
      [&] {
        auto album = std::make_unique<Album>(id);
        // The out-pointers are filled before the map takes ownership; the map then keeps the album
        // alive.
        if (out) *out = album.get();
        if (outId) *outId = id;
        albums[id] = std::move(album);
      },
      E_UNEXPECTED);
}

// Documents are many small fields around a few large embedded files: small
// transfers go through a buffer, large ones straight to or from the file.
class BufferedFile final : public ByteStream {
 public:
  static constexpr size_t kCapacity = 256 * 1024;

  // The reading constructor learns the size only for a regular file. For pipes and devices,
  // Remaining() keeps reporting kUnknownRemaining.
  explicit BufferedFile(FILE* file) : file_(file), buffer_(kCapacity) {
    struct stat st;
    if (::fstat(::fileno(file), &st) == 0 && S_ISREG(st.st_mode)) size_ = static_cast<uint64_t>(st.st_size);
  }
  explicit BufferedFile(platform::AtomicFile* out) : out_(out), buffer_(kCapacity) {}

  bool ReadBytes(void* data, size_t size) override {
    auto* out = static_cast<uint8_t*>(data);
    while (size != 0) {
      if (begin_ == end_) {
        // Example: a 300 KiB request with an empty buffer is a single direct fread of the whole
        // range. A 10-byte request instead fills the buffer with up to 256 KiB and copies 10 bytes
        // out of it.
        if (size >= kCapacity) return Consumed(std::fread(out, size, 1, file_) == 1, size);
        begin_ = 0;
        end_ = std::fread(buffer_.data(), 1, kCapacity, file_);
        // Zero bytes read means end of file or an error, so the request fails part-way.
        if (end_ == 0) return false;
      }
      const size_t n = std::min(size, end_ - begin_);
      std::memcpy(out, buffer_.data() + begin_, n);
      begin_ += n;
      consumed_ += n;
      out += n;
      size -= n;
    }
    return true;
  }

  bool WriteBytes(const void* data, size_t size) override {
    // Buffered bytes are flushed before a direct write, so bytes reach the file in the order they
    // were written.
    if (size > kCapacity - end_ && !Flush()) return false;
    if (size >= kCapacity) return Wrote(out_->Write(data, size));
    std::memcpy(buffer_.data() + end_, data, size);
    end_ += size;
    return true;
  }

  // Only bytes handed to the caller count as consumed, not bytes read ahead into the buffer.
  uint64_t Remaining() const override { return size_ == kUnknownRemaining ? size_ : size_ - consumed_; }

  bool Flush() {
    const bool ok = end_ == 0 || Wrote(out_->Write(buffer_.data(), end_));
    // The buffer is emptied even when its write fails, so the same bytes are never written twice.
    end_ = 0;
    return ok;
  }

  // Why the file refused a write (a full or read-only disk); S_OK when none did.
  HRESULT WriteError() const { return writeError_; }

 private:
  bool Wrote(HRESULT hr) {
    // Only the first failure is kept; later failures do not overwrite it.
    if (FAILED(hr) && SUCCEEDED(writeError_)) writeError_ = hr;
    return SUCCEEDED(hr);
  }
  bool Consumed(bool ok, size_t size) {
    if (ok) consumed_ += size;
    return ok;
  }

  FILE* file_ = nullptr;
  platform::AtomicFile* out_ = nullptr;
  std::vector<uint8_t> buffer_;
  size_t begin_ = 0;
  size_t end_ = 0;
  uint64_t consumed_ = 0;
  uint64_t size_ = kUnknownRemaining;
  HRESULT writeError_ = S_OK;
};

}  // namespace

// Accepted kinds 0 means the document itself takes no source: each SetSource* setter returns
// TYPE_E_UNSUPFORMAT.
CdxDataFile::CdxDataFile() : CdxDataBase(format::kTagDocument, 0) { Reset(); }

CdxDataFile::~CdxDataFile() { Clear(false); }

void CdxDataFile::Reset() {
  ResetBase();
  saveFlags = 0;
  folder.clear();
  author.clear();
  title.clear();
  subject.clear();
  comments.clear();
  copyright.clear();
  reservedText.clear();
  reservedNumber = 0;
  reservedMarker = 0;
}

void CdxDataFile::Clear(bool reset) {
  scenes_.clear();
  textureAlbums_.clear();
  textAlbums_.clear();
  embedded_.Clear();
  if (reset) Reset();
}

HRESULT CdxDataFile::Read(ByteStream*, uint32_t, EmbeddedDataMap*) { return E_NOTIMPL; }

uint64_t CdxDataFile::ComputeIntegrityValue() const {
  // The masks and the seed are XORed or hashed together with the fields. Any string whose hash
  // fails is skipped, and it is skipped the same way when the value is checked after a read. The
  // folder text is not covered.
  uint32_t low = (reservedMarker << 16) ^ static_cast<uint32_t>(reservedNumber) ^ format::kIntegrityMaskLow;
  uint32_t high = static_cast<uint32_t>(reservedNumber >> 32) ^ format::kIntegrityMaskHigh;
  for (const std::u16string* text : {&author, &title, &subject, &comments, &copyright, &reservedText}) {
    // Exactly the units a reader gets back are covered, so whatever saves also loads.
    const uint16_t count = static_cast<uint16_t>(StoredLength(*text));
    uint64_t h = 0;
    if (SUCCEEDED(nsTolvar::HashString64(count, text->data(), &h, format::kStringHashSeed))) {
      low ^= static_cast<uint32_t>(h);
      high ^= static_cast<uint32_t>(h >> 32);
    }
  }
  return (static_cast<uint64_t>(high) << 32) | low;
}

HRESULT CdxDataFile::ReadDocument(ByteStream* stream) {
  if (!stream) return E_POINTER;
  return RecordGuard([&] {
    // Reading starts from an empty document; ReadHeader then points every record at this
    // document's map.
    Clear(true);
    ThrowIfFailed(ReadHeader(stream, *this, kVersion, &embedded_));
    uint64_t storedIntegrity = 0;
    // Version 1 files have no integrity value or marker, versions up to 2 have no save flags, and
    // versions up to 3 have no embedded section.
    if (Version() > 1) {
      storedIntegrity = stream->ReadU64();
      reservedMarker = stream->ReadU32() ^ format::kMarkerMask;
    }
    if (Version() > 2) saveFlags = stream->ReadU16();
    for (std::u16string* s : {&folder, &author, &title, &subject, &comments, &copyright, &reservedText})
      ReadString(stream, *s);
    reservedNumber = stream->ReadU64();
    ReadAlbums(stream, &embedded_, textureAlbums_);
    ReadAlbums(stream, &embedded_, textAlbums_);
    ReadRecordList(stream, stream->ReadU16(), 0, &embedded_, scenes_);
    if (Version() > 3) ThrowIfFailed(ReadEmbeddedDataSection(stream, embedded_));
    // The check runs last, because the value covers fields read after the point where it is
    // stored.
    if (Version() > 1 && ComputeIntegrityValue() != storedIntegrity) ThrowHr(HR_INTEGRITY_MISMATCH);
  });
}

HRESULT CdxDataFile::Load(const char* utf8Path) {
  if (!utf8Path) return E_POINTER;
  FileStream file;
  const HRESULT hr = file.Open(utf8Path, "rb");
  if (FAILED(hr)) return hr;
  // The FileStream keeps the file open for the whole read; BufferedFile only borrows its handle.
  BufferedFile buffered(file.Handle());
  return ReadDocument(&buffered);
}

HRESULT CdxDataFile::Write(ByteStream* stream, uint32_t flags, EmbeddedDataMap* map) {
  return RecordGuard([&] {
    // The current layout is always written, whatever version the document was read from.
    ThrowIfFailed(WriteHeader(stream, *this, kVersion, flags, map));
    stream->WriteU64(ComputeIntegrityValue());
    stream->WriteU32(reservedMarker ^ format::kMarkerMask);
    stream->WriteU16(saveFlags);
    for (const std::u16string* s : {&folder, &author, &title, &subject, &comments, &copyright, &reservedText})
      WriteString(stream, *s);
    stream->WriteU64(reservedNumber);
    WriteAlbums(stream, flags, map, textureAlbums_);
    WriteAlbums(stream, flags, map, textAlbums_);
    WriteRecordList(stream, flags, map, scenes_);
    // This must follow the record writes: only then do the use counts, reset by Save, show which
    // entries this save needs.
    embedded_.RemoveUnused();
    ThrowIfFailed(WriteEmbeddedDataSection(embedded_, stream));
  });
}

namespace {

// A new document in a folder closed to others (the screen-saver slots) is made
// closed too, so it stays private when it is copied or the folder is opened.
unsigned NewDocumentMode(const char* utf8Path) {
  const std::string path(utf8Path);
  const size_t slash = path.rfind('/');
  // Example: "/docs/a.cdx" gives "/docs", "a.cdx" gives "." and "/a.cdx" gives "/".
  const std::string folder = slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
  struct stat st {};
  // A folder with no group or other permission bits gives 0600; an unreadable folder or any open
  // folder gives 0666.
  return ::stat(folder.c_str(), &st) == 0 && (st.st_mode & 077) == 0 ? 0600 : 0666;
}

}  // namespace

HRESULT CdxDataFile::Save(const char* utf8Path, uint16_t flags) {
  if (!utf8Path) return E_POINTER;
  // Saving through a link replaces the file it names, not the link.
  platform::AtomicFile pending;
  HRESULT hr = pending.Begin(utf8Path, {.newMode = NewDocumentMode(utf8Path), .userPath = true});
  if (FAILED(hr)) return hr;
  // The folder is set from the target path before writing, so the saved folder names where the
  // file goes; it stays changed even if the save then fails.
  SetFolderFromPath(platform::Utf8ToUtf16(utf8Path));
  ResetEmbeddedUseCounts();
  saveFlags = flags;
  // A package save always embeds files, whatever flags the caller passed.
  if (flags & format::kSavePackage) saveFlags |= format::kSaveEmbedFiles;
  BufferedFile stream(&pending);
  hr = Write(&stream, saveFlags, &embedded_);
  // The final flush can fail even when every record wrote successfully.
  if (SUCCEEDED(hr) && !stream.Flush()) hr = HR_SHORT_DATA;
  // A write the disk refused says why (full, read-only) rather than "short".
  if (FAILED(hr) && FAILED(stream.WriteError())) hr = stream.WriteError();
  if (FAILED(hr)) return hr;
  const HRESULT committed = pending.Commit();
  // Until Commit succeeds, the target file is not replaced.
  return FAILED(committed) ? committed : S_OK;
}

void CdxDataFile::SetFolderFromPath(const std::u16string& path) {
  const size_t slash = path.find_last_of(u"\\/");
  // The trailing separator is kept. Example: "/docs/a.cdx" gives "/docs/"; a bare name gives an
  // empty folder.
  folder = slash == std::u16string::npos ? std::u16string() : path.substr(0, slash + 1);
  SetModified();
}

HRESULT CdxDataFile::SetTitle(const std::u16string* text) {
  title = text ? *text : std::u16string();
  SetModified();
  return S_OK;
}

HRESULT CdxDataFile::AddFirstScene(std::unique_ptr<CdxDataScene> scene) {
  if (!scene) return E_POINTER;
  // kSceneAlreadyPresent is positive, so SUCCEEDED holds for it; the scene passed in is destroyed
  // on return.
  if (!scenes_.empty()) return kSceneAlreadyPresent;
  scenes_.push_back(std::move(scene));
  SetModified();
  return S_OK;
}

HRESULT CdxDataFile::AddTextureAlbum(CdxDataTextureAlbum** album, uint8_t* id) {
  const HRESULT hr = AddAlbum(textureAlbums_, album, id);
  if (SUCCEEDED(hr)) SetModified();
  return hr;
}

HRESULT CdxDataFile::AddTextAlbum(CdxDataTextAlbum** album, uint8_t* id) {
  const HRESULT hr = AddAlbum(textAlbums_, album, id);
  if (SUCCEEDED(hr)) SetModified();
  return hr;
}

HRESULT CdxDataFile::DeleteTextureAlbum(uint8_t id) {
  // An unknown id returns S_FALSE and changes nothing, not even the modified flag.
  if (textureAlbums_.erase(id) == 0) return S_FALSE;
  SetModified();
  for (const auto& scene : scenes_)
    for (const auto& object : scene->ObjectList()) object->ClearAlbumPictures(id);
  return S_OK;
}

HRESULT CdxDataFile::CountTextureAlbumReferences(uint8_t id, uint32_t* count) const {
  if (!count) return E_POINTER;
  *count = 0;
  if (textureAlbums_.find(id) == textureAlbums_.end()) return S_FALSE;
  for (const auto& scene : scenes_)
    for (const auto& object : scene->ObjectList()) *count += object->CountAlbumPictures(id);
  return S_OK;
}

HRESULT CdxDataFile::DeleteTextAlbum(uint8_t id) {
  if (textAlbums_.erase(id) == 0) return S_FALSE;
  SetModified();
  for (const auto& scene : scenes_)
    for (const auto& object : scene->ObjectList())
      if (object->values.overlayAlbumId == id) object->DetachOverlayAlbum();
  return S_OK;
}

void CdxDataFile::CopyFrom(const CdxDataFile& other) { CopyParts(other, true); }

void CdxDataFile::CopyWithoutObjects(const CdxDataFile& other) { CopyParts(other, false); }

void CdxDataFile::CopyParts(const CdxDataFile& other, bool objects) {
  if (this == &other) return;
  Clear(true);
  // Base assignment also copies the other document's map link, so the next line points it back at
  // this document's own map.
  CdxDataBase::operator=(other);
  SetMap(&embedded_);
  saveFlags = other.saveFlags;
  folder = other.folder;
  author = other.author;
  title = other.title;
  subject = other.subject;
  comments = other.comments;
  copyright = other.copyright;
  reservedText = other.reservedText;
  reservedNumber = other.reservedNumber;
  reservedMarker = other.reservedMarker;
  // Entries go in before any record is copied, so every record copy is pointed at a map that
  // already holds them.
  for (const auto& [name, entry] : other.embedded_.All()) embedded_.Put(name, entry);  // shares the bytes
  for (const auto& [id, album] : other.textureAlbums_) {
    auto copy = std::make_unique<CdxDataTextureAlbum>();
    copy->CopyFrom(*album, &embedded_);
    // Album ids are kept, so references to them in the copied objects still resolve.
    textureAlbums_[id] = std::move(copy);
  }
  for (const auto& [id, album] : other.textAlbums_) {
    auto copy = std::make_unique<CdxDataTextAlbum>();
    copy->CopyFrom(*album, &embedded_);
    textAlbums_[id] = std::move(copy);
  }
  for (const auto& scene : other.scenes_) {
    auto copy = std::make_unique<CdxDataScene>();
    if (objects) copy->CopyFrom(*scene, &embedded_);
    else copy->CopyWithoutObjects(*scene, &embedded_);
    scenes_.push_back(std::move(copy));
  }
}

}  // namespace scene_model
