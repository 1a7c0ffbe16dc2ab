/*
 * Turns each picture source into a shared CdxTexture held in a process-wide cache. AcquireTexture
 * first looks for an entry with the same source, then hands the work to the creator for embedded
 * bytes, a file, a download or a folder, and each creator passes its new entry through
 * FinishCreation. Every load runs through LoadLadder, which retries at halved sizes or shrinks
 * another cached picture when video memory runs out. A failed load shows a built-in picture chosen
 * by ErrorPictureFor, and the first out-of-memory picture is shared by later memory failures.
 * ReleaseAllTextures empties all the shared tables together.
 */
#include "player/runtime/textures/texture_cache.h"

#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <ctime>
#include <memory>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "foundation/internet_client.h"
#include "platform/core/clock.h"
#include "platform/core/crt_rand.h"
#include "platform/core/file_checks.h"
#include "platform/core/text.h"
#include "platform/core/version.h"
#include "platform/gfx/pictures/texture_loader.h"
#include "player/runtime/base/diagnostic_log.h"
#include "player/runtime/base/player_state.h"
#include "player/runtime/media/download_cache.h"
#include "player/runtime/media/media_utils.h"
#include "scene_model/embedded_data_map.h"
#include "scene_model/file_types.h"
#include "scene_model/path_text_helpers.h"

namespace player::runtime {

using namespace scene_model;

namespace {

constexpr HRESULT kNoData = HRESULT_FROM_WIN32(ERROR_NO_DATA);
constexpr HRESULT kEmptyFolder = HRESULT_FROM_WIN32(ERROR_EMPTY);
constexpr HRESULT kNotEnoughMemory = HRESULT_FROM_WIN32(ERROR_NOT_ENOUGH_MEMORY);

// The picture files of one folder in shuffled order; cursor is the next file to load, and end()
// means wrap to begin(). One list is shared by every entry of the same folder, so all of them
// advance the same cursor.
struct FolderPictureList {
  std::list<std::u16string> paths;
  std::list<std::u16string>::iterator cursor = paths.end();
};

// Owns every entry; raw pointers handed out, including those kept by runtime albums, live until
// ReleaseAllTextures.
std::vector<std::unique_ptr<CdxTexture>> g_cache;
// Keyed by the folder with its trailing separator, so each folder is listed once until
// ReleaseAllTextures.
std::unordered_map<std::u16string, std::unique_ptr<FolderPictureList>> g_folders;
// Addresses whose download failed with no earlier copy to show: every further
// face and object using one gets the failure at once instead of another wait.
std::unordered_set<std::u16string> g_failedDownloads;
// The first entry that loaded the out-of-memory picture with remember set; it is owned by g_cache.
CdxTexture* g_memoryErrorEntry = nullptr;

std::string U8(const std::u16string& s) { return platform::Utf16ToUtf8(s); }

bool IsMemoryFailure(HRESULT hr) { return hr == E_OUTOFMEMORY || hr == kNotEnoughMemory || hr == D3DERR_OUTOFVIDEOMEMORY; }

// Folder sources never compare equal, so each folder source gets its own entry and pending-use
// count while sharing the folder's list.
bool SameSource(const CdxDataTexture& a, const CdxDataTexture& b) {
  return a.GetSourceKind() == b.GetSourceKind() && a.SourceGuid() == b.SourceGuid() &&
         a.SourceNumber() == b.SourceNumber() && a.SourceText() == b.SourceText() &&
         a.TemplateVariableFlag() == b.TemplateVariableFlag() && a.VariableText() == b.VariableText() &&
         a.GetSourceKind() != SourceKind::Folder && b.GetSourceKind() != SourceKind::Folder;
}

// Seconds until the next local midnight, at most a day.
int64_t SecondsToMidnight(int64_t now) {
  std::tm tm{};
  if (!platform::LocalTime64(now, tm)) return 86400;
  // At 22:30:15 this gives ((24-22)*60-30)*60-15 = 5385; at 00:00:00 it gives 86400.
  const int64_t left = ((24 - int64_t{tm.tm_hour}) * 60 - tm.tm_min) * 60 - tm.tm_sec;
  return std::min<int64_t>(left, 86400);
}

// A new entry is in *out before its first load; afterwards it joins the cache
// unless the memory-error entry took its place.
HRESULT FinishCreation(std::unique_ptr<CdxTexture> entry, CdxTexture** out, platform::gfx::Device* device, HRESULT loaded) {
  HRESULT result = loaded;
  if (FAILED(loaded)) {
    bool replaced = false;
    *out = entry.get();
    const HRESULT handled = HandleTextureLoadFailure(out, device, loaded, &replaced);
    if (replaced) {
      // Swapped: the new entry is destroyed and never cached, and the caller gets the shared entry
      // with S_FALSE.
      entry.reset();
      return S_FALSE;
    }
    // When the error picture loaded, the entry shows it and the caller gets S_FALSE; when that
    // load failed too, the original failure is returned but the entry is still cached.
    if (SUCCEEDED(handled)) result = S_FALSE;
  }
  *out = entry.get();
  g_cache.push_back(std::move(entry));
  return result;
}

void ListFolder(const std::u16string& folder, FolderPictureList& list) {
  DIR* dir = ::opendir(U8(folder).c_str());
  if (!dir) return;
  size_t count = 0;
  while (dirent* e = ::readdir(dir)) {
    const std::u16string name = platform::Utf8ToUtf16(e->d_name);
    const std::u16string full = folder + name;
    // Files only: a pipe or device among the pictures would hold the loader.
    if (!platform::IsRegularFile(U8(full))) continue;
    if (!IsPictureFileName(name)) continue;
    auto at = list.paths.begin();
    // Each new file goes before one of the files already listed, picked by CrtRand() % count,
    // which shuffles the order as the folder is read.
    if (count > 0) std::advance(at, platform::CrtRand() % static_cast<int>(count));
    list.paths.insert(at, full);
    // After the insert, at still names the element that followed the insertion point, so the
    // cursor ends just after the last inserted file (end() after the first one).
    list.cursor = at;
    ++count;
  }
  ::closedir(dir);
}

}  // namespace

struct CdxTexture::LoadInput {
  const char* label;          // "LoadFromMemory", "LoadFromFile", "LoadFromFolder"
  const void* bytes = nullptr;  // memory loads
  uint32_t byteCount = 0;
  uint32_t width = D3DX_DEFAULT;
  uint32_t height = D3DX_DEFAULT;
};

// Derived from the entry's address, so it stays constant while the entry lives; it only tells
// entries apart in log lines.
uint32_t CdxTexture::LogId() const { return static_cast<uint32_t>(reinterpret_cast<uintptr_t>(this) % 0x82B15AA1u); }

CdxTexture* CdxTexture::AddPendingUse() {
  std::lock_guard<std::mutex> guard(lock_);
  ++pendingUses_;
  return this;
}

uint32_t CdxTexture::DropPendingUse() {
  std::lock_guard<std::mutex> guard(lock_);
  // The count never drops below zero, and the returned value is the count left after the drop.
  if (pendingUses_ > 0) --pendingUses_;
  return pendingUses_;
}

uint32_t CdxTexture::PendingUses() {
  std::lock_guard<std::mutex> guard(lock_);
  return pendingUses_;
}

// Reset keeps path, folder, source and naturalSize, so a reloaded entry can still be found by its
// source and Compress can still compare sizes; it also zeroes the pending uses.
void CdxTexture::Reset() {
  texture = nullptr;
  imageInfo = D3DXIMAGE_INFO();
  loadedSize = 0;
  hasAlpha = false;
  aspect = 1.0f;
  std::lock_guard<std::mutex> guard(lock_);
  pendingUses_ = 0;
}

HRESULT CdxTexture::LoadLadder(platform::gfx::Device* device, const LoadInput& in) {
  const bool fromMemory = in.bytes != nullptr;
  uint32_t width = in.width, height = in.height;
  auto line = [&](HRESULT hr, const char* ending, uint32_t w, uint32_t h) {
    if (fromMemory) {
      WriteLog(hr, "%08X CdxTexture::%s size=%d, %dx%d %s", LogId(), in.label, static_cast<int>(in.byteCount),
               static_cast<int>(w), static_cast<int>(h), ending);
    } else {
      WriteLog(hr, "%08X CdxTexture::%s \"%s\", %dx%d %s", LogId(), in.label, U8(path), static_cast<int>(w),
               static_cast<int>(h), ending);
    }
  };
  for (;;) {
    // Each attempt starts from a released texture, so an earlier attempt's video memory is freed
    // before the next one.
    Reset();
    PALETTEENTRY palette[256];
    platform::gfx::Texture* created = nullptr;
    const HRESULT hr =
        fromMemory ? D3DXCreateTextureFromFileInMemoryEx(device, in.bytes, in.byteCount, width, height, D3DX_DEFAULT,
                                                         D3DUSAGE_RENDERTARGET, D3DFMT_UNKNOWN, D3DPOOL_DEFAULT,
                                                         D3DX_DEFAULT, D3DX_DEFAULT, 0, &imageInfo, palette, &created)
                   : D3DXCreateTextureFromFileExW(device, path, width, height, D3DX_DEFAULT, D3DUSAGE_RENDERTARGET,
                                                  D3DFMT_UNKNOWN, D3DPOOL_DEFAULT, D3DX_DEFAULT, D3DX_DEFAULT, 0,
                                                  &imageInfo, palette, &created);
    texture = platform::gfx::ComPtr<platform::gfx::Texture>::Attach(created);
    // Only an attempt at the picture's own size counts as ownSize; after a halving, width and
    // height hold explicit sizes.
    const bool ownSize = width == D3DX_DEFAULT;
    const uint32_t w = ownSize ? imageInfo.Width : width;
    const uint32_t h = ownSize ? imageInfo.Height : height;
    if (!fromMemory) {
      // Memory loads leave loadedSize at 0, so Compress never picks them.
      loadedSize = imageInfo.Depth * w * h;
      if (ownSize) naturalSize = loadedSize;
    }
    // Ladder for a 1920x1080 file: at own size it retries at 960x540; if that still runs short,
    // Compress shrinks another picture and the same size is retried; with nothing to compress it
    // drops to 480x270; 240x135 fails the size test and the failure is returned.
    if (hr == D3DERR_OUTOFVIDEOMEMORY) {
      if (ownSize && (w >= 640 || h >= 480)) {
        line(hr, "(half.1)", w, h);
        width = w / 2;
        height = h / 2;
        continue;
      }
      line(hr, "(compress)", w, h);
      if (Compress(device, this)) {
        line(S_OK, "(retry)", w, h);
        continue;
      }
      if (w >= 320 && h >= 240) {
        line(S_OK, "(half.2)", w, h);
        width = w / 2;
        height = h / 2;
        continue;
      }
    }
    if (FAILED(hr)) {
      // Logs the size that was asked for, which is D3DX_DEFAULT when the picture was loaded at its
      // own size.
      line(hr, "(FAILED)", width, height);
      return hr;
    }
    Specifications(palette);
    return hr;
  }
}

HRESULT CdxTexture::LoadFromMemory(const void* bytes, platform::gfx::Device* device, uint32_t byteCount) {
  if (!bytes) return E_POINTER;
  try {
    return LoadLadder(device, LoadInput{"LoadFromMemory", bytes, byteCount});
  } catch (const HrError& e) {
    WriteLog(e.hr, "%08X CdxTexture::LoadFromMemory size=%d (thrown)", LogId(), static_cast<int>(byteCount));
    return e.hr;
  } catch (...) {
    WriteLog(E_UNEXPECTED, "%08X CdxTexture::LoadFromMemory size=%d (CAUGHT)", LogId(), static_cast<int>(byteCount));
    return E_UNEXPECTED;
  }
}

HRESULT CdxTexture::LoadFromFile(platform::gfx::Device* device, const std::u16string& file, uint32_t width, uint32_t height) {
  try {
    path = file;
    // The path is stored first, so the error picture and the log line see it; a missing file
    // throws HR_FILE_NOT_FOUND, which the handler below catches and returns without the loader
    // ever running.
    if (!platform::IsRegularFile(platform::Utf16ToUtf8(path))) ThrowHr(HR_FILE_NOT_FOUND);
    LoadInput in{"LoadFromFile"};
    in.width = width;
    in.height = height;
    return LoadLadder(device, in);
  } catch (const HrError& e) {
    WriteLog(e.hr, "%08X CdxTexture::LoadFromFile \"%s\" (thrown)", LogId(), U8(path));
    return e.hr;
  } catch (...) {
    WriteLog(E_UNEXPECTED, "%08X CdxTexture::LoadFromFile \"%s\" (CAUGHT)", LogId(), U8(path));
    return E_UNEXPECTED;
  }
}

HRESULT CdxTexture::LoadFromFolder(platform::gfx::Device* device) {
  try {
    auto found = g_folders.find(folder);
    if (found == g_folders.end() || !found->second) return kNoData;
    FolderPictureList& list = *found->second;
    if (list.paths.empty()) {
      // With an empty folder the current texture is kept; with none, the empty-folder picture is
      // loaded without being remembered as the memory-error entry.
      if (!texture && FAILED(LoadErrorPicture(device, kEmptyFolder, false))) return kNoData;
      return S_FALSE;
    }
    // Steps only when no other user is pending: with 2 pending uses the count drops to 1 and the
    // current picture stays; with 1 or 0 it drops to 0 and the next file loads.
    if (DropPendingUse() > 0) return S_FALSE;
    if (list.cursor == list.paths.end()) list.cursor = list.paths.begin();
    path = *list.cursor;
    ++list.cursor;
    return LoadLadder(device, LoadInput{"LoadFromFolder"});
  } catch (const HrError& e) {
    WriteLog(e.hr, "%08X CdxTexture::LoadFromFolder \"%s\" (thrown)", LogId(), U8(path));
    return e.hr;
  } catch (...) {
    WriteLog(E_UNEXPECTED, "%08X CdxTexture::LoadFromFolder \"%s\" (CAUGHT)", LogId(), U8(path));
    return E_UNEXPECTED;
  }
}

HRESULT CdxTexture::LoadFromPngResource(platform::gfx::Device* device, uint16_t id) {
  // Reset comes before the resource lookup, so a failed lookup leaves no texture behind.
  Reset();
  const void* bytes = nullptr;
  uint32_t size = 0;
  const HRESULT hr = LoadPngResource(id, &bytes, &size);
  if (FAILED(hr)) return hr;
  return LoadFromMemory(bytes, device, size);
}

uint16_t ErrorPictureFor(HRESULT failure, const std::u16string& path) {
  // Invalid data from a named file means a load failure when the file exists and a missing file
  // when it does not.
  if (!path.empty() && failure == D3DXERR_INVALIDDATA) {
    return platform::IsRegularFile(platform::Utf16ToUtf8(path)) ? kPictureLoadFailed : kPictureNotFound;
  }
  if (IsMemoryFailure(failure)) return kPictureOutOfMemory;
  if (failure == HR_FILE_NOT_FOUND) return kPictureNotFound;
  if (failure == E_ACCESSDENIED) return kPictureAccessDenied;
  if (failure == kEmptyFolder) return kPictureEmptyFolder;
  return kPictureLoadFailed;
}

HRESULT CdxTexture::LoadErrorPicture(platform::gfx::Device* device, HRESULT failure, bool remember) {
  // A non-failure code has no error picture.
  if (!FAILED(failure)) return E_FAIL;
  const uint16_t id = ErrorPictureFor(failure, path);
  const HRESULT hr = LoadFromPngResource(device, id);
  if (SUCCEEDED(hr)) {
    // Only the first out-of-memory picture loaded with remember set becomes the shared entry.
    if (id == kPictureOutOfMemory && remember && !g_memoryErrorEntry) g_memoryErrorEntry = this;
    Specifications(nullptr);
  }
  return hr;
}

void CdxTexture::Specifications(const PALETTEENTRY* palette) {
  // A 1920x1080 picture gives 1.777...; a height of 0 gives 1.0.
  aspect = imageInfo.Height ? static_cast<float>(imageInfo.Width) / static_cast<float>(imageInfo.Height) : 1.0f;
  static constexpr uint32_t kAlphaFormats[] = {21, 25, 26, 28, 29, 31, 32, 35, 36, 40, 51, 52, 67, 113, 116, 118, 119,
                                               uint32_t('M') | uint32_t('E') << 8 | uint32_t('T') << 16 |
                                                   uint32_t('1') << 24};
  const uint32_t format = static_cast<uint32_t>(imageInfo.Format);
  hasAlpha = std::find(std::begin(kAlphaFormats), std::end(kAlphaFormats), format) != std::end(kAlphaFormats);
  if (format == D3DFMT_P8 && palette) {
    // For a paletted format, the alpha flag depends only on the palette: any entry whose peFlags
    // is below 255 sets it.
    hasAlpha = std::any_of(palette, palette + 256, [](const PALETTEENTRY& p) { return p.peFlags < 255; });
  }
  if (Player().logOn) {
    WriteLog(S_OK, "%08X CdxTexture::Specifications \"%s\", %dx%d, Fmt=%d%s", LogId(), U8(path),
             static_cast<int>(imageInfo.Width), static_cast<int>(imageInfo.Height), static_cast<int>(format),
             hasAlpha ? "-T" : "");
  }
}

bool CdxTexture::Compress(platform::gfx::Device* device, const CdxTexture* requester) {
  CdxTexture* chosen = nullptr;
  // Candidates are other entries loaded from a file, still at their own size and not empty; of
  // entries at 4M and 2M texels, the 4M one is chosen.
  for (const auto& entry : g_cache) {
    if (entry.get() == requester || entry->path.empty() || entry->loadedSize != entry->naturalSize ||
        entry->loadedSize == 0) {
      continue;
    }
    if (!chosen || entry->loadedSize > chosen->loadedSize) chosen = entry.get();
  }
  if (!chosen) return false;
  WriteLog(S_OK, "%08X CdxTexture::Compress \"%s\"", chosen->LogId(), U8(chosen->path));
  const std::u16string file = chosen->path;
  // After the half-size reload, loadedSize differs from naturalSize, so this entry is not picked
  // again; true is returned whatever the reload gave.
  chosen->LoadFromFile(device, file, chosen->imageInfo.Width / 2, chosen->imageInfo.Height / 2);
  return true;
}

HRESULT HandleTextureLoadFailure(CdxTexture** out, platform::gfx::Device* device, HRESULT failure, bool* replaced) {
  if (replaced) *replaced = false;
  if (!out || !*out) return E_POINTER;
  if (!FAILED(failure)) return E_FAIL;
  CdxTexture* entry = *out;
  // Invalid data for a file that is not there is reported as not found, so the not-found picture
  // shows.
  if (!entry->path.empty() && failure == D3DXERR_INVALIDDATA &&
      !platform::IsRegularFile(platform::Utf16ToUtf8(entry->path))) {
    failure = HR_FILE_NOT_FOUND;
  } else if (IsMemoryFailure(failure) && g_memoryErrorEntry) {
    *out = g_memoryErrorEntry;
    if (replaced) *replaced = true;
    return S_OK;
  }
  return entry->LoadErrorPicture(device, failure, true);
}

HRESULT CreateEmbeddedTexture(uint32_t byteCount, platform::gfx::Device* device, CdxTexture** out, const void* bytes) {
  if (!device || !bytes || !out) return E_POINTER;
  // Null bytes are checked before the size, so missing embedded data yields E_POINTER.
  if (byteCount == 0) return E_INVALIDARG;
  auto entry = std::make_unique<CdxTexture>();
  *out = entry.get();
  const HRESULT hr = entry->LoadFromMemory(bytes, device, byteCount);
  return FinishCreation(std::move(entry), out, device, hr);
}

HRESULT CreateFileTexture(const std::u16string* path, CdxTexture** out, platform::gfx::Device* device) {
  if (!device || !path || !out) return E_POINTER;
  if (path->empty()) return kNoData;
  std::u16string file = *path;
  const std::u16string gallery = Player().galleryFolder;
  // The gallery placeholder is expanded before loading, so path holds the expanded file.
  ExpandGalleryPlaceholder(file, &gallery);
  auto entry = std::make_unique<CdxTexture>();
  *out = entry.get();
  const HRESULT hr = entry->LoadFromFile(device, file, D3DX_DEFAULT, D3DX_DEFAULT);
  return FinishCreation(std::move(entry), out, device, hr);
}

HRESULT CreateFolderTexture(CdxTexture** out, const std::u16string* folderText, platform::gfx::Device* device) {
  if (!device || !folderText || !out) return E_POINTER;
  return HrGuard(
      [&]() -> HRESULT {
        auto entry = std::make_unique<CdxTexture>();
        *out = entry.get();
        std::u16string folder = *folderText;
        const std::u16string gallery = Player().galleryFolder;
        ExpandGalleryPlaceholder(folder, &gallery);
        // "pics" becomes "pics/"; an empty folder text becomes "/".
        if (folder.empty() || (folder.back() != u'/' && folder.back() != u'\\')) folder.push_back(u'/');
        entry->folder = folder;
        // operator[] creates an empty slot on first use, and the folder is listed only then.
        auto& list = g_folders[folder];
        if (!list) {
          list = std::make_unique<FolderPictureList>();
          ListFolder(folder, *list);
        }
        // The entry joins the cache without a picture; AcquireTexture loads the first one through
        // LoadFromFolder.
        if (!list->paths.empty()) return FinishCreation(std::move(entry), out, device, S_OK);
        bool replaced = false;
        // Empty folder: the empty-folder picture is loaded into the entry, which is still cached;
        // the caller gets S_FALSE or E_FAIL.
        const HRESULT handled = HandleTextureLoadFailure(out, device, kEmptyFolder, &replaced);
        FinishCreation(std::move(entry), out, device, S_OK);
        return SUCCEEDED(handled) ? S_FALSE : E_FAIL;
      },
      E_UNEXPECTED);
}

HRESULT DownloadPicture(platform::gfx::Device* device, const std::u16string* url, CdxTexture** out) {
  if (!out) return E_POINTER;
  *out = nullptr;
  if (!device || !url) return E_POINTER;
  if (Player().logOn) WriteLog(S_OK, "Picture::Download \"%s\"", U8(*url));
  // An address that failed earlier with no copy to show fails at once, without another download.
  if (g_failedDownloads.contains(*url)) {
    if (Player().logOn) WriteLog(E_UNEXPECTED, "Picture::Download failed before, not asked again \"%s\"", U8(*url));
    return E_UNEXPECTED;
  }
  DownloadCache cache(u"tex");
  DownloadCache::Slot slot;
  const HRESULT prepared = HrGuard([&]() -> HRESULT {
    HRESULT step = DownloadCache::CreateFolder();
    if (FAILED(step)) {
      WriteLog(step, "Picture::Download, FAILED folder \"%s%s\"", U8(DownloadCache::TempFolder()),
               U8(DownloadCache::RelativeDataPath()));
      return E_UNEXPECTED;
    }
    std::u16string base;
    step = DownloadCache::BaseName(*url, base);
    if (FAILED(step)) {
      WriteLog(step, "Picture::Download, FAILED hash");
      return E_UNEXPECTED;
    }
    if (FAILED(cache.FindSlot(*url, base, slot))) return E_UNEXPECTED;
    // A fresh copy in the slot skips the download.
    if (cache.IsFresh(base, slot)) return S_OK;
    nsTolvar::InternetClient client(platform::kProductVersionShort);
    // When the scene's download limits refuse, the result is a timeout error and no download is
    // made.
    const HRESULT got = SceneDownloadLimits(&client.Limits())
                            ? client.DownloadToFile(url->c_str(), slot.file.c_str(), 0)
                            : HRESULT_FROM_WIN32(platform::net::ERROR_INTERNET_TIMEOUT);
    if (FAILED(got)) {
      WriteLog(got, "Picture::Download FAILED download \"%s\"", U8(*url));
      // A copy left in the slot from an earlier download is shown instead, and the address is not
      // marked as failed.
      if (platform::IsRegularFileItself(platform::Utf16ToUtf8(slot.file))) return S_OK;
      g_failedDownloads.insert(*url);
      return E_UNEXPECTED;
    }
    const int64_t now = platform::Time64();
    // The copy counts as fresh until the next local midnight.
    cache.Remember(*url, base, slot, now + SecondsToMidnight(now));
    return S_OK;
  });
  // Any preparation failure gives E_UNEXPECTED with *out still null.
  if (FAILED(prepared)) return E_UNEXPECTED;
  auto entry = std::make_unique<CdxTexture>();
  *out = entry.get();
  const HRESULT hr = entry->LoadFromFile(device, slot.file, D3DX_DEFAULT, D3DX_DEFAULT);
  return FinishCreation(std::move(entry), out, device, hr);
}

HRESULT AcquireTexture(CdxTexture** out, platform::gfx::Device* device, const CdxDataTexture& source) {
  if (!out) return E_POINTER;
  *out = nullptr;
  if (!device) return E_POINTER;
  return HrGuard(
      [&]() -> HRESULT {
        // A linear scan, so the first cached entry with an equal source wins.
        for (const auto& entry : g_cache) {
          if (SameSource(entry->source, source)) {
            *out = entry.get();
            return S_OK;
          }
        }
        HRESULT hr;
        const std::u16string& text = source.SourceText();
        switch (source.GetSourceKind()) {
          case SourceKind::Embedded: {
            const EmbeddedDataEntry* data = source.FindEmbeddedData();
            hr = CreateEmbeddedTexture(data ? data->size : 0, device, out,
                                       data && data->HoldsData() ? data->Bytes() : nullptr);
            break;
          }
          case SourceKind::File:
            hr = CreateFileTexture(&text, out, device);
            break;
          case SourceKind::Url:
            hr = DownloadPicture(device, &text, out);
            break;
          case SourceKind::Folder:
            hr = CreateFolderTexture(out, &text, device);
            // A folder entry gets its first picture here.
            if (SUCCEEDED(hr) && *out) hr = (*out)->LoadFromFolder(device);
            break;
          default:
            return E_NOTIMPL;
        }
        // source, the cache key, is set only when creation succeeded.
        if (SUCCEEDED(hr) && *out) (*out)->source = source;
        return hr;
      },
      E_UNEXPECTED);
}

HRESULT LoadNextFolderPicture(platform::gfx::Device* device, CdxTexture* entry) {
  // With no folder listed at all, S_FALSE is returned before the null check, and entry is not
  // touched.
  if (g_folders.empty()) return S_FALSE;
  if (!entry) return E_POINTER;
  return entry->LoadFromFolder(device);
}

void ReleaseAllTextures() {
  // This destroys the entries whose pointers runtime albums hold in textures_.
  g_cache.clear();
  g_folders.clear();
  g_failedDownloads.clear();
  // It pointed into g_cache, which was just cleared.
  g_memoryErrorEntry = nullptr;
}

size_t TextureCacheSize() { return g_cache.size(); }
CdxTexture* SharedMemoryErrorTexture() { return g_memoryErrorEntry; }

}  // namespace player::runtime
