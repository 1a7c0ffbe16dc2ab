/*
 * Keeps every runtime picture album of the process in one owning list and fills each one from a
 * document album by acquiring its pictures through the texture cache. NextAlbumTexture hands out
 * the album's cache entries in turn, counts a pending use on each one, and first steps any folder
 * picture that is still in use. Pointers returned by CreateTextureAlbum and FindTextureAlbum stay
 * valid until ReleaseAllTextureAlbums, because the vector holds unique_ptrs whose targets do not
 * move when it grows.
 */
#include "player/runtime/textures/texture_album.h"

#include <memory>

#include "player/runtime/textures/texture_cache.h"

namespace player::runtime {

using namespace scene_model;

namespace {

std::vector<std::unique_ptr<RuntimeTextureAlbum>> g_textureAlbums;

}  // namespace

HRESULT LoadTextureAlbum(RuntimeTextureAlbum& runtime, const CdxDataTextureAlbum& album, platform::gfx::Device* device) {
  runtime.album_.CopyFrom(album, album.Map());
  runtime.hasAlpha_ = 0;
  HRESULT result = S_FALSE;
  bool added = false;
  for (const auto& picture : album.PictureList()) {
    CdxTexture* entry = nullptr;
    result = AcquireTexture(&entry, device, *picture);
    // A picture counts only when both acquiring it and adding it succeed; result keeps the code of
    // the last acquisition.
    if (SUCCEEDED(result) && SUCCEEDED(AddAlbumTexture(&runtime, entry))) added = true;
  }
  // For an album made from a URL, E_NOTIMPL reaches the caller only when no picture was added.
  if (album.GetSourceKind() == SourceKind::Url) result = E_NOTIMPL;
  return added ? S_OK : result;
}

HRESULT AddAlbumTexture(RuntimeTextureAlbum* album, CdxTexture* entry) {
  if (!album || !entry || (!entry->texture && entry->folder.empty())) return E_POINTER;
  album->textures_.push_back(entry);
  album->cursor_ = 0;
  album->hasAlpha_ |= entry->hasAlpha ? 1 : 0;
  return S_OK;
}

HRESULT NextAlbumTexture(RuntimeTextureAlbum* album, CdxTexture** out, platform::gfx::Device* device) {
  if (!album || !out) return E_POINTER;
  if (album->textures_.empty()) return HRESULT_FROM_WIN32(ERROR_NO_DATA);
  if (album->cursor_ >= album->textures_.size()) album->cursor_ = 0;
  // Round-robin: with 3 textures the cursor yields 0, 1, 2, then wraps to 0 on the next call.
  CdxTexture* entry = album->textures_[album->cursor_++];
  if (!entry->texture || entry->PendingUses() > 0) LoadNextFolderPicture(device, entry);
  *out = entry->AddPendingUse();
  return S_OK;
}

HRESULT CreateTextureAlbum(RuntimeTextureAlbum** out, platform::gfx::Device* device, const CdxDataTextureAlbum& album) {
  if (!out) return E_POINTER;
  return HrGuard(
      [&]() -> HRESULT {
        g_textureAlbums.push_back(std::make_unique<RuntimeTextureAlbum>());
        *out = g_textureAlbums.back().get();
        LoadTextureAlbum(**out, album, device);
        return S_OK;
      },
      E_UNEXPECTED);
}

RuntimeTextureAlbum* FindTextureAlbum(uint8_t id) {
  for (const auto& album : g_textureAlbums) {
    if (album->Album().Id() == id) return album.get();
  }
  return nullptr;
}

void ReleaseAllTextureAlbums() { g_textureAlbums.clear(); }

}  // namespace player::runtime
