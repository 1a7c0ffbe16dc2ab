// Picture albums at run time: the pictures of a picture album of the document
// that could be loaded, as texture-cache entries handed out in turn to the
// materials that show the album.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/gfx/device/device.h"
#include "scene_model/album_records.h"

namespace player::runtime {

class CdxTexture;

class RuntimeTextureAlbum {
 public:
  RuntimeTextureAlbum() = default;
  RuntimeTextureAlbum(const RuntimeTextureAlbum&) = delete;
  RuntimeTextureAlbum& operator=(const RuntimeTextureAlbum&) = delete;

  const scene_model::CdxDataTextureAlbum& Album() const { return album_; }
  const std::vector<CdxTexture*>& Textures() const { return textures_; }
  // Some picture of the album has transparent texels.
  bool HasAlpha() const { return hasAlpha_ != 0; }

 private:
  friend HRESULT LoadTextureAlbum(RuntimeTextureAlbum& runtime, const scene_model::CdxDataTextureAlbum& album, platform::gfx::Device* device);
  friend HRESULT AddAlbumTexture(RuntimeTextureAlbum* album, CdxTexture* entry);
  friend HRESULT NextAlbumTexture(RuntimeTextureAlbum* album, CdxTexture** out, platform::gfx::Device* device);

  scene_model::CdxDataTextureAlbum album_;
  std::vector<CdxTexture*> textures_;  // entries of the texture cache
  size_t cursor_ = 0;                  // textures_.size() stands for a restart at the first
  uint8_t hasAlpha_ = 0;
};

// Creates a runtime album, appends it to the process's list and loads its
// pictures; S_OK whatever the pictures gave.
HRESULT CreateTextureAlbum(RuntimeTextureAlbum** out, platform::gfx::Device* device, const scene_model::CdxDataTextureAlbum& album);
// S_OK when at least one picture was added; else S_FALSE (no pictures), the
// last picture's failure, or E_NOTIMPL for an album made from a URL.
HRESULT LoadTextureAlbum(RuntimeTextureAlbum& runtime, const scene_model::CdxDataTextureAlbum& album, platform::gfx::Device* device);
HRESULT AddAlbumTexture(RuntimeTextureAlbum* album, CdxTexture* entry);
// The next picture (its pending uses counted); a folder picture still in use
// steps its folder first. HRESULT_FROM_WIN32(ERROR_NO_DATA) for an empty album.
HRESULT NextAlbumTexture(RuntimeTextureAlbum* album, CdxTexture** out, platform::gfx::Device* device);
RuntimeTextureAlbum* FindTextureAlbum(uint8_t id);
void ReleaseAllTextureAlbums();

}  // namespace player::runtime
