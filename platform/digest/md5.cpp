#include "platform/digest/md5.h"

#include <openssl/evp.h>

#include <cstring>

namespace platform {

bool Md5(const void* data, size_t size, uint8_t digest[16]) {
  unsigned char md[EVP_MAX_MD_SIZE];
  unsigned int length = 0;
  if (EVP_Digest(data, size, md, &length, EVP_md5(), nullptr) != 1 || length != 16) return false;
  std::memcpy(digest, md, 16);
  return true;
}

}  // namespace platform
