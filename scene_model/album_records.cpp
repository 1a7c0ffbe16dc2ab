#include "scene_model/album_records.h"

#include "scene_model/embedded_data_map.h"
#include "scene_model/format_constants.h"
#include "scene_model/record_copy.h"

// Picture albums -------------------------------------------------------------

CdxDataTextureAlbum::CdxDataTextureAlbum() : CdxDataBase(format::kTagTextureAlbum, KindBit(SourceKind::Url)) {
  Reset();
}

CdxDataTextureAlbum::CdxDataTextureAlbum(uint8_t id) : CdxDataTextureAlbum() { id_ = id; }

void CdxDataTextureAlbum::Reset() {
  ResetBase();
  id_ = kNoAlbumId;
  name_.clear();
}

void CdxDataTextureAlbum::Clear(bool reset) {
  pictures_.clear();
  if (reset) Reset();
}

HRESULT CdxDataTextureAlbum::Read(ByteStream* stream, uint32_t flags, EmbeddedDataMap* map) {
  return RecordGuard([&] {
    Clear(true);
    ThrowIfFailed(ReadHeader(stream, *this, kVersion, map));
    id_ = stream->ReadU8();
    ReadString(stream, name_);
    ReadRecordList(stream, stream->ReadU16(), flags, map, pictures_);
  });
}

HRESULT CdxDataTextureAlbum::Write(ByteStream* stream, uint32_t flags, EmbeddedDataMap* map) {
  return RecordGuard([&] {
    ThrowIfFailed(WriteHeader(stream, *this, kVersion, flags, map));
    stream->WriteU8(id_);
    WriteString(stream, name_);
    WriteRecordList(stream, flags, map, pictures_);
  });
}

void CdxDataTextureAlbum::CopyFrom(const CdxDataTextureAlbum& other, EmbeddedDataMap* targetMap) {
  if (this == &other) return;
  Clear(true);
  CdxDataBase::operator=(other);
  RebindEmbeddedSource(*this, other.Map(), targetMap);
  id_ = other.id_;
  name_ = other.name_;
  for (const auto& picture : other.pictures_) {
    auto copy = std::make_unique<CdxDataTexture>();
    CopyTexture(*copy, *picture, targetMap);
    pictures_.push_back(std::move(copy));
  }
}

void CdxDataTextureAlbum::SetName(const std::u16string* name) {
  name_ = name ? *name : std::u16string();
  SetModified();
}

HRESULT CdxDataTextureAlbum::RemoveAllPictures() {
  pictures_.clear();
  SetModified();
  return S_OK;
}

template <typename Setter>
HRESULT CdxDataTextureAlbum::AddPicture(Setter&& setSource) {
  return HrGuard(
      [&] {
        auto picture = std::make_unique<CdxDataTexture>();
        setSource(*picture);  // a refused text still appends a picture without a source
        picture->SetTemplateVariable(0, std::u16string());
        picture->SetModified();
        pictures_.push_back(std::move(picture));
        SetModified();
      },
      E_UNEXPECTED);
}

HRESULT CdxDataTextureAlbum::AddPictureFile(const std::u16string& path) {
  return AddPicture([&](CdxDataTexture& p) { p.SetSourceFile(path); });
}

HRESULT CdxDataTextureAlbum::AddPictureUrl(const std::u16string& url) {
  return AddPicture([&](CdxDataTexture& p) { p.SetSourceUrl(url); });
}

HRESULT CdxDataTextureAlbum::AddPictureFolder(const std::u16string& folder) {
  return AddPicture([&](CdxDataTexture& p) { p.SetSourceFolder(folder); });
}

// Story albums ---------------------------------------------------------------

CdxDataTextAlbum::CdxDataTextAlbum() : CdxDataBase(format::kTagTextAlbum, 0) { Reset(); }

CdxDataTextAlbum::CdxDataTextAlbum(uint8_t id) : CdxDataTextAlbum() { id_ = id; }

void CdxDataTextAlbum::Reset() {
  ResetBase();
  id_ = kNoAlbumId;
  name_.clear();
  secondText_.clear();
}

void CdxDataTextAlbum::Clear(bool reset) {
  texts_.clear();
  if (reset) Reset();
}

HRESULT CdxDataTextAlbum::Read(ByteStream* stream, uint32_t flags, EmbeddedDataMap* map) {
  return RecordGuard([&] {
    Clear(true);
    ThrowIfFailed(ReadHeader(stream, *this, kVersion, map));
    id_ = stream->ReadU8();
    ReadString(stream, name_);
    ReadString(stream, secondText_);
    ReadRecordList(stream, stream->ReadU16(), flags, map, texts_);
  });
}

HRESULT CdxDataTextAlbum::Write(ByteStream* stream, uint32_t flags, EmbeddedDataMap* map) {
  return RecordGuard([&] {
    ThrowIfFailed(WriteHeader(stream, *this, kVersion, flags, map));
    stream->WriteU8(id_);
    WriteString(stream, name_);
    WriteString(stream, secondText_);
    WriteRecordList(stream, flags, map, texts_);
  });
}

void CdxDataTextAlbum::CopyFrom(const CdxDataTextAlbum& other, EmbeddedDataMap* targetMap) {
  if (this == &other) return;
  Clear(true);
  CdxDataBase::operator=(other);
  RebindEmbeddedSource(*this, other.Map(), targetMap);
  id_ = other.id_;
  name_ = other.name_;
  secondText_ = other.secondText_;
  for (const auto& text : other.texts_) texts_.push_back(std::make_unique<CdxDataText>(*text, targetMap));
}

void CdxDataTextAlbum::SetName(const std::u16string* name) {
  name_ = name ? *name : std::u16string();
  SetModified();
}

HRESULT CdxDataTextAlbum::RemoveAllTexts() {
  texts_.clear();
  SetModified();
  return S_OK;
}

HRESULT CdxDataTextAlbum::AddText(const CdxDataText& text) {
  return HrGuard(
      [&] {
        texts_.push_back(std::make_unique<CdxDataText>(text, Map() ? Map() : text.Map()));
        SetModified();
      },
      E_UNEXPECTED);
}
