// Small helpers of the player's media sources: built-in pictures, the MD5
// digest that names download cache files and the 64-bit settings write of
// cache expiry times. Feed dates are feed_date.h's.
#pragma once

#include <cstdint>
#include <string>

#include "platform/core/hresult.h"

namespace player::runtime {

// Built-in PNG pictures of the player (resources/player/<id>-*.png).
inline constexpr uint16_t kPictureAccessDenied = 120;
inline constexpr uint16_t kPictureNotFound = 121;
inline constexpr uint16_t kPictureOutOfMemory = 129;
inline constexpr uint16_t kPictureLoadFailed = 131;
inline constexpr uint16_t kPictureEmptyFolder = 134;

inline constexpr uint32_t ERROR_RESOURCE_NAME_NOT_FOUND = 1814;

// The bytes of the PNG resource `id` of the calling program; they live as long
// as the process. HRESULT_FROM_WIN32(ERROR_RESOURCE_NAME_NOT_FOUND) when the
// program has no PNG of that id; *bytes and *size are then not written.
HRESULT LoadPngResource(uint16_t id, const void** bytes, uint32_t* size);

// MD5 of byteCount bytes. E_POINTER for null pointers, E_INVALIDARG for 0 bytes;
// the digest is zeroed before anything is computed.
HRESULT ComputeMd5Digest(uint8_t digest[16], const void* data, uint32_t byteCount);

// An 8-byte REG_BINARY value (little-endian) under the current user's settings
// key of the product.
HRESULT WriteSettingInt64(const char16_t* section, const char16_t* valueName, int64_t value);

}  // namespace player::runtime
