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
#include "scene_model/text_record.h"
#include "scene_model/texture_record.h"

inline constexpr uint8_t kNoAlbumId = 0xFF;

class CdxDataTextureAlbum : public CdxDataBase {
 public:
  static constexpr uint32_t kVersion = 2;
  using Pictures = std::vector<std::unique_ptr<CdxDataTexture>>;

  CdxDataTextureAlbum();
  explicit CdxDataTextureAlbum(uint8_t id);
  ~CdxDataTextureAlbum() override = default;
  CdxDataTextureAlbum(const CdxDataTextureAlbum&) = delete;
  CdxDataTextureAlbum& operator=(const CdxDataTextureAlbum&) = delete;

  HRESULT Read(ByteStream* stream, uint32_t flags, EmbeddedDataMap* map) override;
  HRESULT Write(ByteStream* stream, uint32_t flags, EmbeddedDataMap* map) override;
  void Reset() override;
  void Clear(bool reset) override;

  // A deep copy whose pictures belong to `targetMap`'s document.
  void CopyFrom(const CdxDataTextureAlbum& other, EmbeddedDataMap* targetMap);

  HRESULT RemoveAllPictures();
  HRESULT AddPictureFile(const std::u16string& path);
  HRESULT AddPictureUrl(const std::u16string& url);
  HRESULT AddPictureFolder(const std::u16string& folder);

  uint8_t Id() const { return id_; }
  void SetId(uint8_t id) { id_ = id; }
  const std::u16string& Name() const { return name_; }
  void SetName(const std::u16string* name);
  const Pictures& PictureList() const { return pictures_; }

 private:
  template <typename Setter>
  HRESULT AddPicture(Setter&& setSource);

  uint8_t id_ = kNoAlbumId;
  std::u16string name_;
  Pictures pictures_;
};

class CdxDataTextAlbum : public CdxDataBase {
 public:
  static constexpr uint32_t kVersion = 2;
  using Texts = std::vector<std::unique_ptr<CdxDataText>>;

  CdxDataTextAlbum();
  explicit CdxDataTextAlbum(uint8_t id);
  ~CdxDataTextAlbum() override = default;
  CdxDataTextAlbum(const CdxDataTextAlbum&) = delete;
  CdxDataTextAlbum& operator=(const CdxDataTextAlbum&) = delete;

  HRESULT Read(ByteStream* stream, uint32_t flags, EmbeddedDataMap* map) override;
  HRESULT Write(ByteStream* stream, uint32_t flags, EmbeddedDataMap* map) override;
  void Reset() override;
  void Clear(bool reset) override;

  void CopyFrom(const CdxDataTextAlbum& other, EmbeddedDataMap* targetMap);

  void SetName(const std::u16string* name);
  HRESULT RemoveAllTexts();
  // Appends a copy of `text`.
  HRESULT AddText(const CdxDataText& text);

  uint8_t Id() const { return id_; }
  void SetId(uint8_t id) { id_ = id; }
  const std::u16string& Name() const { return name_; }
  const std::u16string& SecondText() const { return secondText_; }
  void SetSecondText(const std::u16string& text) { secondText_ = text; SetModified(); }
  const Texts& TextList() const { return texts_; }

 private:
  uint8_t id_ = kNoAlbumId;
  std::u16string name_;
  std::u16string secondText_;
  Texts texts_;
};

// Reads `count` child records into `list`, each created empty; a failed child is
// dropped and ends the read with its code. Writes at most 65535 children.
template <typename Record>
void ReadRecordList(ByteStream* stream, uint32_t count, uint32_t flags, EmbeddedDataMap* map,
                    std::vector<std::unique_ptr<Record>>& list) {
  for (uint32_t i = 0; i < count; ++i) {
    auto child = std::make_unique<Record>();
    ThrowIfFailed(child->Read(stream, flags, map));
    list.push_back(std::move(child));
  }
}

template <typename Record>
void WriteRecordList(ByteStream* stream, uint32_t flags, EmbeddedDataMap* map,
                     const std::vector<std::unique_ptr<Record>>& list) {
  const uint16_t count = list.size() > 0xFFFF ? 0xFFFF : static_cast<uint16_t>(list.size());
  stream->WriteU16(count);
  for (uint16_t i = 0; i < count; ++i) ThrowIfFailed(list[i]->Write(stream, flags, map));
}
