// libcurl, loaded when the first download starts rather than with the program:
// with it come some twenty-five libraries (TLS, Kerberos, LDAP, SSH...), which
// every start of the player would otherwise map and relocate for the rare
// document that names a web address.
#pragma once

#include <curl/curl.h>

namespace platform::net {

// The functions this layer uses, under libcurl's own types.
struct CurlLibrary {
  decltype(&::curl_global_init) global_init;
  decltype(&::curl_easy_init) easy_init;
  decltype(&::curl_easy_cleanup) easy_cleanup;
  decltype(&::curl_easy_setopt) easy_setopt;
  decltype(&::curl_easy_getinfo) easy_getinfo;
  decltype(&::curl_slist_append) slist_append;
  decltype(&::curl_slist_free_all) slist_free_all;
  decltype(&::curl_multi_init) multi_init;
  decltype(&::curl_multi_add_handle) multi_add_handle;
  decltype(&::curl_multi_remove_handle) multi_remove_handle;
  decltype(&::curl_multi_cleanup) multi_cleanup;
  decltype(&::curl_multi_perform) multi_perform;
  decltype(&::curl_multi_poll) multi_poll;
  decltype(&::curl_multi_info_read) multi_info_read;
};

// The library, loaded and initialised once (thread-safe); null where it is not
// installed or lacks a function (then every download fails alike).
const CurlLibrary* Curl();

}  // namespace platform::net
