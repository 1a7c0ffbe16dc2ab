/*
 * Keeps downloaded files between runs. BaseName turns a URL into a digest name. FindSlot picks the
 * numbered slot for that URL by reading the ".url" values of the settings section. IsFresh checks
 * the slot's file and its ".tte" expiry, and Remember stores both after a download. Slots let URLs
 * whose digests collide share one base name. SceneDownloadTime and SceneDownloadLimits share one
 * atomic end time that caps the downloads of a scene build.
 */
#include "player/runtime/media/download_cache.h"

#include <sys/stat.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>

#include "foundation/paths.h"
#include "foundation/product_info.h"
#include "foundation/settings.h"
#include "foundation/settings_keys.h"
#include "platform/core/clock.h"
#include "platform/core/file_checks.h"
#include "platform/core/folders.h"
#include "platform/core/text.h"
#include "player/runtime/media/media_utils.h"

namespace player::runtime {

namespace {

constexpr const char16_t* kSection = nsTolvar::settings_keys::kDownloads;
constexpr size_t kUrlUnits = 2083;
// Slot numbers run from 1 to 0xFFFF, so Hex4 always gives exactly four digits here.
constexpr uint32_t kMaxSlots = 0xFFFF;

const nsTolvar::ProductInfo& Product() {
  // The product information is loaded once, on first use, and shared by every later call.
  static const nsTolvar::ProductInfo info = [] {
    nsTolvar::ProductInfo p;
    nsTolvar::ProductInfo::Load(p);
    return p;
  }();
  return info;
}

std::u16string Hex4(uint32_t n) {
  char buf[16];
  // Zero-padded upper-case hexadecimal: slot 1 gives "0001" and slot 0x2A gives "002A".
  std::snprintf(buf, sizeof buf, "%04X", n);
  return platform::Utf8ToUtf16(buf);
}

// The slot's URL, when the value is a REG_SZ that fits 2083 units.
bool ReadUrlValue(const std::u16string& name, std::u16string& out) {
  std::u16string path;
  if (!nsTolvar::BuildSettingsKeyPath(false, Product().RegistryMakerName().c_str(),
                                      Product().RegistryProductName().c_str(), kSection, path)) {
    return false;
  }
  HKEY key = nullptr;
  if (RegOpenKeyExW(HKEY_CURRENT_USER, path.c_str(), 0, KEY_READ, &key) != 0) return false;
  std::u16string buffer(kUrlUnits, u'\0');
  DWORD type = 0;
  // The size is given in bytes. A value longer than the buffer makes the query fail, and false is
  // returned.
  DWORD size = static_cast<DWORD>(kUrlUnits * sizeof(char16_t));
  const LONG err = RegQueryValueExW(key, name.c_str(), nullptr, &type, reinterpret_cast<uint8_t*>(buffer.data()), &size);
  RegCloseKey(key);
  if (err != 0 || type != REG_SZ) return false;
  // The size returned counts bytes and includes the stored terminator. Halving it gives units; the
  // trailing NULs are then stripped.
  buffer.resize(size / sizeof(char16_t));
  while (!buffer.empty() && buffer.back() == 0) buffer.pop_back();
  out = buffer;
  return true;
}

}  // namespace

namespace {

using SteadyClock = std::chrono::steady_clock;
// The end of the current scene build's download time (0: no build running).
std::atomic<SteadyClock::rep> g_sceneDownloadsEnd{0};

}  // namespace

SceneDownloadTime::SceneDownloadTime() {
  const auto end = (SteadyClock::now() + std::chrono::seconds(kSceneDownloadSeconds)).time_since_epoch().count();
  SteadyClock::rep none = 0;
  // Only a constructor that finds no running limit installs its end. A nested one sees a nonzero
  // value and leaves it, and its destructor does not clear it.
  outer_ = g_sceneDownloadsEnd.compare_exchange_strong(none, end);
}

SceneDownloadTime::~SceneDownloadTime() {
  if (outer_) g_sceneDownloadsEnd.store(0);
}

bool SceneDownloadLimits(platform::net::HttpLimits* limits) {
  *limits = {};
  limits->connectTimeoutSeconds = 4;
  limits->lowSpeedBytesPerSecond = 1024;
  limits->lowSpeedSeconds = 3;
  limits->totalTimeoutSeconds = 6;
  const SteadyClock::rep end = g_sceneDownloadsEnd.load();
  if (end == 0) return true;
  // The time left is truncated to whole seconds. With 2.7 s left, all three timeouts become 2;
  // with 5.2 s left, they become 5, 4 and 3. With 0.6 s left, or once the end has passed, the
  // result is below 1 and the call returns false.
  const auto left = SteadyClock::duration(end) - SteadyClock::now().time_since_epoch();
  const long seconds = static_cast<long>(std::chrono::duration_cast<std::chrono::seconds>(left).count());
  // Less than a second is no time for a download.
  if (seconds < 1) return false;
  limits->totalTimeoutSeconds = std::min(limits->totalTimeoutSeconds, seconds);
  limits->connectTimeoutSeconds = std::min(limits->connectTimeoutSeconds, seconds);
  limits->lowSpeedSeconds = std::min(limits->lowSpeedSeconds, seconds);
  return true;
}

std::u16string DownloadCache::TempFolder() { return Product().TempFolder(); }
std::u16string DownloadCache::RelativeDataPath() { return Product().RelativeDataPath(); }

HRESULT DownloadCache::CreateFolder() {
  return nsTolvar::EnsureProductCacheFolder(Product());
}

HRESULT DownloadCache::BaseName(const std::u16string& url, std::u16string& out) {
  std::string bytes;
  // Each unit becomes two bytes, low byte first: u"A" gives 0x41 0x00. An empty URL gives no
  // bytes, and ComputeMd5Digest's E_INVALIDARG is returned.
  bytes.reserve(url.size() * 2);
  for (char16_t c : url) {
    bytes.push_back(static_cast<char>(c & 0xFF));
    bytes.push_back(static_cast<char>(c >> 8));
  }
  uint8_t digest[16];
  const HRESULT hr = ComputeMd5Digest(digest, bytes.data(), static_cast<uint32_t>(bytes.size()));
  if (FAILED(hr)) return hr;
  uint64_t halves[2] = {0, 0};
  // Each half is read little-endian. Digest bytes 0 to 7 of 01 00 00 00 00 00 00 00 give halves[0]
  // = 1, printed as "1" because %llX has no padding.
  for (int h = 0; h < 2; ++h) {
    for (int i = 7; i >= 0; --i) halves[h] = (halves[h] << 8) | digest[h * 8 + i];
  }
  char buf[40];
  std::snprintf(buf, sizeof buf, "%llX%llX", static_cast<unsigned long long>(halves[0]),
                static_cast<unsigned long long>(halves[1]));
  out = platform::Utf8ToUtf16(buf);
  return S_OK;
}

std::u16string DownloadCache::ValueName(const std::u16string& baseName, uint32_t slot, const char16_t* suffix) const {
  // For example, base "AB12", slot 1, kind "rss" and suffix ".url" give "AB12-0001.rss.url".
  return baseName + u"-" + Hex4(slot) + u"." + kind_ + suffix;
}

HRESULT DownloadCache::FindSlot(const std::u16string& url, const std::u16string& baseName, Slot& out) const {
  for (uint32_t n = 1; n <= kMaxSlots; ++n) {
    std::u16string stored;
    const bool taken = ReadUrlValue(ValueName(baseName, n, u".url"), stored);
    // A slot whose URL value cannot be read counts as free. The first slot that is free or already
    // holds this URL is taken, so a URL finds the same slot again in later runs.
    if (!taken || stored == url) {
      out.number = n;
      out.known = taken;
      // The file name is the value name without its suffix, such as "<cache
      // folder>/AB12-0001.rss".
      out.file = nsTolvar::ProductCacheFolder(Product()) + u"/" + baseName + u"-" + Hex4(n) + u"." + kind_;
      return S_OK;
    }
  }
  return E_FAIL;
}

bool DownloadCache::IsFresh(const std::u16string& baseName, const Slot& slot) const {
  // A link planted in the private folder is no cached copy; the next download replaces it.
  if (!slot.known || !platform::IsRegularFileItself(platform::Utf16ToUtf8(slot.file))) return false;
  uint8_t bytes[8];
  DWORD size = sizeof bytes;
  if (FAILED(nsTolvar::ReadSettingBinary(HKEY_CURRENT_USER, false, Product().RegistryMakerName().c_str(),
                                         Product().RegistryProductName().c_str(), kSection,
                                         ValueName(baseName, slot.number, u".tte").c_str(), bytes, &size)) ||
      size != 8) {
    return false;
  }
  uint64_t expiry = 0;
  // The 8 bytes are little-endian, as WriteSettingInt64 stores them. An expiry equal to now
  // already counts as stale.
  for (int i = 7; i >= 0; --i) expiry = (expiry << 8) | bytes[i];
  return platform::Time64() < static_cast<int64_t>(expiry);
}

void DownloadCache::Remember(const std::u16string& url, const std::u16string& baseName, const Slot& slot,
                             int64_t expiry) const {
  // The expiry is written before the URL, and FindSlot treats the slot as taken only once the URL
  // value exists.
  WriteSettingInt64(kSection, ValueName(baseName, slot.number, u".tte").c_str(), expiry);
  nsTolvar::WriteSettingString(url.c_str(), HKEY_CURRENT_USER, Product().RegistryMakerName().c_str(),
                               Product().RegistryProductName().c_str(), kSection,
                               ValueName(baseName, slot.number, u".url").c_str());
}

}  // namespace player::runtime
