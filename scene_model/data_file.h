// The whole document: its information texts, picture and story albums, scenes
// and embedded files. The root of the record tree and the only record opened and
// saved as a file; documents, packages, templates, screen-saver slots and the
// preview file all share this form.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "scene_model/album_records.h"
#include "scene_model/cdx_data_base.h"
#include "scene_model/embedded_data_map.h"
#include "scene_model/format_constants.h"
#include "scene_model/object_record.h"
#include "scene_model/scene_record.h"

namespace scene_model {

// AddFirstScene's answer when the document already has a scene (not a failure).
inline constexpr HRESULT kSceneAlreadyPresent = 1161;
inline constexpr size_t kMaxAlbumsPerKind = 255;

class CdxDataFile : public CdxDataBase {
 public:
  static constexpr uint32_t kVersion = format::kVersionDocument;
  using TextureAlbums = std::map<uint8_t, std::unique_ptr<CdxDataTextureAlbum>>;
  using TextAlbums = std::map<uint8_t, std::unique_ptr<CdxDataTextAlbum>>;
  using Scenes = std::vector<std::unique_ptr<CdxDataScene>>;

  CdxDataFile();
  ~CdxDataFile() override;
  CdxDataFile(const CdxDataFile&) = delete;
  CdxDataFile& operator=(const CdxDataFile&) = delete;

  // Documents are read through ReadDocument; this slot is not used.
  HRESULT Read(ByteStream* stream, uint32_t flags, EmbeddedDataMap* map) override;
  // Writes the body; `map` is the document's own.
  HRESULT Write(ByteStream* stream, uint32_t flags, EmbeddedDataMap* map) override;
  void Reset() override;
  void Clear(bool reset) override;

  // Opens and reads a document (UTF-8 path).
  HRESULT Load(const char* utf8Path);
  HRESULT ReadDocument(ByteStream* stream);
  // Writes the document to `utf8Path` through a temporary file in the same
  // folder that replaces the target only once it is complete and on disk; on
  // any failure the previous file is untouched. Flag 0x1000 saves a package,
  // embedding every referenced picture and mesh file.
  HRESULT Save(const char* utf8Path, uint16_t flags);

  // A deep copy: embedded entries share their bytes, every record of the copy
  // names entries of this document's map.
  void CopyFrom(const CdxDataFile& other);
  // The same with every scene's object list left empty.
  void CopyWithoutObjects(const CdxDataFile& other);

  uint64_t ComputeIntegrityValue() const;
  void SetFolderFromPath(const std::u16string& path);
  HRESULT SetTitle(const std::u16string* text);
  HRESULT AddFirstScene(std::unique_ptr<CdxDataScene> scene);

  HRESULT AddTextureAlbum(CdxDataTextureAlbum** album, uint8_t* id);
  HRESULT AddTextAlbum(CdxDataTextAlbum** album, uint8_t* id);
  HRESULT DeleteTextureAlbum(uint8_t id);
  HRESULT CountTextureAlbumReferences(uint8_t id, uint32_t* count) const;
  HRESULT DeleteTextAlbum(uint8_t id);

  void ResetEmbeddedUseCounts() { embedded_.ResetUseCounts(); }
  bool TakeFailedEmbeddedFile(std::u16string* name, HRESULT* code) { return embedded_.TakeFailed(name, code); }

  EmbeddedDataMap& Embedded() { return embedded_; }
  const EmbeddedDataMap& Embedded() const { return embedded_; }
  TextureAlbums& TextureAlbumMap() { return textureAlbums_; }
  const TextureAlbums& TextureAlbumMap() const { return textureAlbums_; }
  TextAlbums& TextAlbumMap() { return textAlbums_; }
  const TextAlbums& TextAlbumMap() const { return textAlbums_; }
  Scenes& SceneList() { return scenes_; }
  const Scenes& SceneList() const { return scenes_; }

  uint16_t saveFlags = 0;
  std::u16string folder;
  std::u16string author;
  std::u16string title;
  std::u16string subject;
  std::u16string comments;
  std::u16string copyright;
  std::u16string reservedText;
  uint64_t reservedNumber = 0;
  uint32_t reservedMarker = 0;

 private:
  TextureAlbums textureAlbums_;
  TextAlbums textAlbums_;
  Scenes scenes_;
  EmbeddedDataMap embedded_;

  void CopyParts(const CdxDataFile& other, bool objects);
};

}  // namespace scene_model
