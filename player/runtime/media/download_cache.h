// The download cache of pictures and feeds: files below the product's folder in
// the per-user cache folder, named after the MD5 digest of their URL and a slot
// number, with the slot's URL and expiry time kept as values of the settings
// section "Downloads" ("<base>-<slot>.<kind>.url" and ".tte"). Slots, files and
// values are never removed.
#pragma once

#include <cstdint>
#include <string>

#include "platform/core/hresult.h"
#include "platform/net/http_get.h"

namespace player::runtime {

class DownloadCache {
 public:
  // kind: "tex" for pictures, "rss" for feeds.
  explicit DownloadCache(std::u16string kind) : kind_(std::move(kind)) {}

  // The per-user cache folder ("temporary folder") and the product's folder
  // below it, as the log lines show them.
  static std::u16string TempFolder();
  static std::u16string RelativeDataPath();
  // Creates the product's private folder below the cache folder (0700, this
  // user's, never a link; a wider one is narrowed).
  static HRESULT CreateFolder();
  // The digest of the URL's UTF-16LE bytes as two upper-case hexadecimal
  // numbers without leading zeros (bytes 0-7 and 8-15, each little-endian).
  static HRESULT BaseName(const std::u16string& url, std::u16string& out);

  struct Slot {
    uint32_t number = 0;
    bool known = false;  // the slot already holds this URL
    std::u16string file;
  };
  // The first slot that holds this URL, or the first free one.
  HRESULT FindSlot(const std::u16string& url, const std::u16string& baseName, Slot& out) const;
  // True when a known slot's file exists and its expiry time is still ahead.
  bool IsFresh(const std::u16string& baseName, const Slot& slot) const;
  // Records the URL and its expiry after a download (failures are ignored).
  void Remember(const std::u16string& url, const std::u16string& baseName, const Slot& slot, int64_t expiry) const;

  std::u16string ValueName(const std::u16string& baseName, uint32_t slot, const char16_t* suffix) const;

 private:
  std::u16string kind_;
};

// Limits of the downloads made while a scene is built. Nothing is shown until
// they end, so each address gets a few seconds and a server too slow to be of
// use is cut off early; the scene then shows an earlier copy or the failure.
// While a SceneDownloadTime lives, all of them share its limit too: false
// once it is spent, and the download is taken as failed without asking.
bool SceneDownloadLimits(platform::net::HttpLimits* limits);

// The time all the downloads of one scene build may take together, however
// many dead addresses a document holds; the first frame waits for no more.
inline constexpr long kSceneDownloadSeconds = 10;

// Starts that limit for its lifetime; an inner one leaves the outer limit in force.
class SceneDownloadTime {
 public:
  SceneDownloadTime();
  ~SceneDownloadTime();
  SceneDownloadTime(const SceneDownloadTime&) = delete;
  SceneDownloadTime& operator=(const SceneDownloadTime&) = delete;

 private:
  bool outer_;
};

}  // namespace player::runtime
