#include "platform/net/curl_library.h"

#include "platform/core/shared_module.h"

namespace platform::net {

namespace {

// The name Debian's libcurl4 gives the library this layer is built against.
constexpr char kLibrary[] = "libcurl.so.4";

const CurlLibrary* Load() {
  void* library = OpenSystemLibrary(kLibrary);
  if (!library) return nullptr;
  static CurlLibrary curl{};
  const bool found = FindFunction(library, "curl_global_init", curl.global_init) &&
                     FindFunction(library, "curl_easy_init", curl.easy_init) &&
                     FindFunction(library, "curl_easy_cleanup", curl.easy_cleanup) &&
                     FindFunction(library, "curl_easy_setopt", curl.easy_setopt) &&
                     FindFunction(library, "curl_easy_getinfo", curl.easy_getinfo) &&
                     FindFunction(library, "curl_slist_append", curl.slist_append) &&
                     FindFunction(library, "curl_slist_free_all", curl.slist_free_all) &&
                     FindFunction(library, "curl_multi_init", curl.multi_init) &&
                     FindFunction(library, "curl_multi_add_handle", curl.multi_add_handle) &&
                     FindFunction(library, "curl_multi_remove_handle", curl.multi_remove_handle) &&
                     FindFunction(library, "curl_multi_cleanup", curl.multi_cleanup) &&
                     FindFunction(library, "curl_multi_perform", curl.multi_perform) &&
                     FindFunction(library, "curl_multi_poll", curl.multi_poll) &&
                     FindFunction(library, "curl_multi_info_read", curl.multi_info_read);
  if (!found || curl.global_init(CURL_GLOBAL_DEFAULT) != CURLE_OK) return nullptr;
  return &curl;
}

}  // namespace

const CurlLibrary* Curl() {
  static const CurlLibrary* const curl = Load();
  return curl;
}

}  // namespace platform::net
