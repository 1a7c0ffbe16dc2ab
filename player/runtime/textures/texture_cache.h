// Pictures of the scene as shared textures: every picture source (embedded data,
// a file, a download address or a folder of pictures) becomes a cache entry that
// sources describing the same picture share. Loads fall back to half sizes when
// video memory runs short, and a picture that cannot be loaded shows a built-in
// picture naming the reason. The cache lives until ReleaseAllTextures.
#pragma once

#include <cstdint>
#include <list>
#include <mutex>
#include <string>

#include "platform/gfx/device/device.h"
#include "platform/gfx/device/ref_counted.h"
#include "scene_model/texture_record.h"

namespace player::runtime {

class CdxTexture {
 public:
  CdxTexture() = default;
  CdxTexture(const CdxTexture&) = delete;
  CdxTexture& operator=(const CdxTexture&) = delete;
  ~CdxTexture() { Reset(); }

  platform::gfx::ComPtr<platform::gfx::Texture> texture;
  D3DXIMAGE_INFO imageInfo;
  float aspect = 1.0f;
  uint32_t naturalSize = 0;  // texels of the last load at the picture's own size
  uint32_t loadedSize = 0;   // texels of the size last asked for (file and folder loads)
  bool hasAlpha = false;
  std::u16string folder;  // folder sources: the folder with its separator
  std::u16string path;    // the file last loaded
  scene_model::CdxDataTexture source;  // the cache key

  CdxTexture* AddPendingUse();
  uint32_t DropPendingUse();
  uint32_t PendingUses();

  HRESULT LoadFromMemory(const void* bytes, platform::gfx::Device* device, uint32_t byteCount);
  // width, height: D3DX_DEFAULT for the picture's own size.
  HRESULT LoadFromFile(platform::gfx::Device* device, const std::u16string& file, uint32_t width, uint32_t height);
  HRESULT LoadFromFolder(platform::gfx::Device* device);
  HRESULT LoadFromPngResource(platform::gfx::Device* device, uint16_t id);
  HRESULT LoadErrorPicture(platform::gfx::Device* device, HRESULT failure, bool remember);
  void Specifications(const PALETTEENTRY* palette);
  void Reset();
  // Halves the largest full-size picture loaded from a file, other than
  // `requester` (whose own load is what ran short); false when there is none.
  static bool Compress(platform::gfx::Device* device, const CdxTexture* requester);

  // The entry's mark in log lines.
  uint32_t LogId() const;

 private:
  struct LoadInput;
  HRESULT LoadLadder(platform::gfx::Device* device, const LoadInput& input);

  std::mutex lock_;
  uint32_t pendingUses_ = 0;
};

// The built-in picture shown for a failure.
uint16_t ErrorPictureFor(HRESULT failure, const std::u16string& path);

HRESULT AcquireTexture(CdxTexture** out, platform::gfx::Device* device, const scene_model::CdxDataTexture& source);
HRESULT LoadNextFolderPicture(platform::gfx::Device* device, CdxTexture* entry);
void ReleaseAllTextures();

HRESULT CreateEmbeddedTexture(uint32_t byteCount, platform::gfx::Device* device, CdxTexture** out, const void* bytes);
HRESULT CreateFileTexture(const std::u16string* path, CdxTexture** out, platform::gfx::Device* device);
HRESULT CreateFolderTexture(CdxTexture** out, const std::u16string* folder, platform::gfx::Device* device);
HRESULT DownloadPicture(platform::gfx::Device* device, const std::u16string* url, CdxTexture** out);
// Loads the picture for the failure into *out, or swaps *out for the shared
// memory-error entry (then *replaced). E_FAIL for a failure that is none.
HRESULT HandleTextureLoadFailure(CdxTexture** out, platform::gfx::Device* device, HRESULT failure, bool* replaced);

// For tests and the runtime's bookkeeping.
size_t TextureCacheSize();
CdxTexture* SharedMemoryErrorTexture();

}  // namespace player::runtime
