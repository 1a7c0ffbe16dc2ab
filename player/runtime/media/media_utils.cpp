/*
 * Helpers for the media code: finding a built-in PNG among the module's resource blobs, an MD5
 * wrapper with argument checks, and the little-endian 64-bit settings write that the download
 * cache reads back.
 */
#include "player/runtime/media/media_utils.h"

#include <array>
#include <cstring>

#include "foundation/product_info.h"
#include "foundation/settings.h"
#include "platform/core/resources.h"
#include "platform/core/text.h"
#include "platform/digest/md5.h"

namespace player::runtime {

HRESULT LoadPngResource(uint16_t id, const void** bytes, uint32_t* size) {
  if (!bytes || !size) return E_POINTER;
  const platform::ResourceTable& table = platform::ModuleResources();
  for (size_t i = 0; i < table.blobCount; ++i) {
    const platform::ResourceBlob& blob = table.blobs[i];
    // The first blob with this id whose name ends in ".png", compared without regard to case,
    // wins. Blobs without a name are skipped.
    if (blob.id == id && blob.name && platform::AsciiEndsWithNoCase(platform::Utf8ToUtf16(blob.name), u".png")) {
      *bytes = blob.data;
      *size = static_cast<uint32_t>(blob.size);
      return S_OK;
    }
  }
  return HRESULT_FROM_WIN32(ERROR_RESOURCE_NAME_NOT_FOUND);
}

HRESULT ComputeMd5Digest(uint8_t digest[16], const void* data, uint32_t byteCount) {
  if (!digest || !data) return E_POINTER;
  if (byteCount == 0) return E_INVALIDARG;
  std::memset(digest, 0, 16);
  return platform::Md5(data, byteCount, digest) ? S_OK : E_FAIL;
}

HRESULT WriteSettingInt64(const char16_t* section, const char16_t* valueName, int64_t value) {
  nsTolvar::ProductInfo info;
  nsTolvar::ProductInfo::FillRegistryNames(info);
  std::array<uint8_t, 8> bytes;
  // Byte i holds bits 8i to 8i+7, so 0x0102 is stored as 02 01 00 00 00 00 00 00.
  for (int i = 0; i < 8; ++i) bytes[i] = static_cast<uint8_t>(static_cast<uint64_t>(value) >> (8 * i));
  return nsTolvar::WriteSetting64(bytes.data(), HKEY_CURRENT_USER, info.RegistryMakerName().c_str(),
                                  info.RegistryProductName().c_str(), section, valueName);
}

}  // namespace player::runtime
