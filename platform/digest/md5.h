// MD5, used to name cache files (not for anything that needs to resist attack).
#pragma once

#include <cstddef>
#include <cstdint>

namespace platform {

// False only when the library cannot compute it.
bool Md5(const void* data, size_t size, uint8_t digest[16]);

}  // namespace platform
