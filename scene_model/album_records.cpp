/*
 * Implements copying and editing of the document's albums. CopyAlbumFrom rebuilds the shared part
 * (base record, embedded-data binding, id and name), and each kind's CopyFrom then deep-copies its
 * own items for the target document's embedded-data map. Picture albums add pictures by file,
 * address, folder or as whole copies, and story albums add copies of texts; every edit marks the
 * album modified.
 */
#include "scene_model/album_records.h"

#include "scene_model/embedded_data_map.h"
#include "scene_model/format_constants.h"
#include "scene_model/record_copy.h"

namespace scene_model {

template <typename Item>
void CdxDataAlbum<Item>::CopyAlbumFrom(const CdxDataAlbum& other, EmbeddedDataMap* targetMap) {
  // Clear(true) drops the old items and resets first, so a copy replaces the album instead of
  // appending to it; the reset also clears the kind's own texts through ResetOwnTexts.
  Clear(true);
  CdxDataBase::operator=(other);
  RebindEmbeddedSource(*this, other.Map(), targetMap);
  id_ = other.id_;
  name_ = other.name_;
}

// Picture albums -------------------------------------------------------------

CdxDataTextureAlbum::CdxDataTextureAlbum() : CdxDataAlbum(format::kTagTextureAlbum, KindBit(SourceKind::Url)) {
  // Reset sets the id to kNoAlbumId and clears the name.
  Reset();
}

// The id is set after the delegated constructor's Reset, which would otherwise overwrite it with
// kNoAlbumId.
CdxDataTextureAlbum::CdxDataTextureAlbum(uint8_t id) : CdxDataTextureAlbum() { id_ = id; }

void CdxDataTextureAlbum::CopyFrom(const CdxDataTextureAlbum& other, EmbeddedDataMap* targetMap) {
  // A self-copy would have CopyAlbumFrom clear the very items it is about to copy.
  if (this == &other) return;
  CopyAlbumFrom(other, targetMap);
  for (const auto& picture : other.items_) {
    auto copy = std::make_unique<CdxDataTexture>();
    CopyTexture(*copy, *picture, targetMap);
    items_.push_back(std::move(copy));
  }
}

HRESULT CdxDataTextureAlbum::RemoveAllPictures() {
  items_.clear();
  SetModified();
  return S_OK;
}

template <typename Setter>
HRESULT CdxDataTextureAlbum::AddPicture(Setter&& setSource) {
  return HrGuard(
      [&] {
        auto picture = std::make_unique<CdxDataTexture>();
        setSource(*picture);
        picture->SetTemplateVariable(0, std::u16string());
        picture->SetModified();
        items_.push_back(std::move(picture));
        // Both the new picture and the album are marked modified.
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

HRESULT CdxDataTextureAlbum::AddPictureCopy(const CdxDataTexture& picture) {
  return HrGuard(
      [&] {
        auto copy = std::make_unique<CdxDataTexture>();
        // The album's own map is preferred; the picture's map is used only when the album has
        // none.
        CopyTexture(*copy, picture, Map() ? Map() : picture.Map());
        items_.push_back(std::move(copy));
        SetModified();
      },
      E_UNEXPECTED);
}

// Story albums ---------------------------------------------------------------

CdxDataTextAlbum::CdxDataTextAlbum() : CdxDataAlbum(format::kTagTextAlbum, 0) { Reset(); }

CdxDataTextAlbum::CdxDataTextAlbum(uint8_t id) : CdxDataTextAlbum() { id_ = id; }

void CdxDataTextAlbum::CopyFrom(const CdxDataTextAlbum& other, EmbeddedDataMap* targetMap) {
  if (this == &other) return;
  CopyAlbumFrom(other, targetMap);
  // Copied after CopyAlbumFrom, whose reset through ResetOwnTexts has just cleared it.
  secondText_ = other.secondText_;
  for (const auto& text : other.items_) items_.push_back(std::make_unique<CdxDataText>(*text, targetMap));
}

HRESULT CdxDataTextAlbum::RemoveAllTexts() {
  items_.clear();
  SetModified();
  return S_OK;
}

HRESULT CdxDataTextAlbum::AddText(const CdxDataText& text) {
  return HrGuard(
      [&] {
        // The same map rule as AddPictureCopy: the album's map first, else the text's own.
        items_.push_back(std::make_unique<CdxDataText>(text, Map() ? Map() : text.Map()));
        SetModified();
      },
      E_UNEXPECTED);
}

}  // namespace scene_model
