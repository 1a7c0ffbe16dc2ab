// The HTTP client of the studio and the player: a GET into memory (with the
// user's language in Accept-Language) or into a file, and the reader of the
// upgrade information that the maker's server publishes.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/core/hresult.h"
#include "platform/net/http_get.h"

namespace nsTolvar {

// ParseUpgradeInfo's own results.
inline constexpr HRESULT E_UPGRADE_ENTRY_NOT_FOUND = MakeHr(0x80044000u);
inline constexpr HRESULT E_UPGRADE_NOT_UPGRADE_INFO = MakeHr(0x80044001u);
inline constexpr HRESULT E_UPGRADE_MALFORMED_ENTRY = MakeHr(0x80044002u);
inline constexpr HRESULT E_UPGRADE_NOTHING_DOWNLOADED = MakeHr(0x80044003u);

// DownloadToFile's extra flag that turns a redirect into a failure.
inline constexpr uint32_t INTERNET_FLAG_NO_AUTO_REDIRECT = 0x00200000;

struct UpgradeInfo {
  static constexpr size_t kUrlUnits = 2083;
  char16_t url[kUrlUnits] = {};
  uint32_t versionLow = 0;   // (build << 16) | revision
  uint32_t versionHigh = 0;  // (major << 16) | minor
  uint32_t kind = 0;         // 1 'O', 2 'R', 3 'X', 0 unset

  UpgradeInfo() = default;
  UpgradeInfo(const UpgradeInfo& other) { *this = other; }
  UpgradeInfo& operator=(const UpgradeInfo& other);
  uint64_t Version() const { return (uint64_t{versionHigh} << 32) | versionLow; }
};

class InternetClient {
 public:
  static constexpr size_t kUserAgentUnits = 1024;
  // Bodies kept in memory stay small (upgrade texts, feeds); files may be larger.
  static constexpr uint64_t kMaxMemoryBytes = uint64_t{32} << 20;
  static constexpr uint64_t kMaxFileBytes = uint64_t{256} << 20;

  explicit InternetClient(const char16_t* version = nullptr);
  InternetClient(const InternetClient&) = delete;
  InternetClient& operator=(const InternetClient&) = delete;

  void FreeBuffer();
  // Fetches the URL into the buffer (the old one is freed first). The status is
  // not judged: an error page arrives like any text and the parser rejects it.
  // An empty body gives HRESULT_FROM_WIN32(ERROR_NO_DATA); a broken or short
  // transfer fails and leaves the buffer empty.
  HRESULT Download(const char16_t* url);
  // Fetches the URL into filePath. A status of 300 or more gives
  // HRESULT_FROM_WIN32(ERROR_NO_DATA). The body goes to a temporary file beside
  // the target that replaces it only after a complete transfer, so a failure
  // leaves an existing file as it was.
  HRESULT DownloadToFile(const char16_t* url, const char16_t* filePath, uint32_t extraFlags);
  HRESULT ParseUpgradeInfo(const char16_t* entry, uint32_t currentLow, uint32_t currentHigh,
                           UpgradeInfo& out) const;

  const uint8_t* Data() const { return data_.empty() ? nullptr : data_.data(); }
  uint32_t Size() const { return static_cast<uint32_t>(data_.size()); }
  const std::u16string& UserAgent() const { return userAgent_; }
  // Timeouts and size caps; tests shorten them.
  platform::net::HttpLimits& Limits() { return limits_; }
  // Asked while a transfer waits, besides the program's abort hook; true ends
  // it with HRESULT_FROM_WIN32(ERROR_INTERNET_OPERATION_CANCELLED).
  void SetAbort(std::function<bool()> abort) { abort_ = std::move(abort); }

  // The user agent: "<maker>_<product>/<version>", blanks made "_", then a blank
  // and "(<system> <release>; <machine>)" while it fits in 1023 characters.
  static std::u16string BuildUserAgent(const char16_t* version);
  // "Accept-Language: ll-CC" from the user's locale (LC_ALL, LC_MESSAGES, LANG);
  // the language alone when there is no country; "en" for the C locale.
  static std::string AcceptLanguageHeader();
  // The same from a locale name such as "de_AT.UTF-8@euro".
  static std::string AcceptLanguageFor(const std::string& localeName);

  // For tests: replaces the buffer's contents.
  void SetDataForTesting(std::string_view bytes) { data_.assign(bytes.begin(), bytes.end()); }

 private:
  std::vector<uint8_t> data_;
  std::u16string userAgent_;
  platform::net::HttpLimits limits_;
  std::function<bool()> abort_;
};

}  // namespace nsTolvar
