// The document's albums: picture albums (pictures a material shows one after
// another, named by a picture source of the album kind) and story albums (texts
// an object's overlay shows). Each has a one-byte id unique among albums of its
// kind; the document hands the ids out.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "scene_model/cdx_data_base.h"
#include "scene_model/record_list.h"
#include "scene_model/text_record.h"
#include "scene_model/texture_record.h"

namespace scene_model {

inline constexpr uint8_t kNoAlbumId = 0xFF;

// What both kinds share: id, name and a list of owned items, stored as the
// header, the id, the name, the kind's own texts, the count and the items.
template <typename Item>
class CdxDataAlbum : public CdxDataBase {
 public:
  static constexpr uint32_t kVersion = 2;
  using Items = std::vector<std::unique_ptr<Item>>;

  HRESULT Read(ByteStream* stream, uint32_t flags, EmbeddedDataMap* map) override {
    return RecordGuard([&] {
      Clear(true);
      ThrowIfFailed(ReadHeader(stream, *this, kVersion, map));
      id_ = stream->ReadU8();
      ReadString(stream, name_);
      ReadOwnTexts(stream);
      ReadRecordList(stream, stream->ReadU16(), flags, map, items_);
    });
  }

  HRESULT Write(ByteStream* stream, uint32_t flags, EmbeddedDataMap* map) override {
    return RecordGuard([&] {
      ThrowIfFailed(WriteHeader(stream, *this, kVersion, flags, map));
      stream->WriteU8(id_);
      WriteString(stream, name_);
      WriteOwnTexts(stream);
      WriteRecordList(stream, flags, map, items_);
    });
  }

  void Reset() override {
    ResetBase();
    id_ = kNoAlbumId;
    name_.clear();
    ResetOwnTexts();
  }

  void Clear(bool reset) override {
    items_.clear();
    if (reset) Reset();
  }

  uint8_t Id() const { return id_; }
  const std::u16string& Name() const { return name_; }
  void SetName(const std::u16string* name) {
    name_ = name ? *name : std::u16string();
    SetModified();
  }

 protected:
  CdxDataAlbum(uint32_t tag, uint16_t acceptedKinds) : CdxDataBase(tag, acceptedKinds) {}

  virtual void ReadOwnTexts(ByteStream*) {}
  virtual void WriteOwnTexts(ByteStream*) {}
  virtual void ResetOwnTexts() {}

  // The album part of a copy; the items are the caller's.
  void CopyAlbumFrom(const CdxDataAlbum& other, EmbeddedDataMap* targetMap);

  uint8_t id_ = kNoAlbumId;
  std::u16string name_;
  Items items_;
};

class CdxDataTextureAlbum : public CdxDataAlbum<CdxDataTexture> {
 public:
  using Pictures = Items;

  CdxDataTextureAlbum();
  explicit CdxDataTextureAlbum(uint8_t id);
  CdxDataTextureAlbum(const CdxDataTextureAlbum&) = delete;
  CdxDataTextureAlbum& operator=(const CdxDataTextureAlbum&) = delete;

  // A deep copy whose pictures belong to `targetMap`'s document.
  void CopyFrom(const CdxDataTextureAlbum& other, EmbeddedDataMap* targetMap);

  HRESULT RemoveAllPictures();
  // Each appends a picture with that source; a text the source setter refuses
  // still appends a picture, without a source.
  HRESULT AddPictureFile(const std::u16string& path);
  HRESULT AddPictureUrl(const std::u16string& url);
  HRESULT AddPictureFolder(const std::u16string& folder);
  // Appends a copy of `picture` with its whole source, so embedded pictures
  // (which have no text to add them by) survive an album being rebuilt.
  HRESULT AddPictureCopy(const CdxDataTexture& picture);

  const Pictures& PictureList() const { return items_; }

 private:
  template <typename Setter>
  HRESULT AddPicture(Setter&& setSource);
};

class CdxDataTextAlbum : public CdxDataAlbum<CdxDataText> {
 public:
  using Texts = Items;

  CdxDataTextAlbum();
  explicit CdxDataTextAlbum(uint8_t id);
  CdxDataTextAlbum(const CdxDataTextAlbum&) = delete;
  CdxDataTextAlbum& operator=(const CdxDataTextAlbum&) = delete;

  void CopyFrom(const CdxDataTextAlbum& other, EmbeddedDataMap* targetMap);

  HRESULT RemoveAllTexts();
  // Appends a copy of `text`.
  HRESULT AddText(const CdxDataText& text);

  const std::u16string& SecondText() const { return secondText_; }
  void SetSecondText(const std::u16string& text) {
    secondText_ = text;
    SetModified();
  }
  const Texts& TextList() const { return items_; }

 private:
  void ReadOwnTexts(ByteStream* stream) override { ReadString(stream, secondText_); }
  void WriteOwnTexts(ByteStream* stream) override { WriteString(stream, secondText_); }
  void ResetOwnTexts() override { secondText_.clear(); }

  std::u16string secondText_;
};

}  // namespace scene_model
