/*
 * Implements the HTTP client: it builds a user agent from product names and uname, sends GETs
 * carrying an Accept-Language header taken from the locale variables, and either collects the body
 * into the data_ buffer (capped at kMaxMemoryBytes) or streams it through an AtomicFile into a
 * target (capped at kMaxFileBytes). ParseUpgradeInfo reads only data_, so it needs a successful
 * Download or SetDataForTesting first. Download empties the buffer before each fetch and again on
 * failure. Transfer callbacks report failures as HRESULTs, and the three network and parse methods
 * run their bodies inside HrGuard.
 */
#include "foundation/internet_client.h"

#include <fcntl.h>
#include <sys/utsname.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <string_view>

#include "foundation/product_info.h"
#include "platform/core/atomic_file.h"
#include "platform/core/blanks.h"
#include "platform/core/text.h"

namespace nsTolvar {
namespace {

constexpr std::string_view kUpgradeMarker = "{C476BF3C-A85C-4C00-96A4-6F39C301010F}";
// Leaves room after the kept characters for the terminator written at out.url[n], since n is at
// most 2081 and the array has 2083 units.
constexpr size_t kUrlKept = UpgradeInfo::kUrlUnits - 2;  // 2081 characters
constexpr HRESULT kNoData = HRESULT_FROM_WIN32(ERROR_NO_DATA);

// Takes the first non-empty of LC_ALL, LC_MESSAGES and LANG. With none set it returns an empty
// name, which AcceptLanguageFor turns into "en".
std::string LocaleName() {
  for (const char* var : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
    const char* v = std::getenv(var);
    if (v && *v) return v;
  }
  return {};
}

// A download's request: the client's agent, limits and abort test, the body
// kept to at most `maxBody` bytes whatever the limits allow.
platform::net::HttpRequest MakeRequest(const char16_t* url, std::string userAgent,
                                       const platform::net::HttpLimits& limits, const std::function<bool()>& abort,
                                       uint64_t maxBody) {
  platform::net::HttpRequest request;
  request.url = platform::Utf16ToUtf8(url);
  request.userAgent = std::move(userAgent);
  request.limits = limits;
  request.abort = abort;
  // Limits() can lower the cap below maxBody but never raise it above.
  request.limits.maxBodyBytes = std::min(limits.maxBodyBytes, maxBody);
  return request;
}

}  // namespace

// Copies all kUrlUnits units, then forces the last one to 0, so the copy is terminated even if the
// source url was not. The copy constructor relies on this.
UpgradeInfo& UpgradeInfo::operator=(const UpgradeInfo& other) {
  if (this == &other) return *this;
  versionLow = other.versionLow;
  versionHigh = other.versionHigh;
  kind = other.kind;
  std::copy(other.url, other.url + kUrlUnits, url);
  url[kUrlUnits - 1] = 0;
  return *this;
}

InternetClient::InternetClient(const char16_t* version) {
  try {
    // On allocation failure the client still constructs, with an empty user agent.
    userAgent_ = BuildUserAgent(version);
  } catch (const std::bad_alloc&) {
    userAgent_.clear();
  }
}

std::u16string InternetClient::BuildUserAgent(const char16_t* version) {
  ProductInfo info;
  ProductInfo::FillRegistryNames(info);
  // For example, maker "Acme", product "Studio" and version "2.1" give "Acme_Studio/2.1"; a null
  // version leaves nothing after the slash.
  std::u16string agent = info.MakerWord() + u"_" + info.RegistryProductName() + u"/" +
                         (version ? std::u16string(version) : std::u16string());
  constexpr size_t kMax = kUserAgentUnits - 1;
  // Cut to 1023 units before the system part is added; blanks in the product part become "_".
  if (agent.size() > kMax) agent.resize(kMax);
  std::replace(agent.begin(), agent.end(), u' ', u'_');
  // The system part, as a browser would describe the machine.
  utsname u{};
  // If uname fails, the agent has no system part.
  if (::uname(&u) == 0) {
    const std::u16string system = platform::Utf8ToUtf16(std::string("(") + u.sysname + " " + u.release +
                                                        "; " + u.machine + ")");
    agent += u" ";
    agent += system;
    // Cut again, so a long system part may end mid-way.
    if (agent.size() > kMax) agent.resize(kMax);
  }
  return agent;
}

std::string InternetClient::AcceptLanguageFor(const std::string& localeName) {
  // Worked example "de_AT.UTF-8@euro": the name is "de_AT", the language "de", the country "AT",
  // giving "Accept-Language: de-AT". "C.UTF-8" gives language "C", which becomes "en".
  std::string name = localeName.substr(0, localeName.find_first_of(".@"));
  std::string language = name.substr(0, name.find('_'));
  std::string country = name.find('_') == std::string::npos ? std::string() : name.substr(name.find('_') + 1);
  auto letters = [](const std::string& s) {
    return !s.empty() && s.size() <= 8 &&
           std::all_of(s.begin(), s.end(), [](char c) { return std::isalpha(static_cast<unsigned char>(c)); });
  };
  if (!letters(language) || language == "C" || language == "POSIX") {
    language = "en";
    country.clear();
  }
  std::string header = "Accept-Language: " + language;
  // A country that is not 1 to 8 letters is dropped: "en_US1" gives "Accept-Language: en".
  if (letters(country)) header += "-" + country;
  return header;
}

std::string InternetClient::AcceptLanguageHeader() { return AcceptLanguageFor(LocaleName()); }

void InternetClient::FreeBuffer() {
  data_.clear();
  // Releases the capacity as well, not only the contents.
  data_.shrink_to_fit();
}

HRESULT InternetClient::Download(const char16_t* url) {
  // Runs before the null check, so even an E_POINTER return leaves the buffer empty.
  FreeBuffer();
  if (!url) return E_POINTER;
  const HRESULT hr = HrGuard([&]() -> HRESULT {
    platform::net::HttpRequest request =
        MakeRequest(url, platform::Utf16ToUtf8(userAgent_), limits_, abort_, kMaxMemoryBytes);
    request.headers.push_back(AcceptLanguageHeader());
    long status = 0;
    const HRESULT got = platform::net::HttpGet(
        request,
        [&](long, const char* data, size_t size) -> HRESULT {
          try {
            // Chunks are appended whatever the status. Allocation failure is returned as
            // E_OUTOFMEMORY because the callback runs inside the transfer.
            data_.insert(data_.end(), data, data + size);
          } catch (const std::bad_alloc&) {
            return E_OUTOFMEMORY;
          }
          return S_OK;
        },
        &status);
    if (FAILED(got)) return got;
    return data_.empty() ? kNoData : S_OK;
  });
  // A failed or cut-off transfer leaves no partial body behind.
  if (FAILED(hr)) FreeBuffer();
  return hr;
}

HRESULT InternetClient::DownloadToFile(const char16_t* url, const char16_t* filePath, uint32_t extraFlags) {
  if (!url || !filePath) return E_POINTER;
  return HrGuard([&]() -> HRESULT {
    platform::net::HttpRequest request =
        MakeRequest(url, platform::Utf16ToUtf8(userAgent_), limits_, abort_, kMaxFileBytes);
    // With the flag set, redirects are not followed.
    request.followRedirects = (extraFlags & INTERNET_FLAG_NO_AUTO_REDIRECT) == 0;
    // The body replaces the file only once complete; downloads are the user's own.
    const std::string target = platform::Utf16ToUtf8(filePath);
    const platform::AtomicFileOptions options{.newMode = 0600, .forceMode = true};
    platform::AtomicFile file;
    long status = 0;
    const HRESULT got = platform::net::HttpGet(
        request,
        [&](long st, const char* data, size_t size) -> HRESULT {
          // Runs inside the transfer: report, never throw.
          if (st >= 300) return kNoData;
          // The temporary file is begun only at the first chunk with a status below 300.
          if (file.Fd() < 0) {
            const HRESULT opened = file.Begin(target, options);
            if (FAILED(opened)) return opened;
          }
          return file.Write(data, size);
        },
        &status);
    if (FAILED(got)) return got;
    // Checked again here: an error status with no body never reaches the callback.
    if (status >= 300) return kNoData;
    // An empty body still begins a file, so Commit writes an empty target.
    if (file.Fd() < 0) ThrowIfFailed(file.Begin(target, options));  // an empty body gives an empty file
    return file.Commit();
  }, E_OUTOFMEMORY);
}

HRESULT InternetClient::ParseUpgradeInfo(const char16_t* entry, uint32_t currentLow, uint32_t currentHigh,
                                         UpgradeInfo& out) const {
  // out is reset before any check. A result returned after the version has been read (S_FALSE, or
  // a malformed kind or url) leaves versionHigh and versionLow set.
  out = UpgradeInfo();
  if (!entry) return E_POINTER;
  if (data_.empty()) return E_UPGRADE_NOTHING_DOWNLOADED;
  return HrGuard([&]() -> HRESULT {
    const std::string_view text(reinterpret_cast<const char*>(data_.data()), data_.size());
    if (text.find(kUpgradeMarker) == std::string_view::npos) return E_UPGRADE_NOT_UPGRADE_INFO;
    // An entry matches only after a newline and before a tab, so the buffer's first line cannot
    // hold one.
    const std::string line = "\nP:" + platform::Utf16ToUtf8(entry) + "\t";
    const size_t at = text.find(line);
    if (at == std::string_view::npos) return E_UPGRADE_ENTRY_NOT_FOUND;

    size_t i = at + line.size();
    auto skipSpace = [&] {
      while (i < text.size() && platform::IsSpace(static_cast<unsigned char>(text[i]))) ++i;
    };
    // Four numbers as "%u.%u.%u.%u" reads them: blanks before each, an
    // optional sign, digits; each part kept modulo 65536.
    auto readNumber = [&](uint32_t& value) {
      size_t used = 0;
      // Negative values wrap on the cast; only the low 16 bits of each part are kept below.
      value = static_cast<uint32_t>(platform::ReadInteger(text.substr(i), -0xFFFFFFFFLL, 0xFFFFFFFFLL, 10, &used));
      i += used;
      return used > 0;
    };
    skipSpace();
    if (i >= text.size()) return E_UPGRADE_MALFORMED_ENTRY;
    uint32_t part[4] = {};
    for (int k = 0; k < 4; ++k) {
      if (k > 0) {
        if (i >= text.size() || text[i] != '.') return E_UPGRADE_MALFORMED_ENTRY;
        ++i;
      }
      if (!readNumber(part[k])) return E_UPGRADE_MALFORMED_ENTRY;
    }
    while (i < text.size() && !platform::IsSpace(static_cast<unsigned char>(text[i]))) ++i;
    out.versionHigh = ((part[0] & 0xFFFF) << 16) | (part[1] & 0xFFFF);
    out.versionLow = ((part[2] & 0xFFFF) << 16) | (part[3] & 0xFFFF);
    const uint64_t current = (uint64_t{currentHigh} << 32) | currentLow;
    // An equal or older version returns S_FALSE, with kind and url unset.
    if (out.Version() <= current) return S_FALSE;

    skipSpace();
    if (i >= text.size()) return E_UPGRADE_MALFORMED_ENTRY;
    switch (text[i]) {
      case 'O': out.kind = 1; break;
      case 'R': out.kind = 2; break;
      case 'X': out.kind = 3; break;
      default: return E_UPGRADE_MALFORMED_ENTRY;
    }
    ++i;
    skipSpace();
    const size_t start = i;
    while (i < text.size() && !platform::IsSpace(static_cast<unsigned char>(text[i])) && i - start < kUrlKept) ++i;
    // The url runs up to the next blank, at most kUrlKept bytes.
    const std::u16string url = platform::Utf8ToUtf16(text.substr(start, i - start));
    // Clamped again because the UTF-16 form is what gets copied into out.url.
    const size_t n = std::min(url.size(), kUrlKept);
    std::copy_n(url.data(), n, out.url);
    out.url[n] = 0;
    return S_OK;
  });
}

}  // namespace nsTolvar
