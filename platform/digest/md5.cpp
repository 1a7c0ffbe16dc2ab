#include "platform/digest/md5.h"

#include <openssl/evp.h>

#include <cstring>

#include "platform/core/shared_module.h"

namespace platform {

namespace {

// libcrypto is loaded on first use: only the download cache names files by
// digest, and the library is one of the heaviest to relocate at every start.
// The name Debian's libssl3 gives the library this layer is built against.
constexpr char kLibrary[] = "libcrypto.so.3";

struct Crypto {
  decltype(&::EVP_Digest) digest;
  decltype(&::EVP_md5) md5;
};

const Crypto* Load() {
  void* library = OpenSystemLibrary(kLibrary);
  static Crypto crypto{};
  const bool found = FindFunction(library, "EVP_Digest", crypto.digest) && FindFunction(library, "EVP_md5", crypto.md5);
  return found ? &crypto : nullptr;
}

}  // namespace

bool Md5(const void* data, size_t size, uint8_t digest[16]) {
  static const Crypto* const crypto = Load();
  if (!crypto) return false;
  unsigned char md[EVP_MAX_MD_SIZE];
  unsigned int length = 0;
  if (crypto->digest(data, size, md, &length, crypto->md5(), nullptr) != 1 || length != 16) return false;
  std::memcpy(digest, md, 16);
  return true;
}

}  // namespace platform
