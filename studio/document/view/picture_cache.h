// A view's pictures (each editing canvas owns its cache): one entry per picture
// file path (or per picture a package carries embedded), held in memory already
// reduced to a pixel budget. The view marks every entry unused before a paint
// and drops the ones no object used after it, so the cache holds the pictures
// of the scene last painted. Files are read before the drawing loop, never
// inside it; only regular files of bounded size are opened, so a path naming
// a pipe or a device cannot hang the studio. Use, Variant and DrawnVariant
// may be called from the view's drawing threads at once; everything else
// from the user-interface thread, while no drawing runs.
#pragma once

#include <cairo.h>
#include <sys/types.h>

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <utility>
#include <vector>

#include "platform/core/hresult.h"
#include "studio/document/view/cairo_handles.h"

namespace scene_model {
class CdxDataObject;
struct EmbeddedDataEntry;
}  // namespace scene_model

namespace studio::document {

inline constexpr uint32_t kDefaultPictureBudget = 1048576;
inline constexpr uint32_t kMinimumPictureBudget = 16384;
// A picture file larger than this is not read.
inline constexpr uint64_t kMaxPictureFileBytes = uint64_t(256) << 20;

// The budget from the stored setting: the default when there is none, at least
// the minimum otherwise.
uint32_t PictureBudgetFromSetting(std::optional<uint32_t> stored);

// How a picture repeats outside its copy, from the material's tiling X and Y
// ("No", "Wrap", "Mirror", "Mirror Once").
enum class PictureWrap : uint8_t { Clamp, Tile, FlipX, FlipY, FlipXY };
PictureWrap WrapFromTiling(uint8_t tilingX, uint8_t tilingY);

// Reads and decodes a picture file (UTF-8 path), reduced to about `budget`
// pixels with its aspect kept. E_INVALIDARG for a path that is no regular
// file, or one above kMaxPictureFileBytes; the decoder's error for a file that
// is no picture.
HRESULT LoadPictureFile(const std::string& utf8Path, uint32_t budget, SurfacePtr* out);

// Decodes a picture held in memory as LoadPictureFile does a file; `name`
// names it in the log where it is refused or decoded smaller for its size.
HRESULT LoadPictureBytes(const uint8_t* bytes, size_t size, uint32_t budget, SurfacePtr* out,
                         std::string_view name = {});

// The file path of the picture an object's own material shows, with the
// gallery placeholder expanded; empty when the picture is no file.
std::u16string PicturePathOf(const scene_model::CdxDataObject& object, const std::u16string& galleryFolder);

// Where the view finds an object's picture: a file, or the bytes that the
// document carries under the picture's name (a package's embedded picture).
// Downloaded, album and folder pictures are not shown by the view: no key.
struct PictureSource {
  // The cache's key: the file path, or the embedded name behind a NUL, which
  // no path holds, so a file and an embedded picture never share an entry.
  std::u16string key;
  const scene_model::EmbeddedDataEntry* embedded = nullptr;  // the document's entry; null for a file
};
PictureSource PictureSourceOf(const scene_model::CdxDataObject& object, const std::u16string& galleryFolder);

class PictureCache {
 public:
  explicit PictureCache(uint32_t budget = kDefaultPictureBudget) : budget_(budget) {}

  void SetPixelBudget(uint32_t budget) { budget_ = budget < kMinimumPictureBudget ? kMinimumPictureBudget : budget; }
  uint32_t PixelBudget() const { return budget_; }

  // Reads the picture unless it is held. A failed read is tried again when
  // the file has changed since (or was missing).
  void Load(const std::u16string& path);
  // The same for either source; an embedded picture is decoded again only when
  // the document's bytes under its name are other bytes than those decoded.
  void Load(const PictureSource& source);
  // The held picture with one more use, or null. Never reads the disk.
  cairo_surface_t* Use(const std::u16string& path);
  // The held picture halved `level` times (each side rounded up, every pixel
  // the mean of the two by two it stands for), tinted by `rgb` (0x00RRGGBB
  // multiplies each channel), made `alpha` / 255 as opaque and laid out for
  // `wrap` (mirrored copies side by side); made once per entry.
  cairo_surface_t* Variant(const std::u16string& path, uint32_t rgb, PictureWrap wrap, int level = 0,
                           uint8_t alpha = 255);
  // The same variant as an image of the caller's own over the same pixels,
  // holding the variant while it lives: threads drawing at once each draw
  // through their own image (cairo keeps per-image state it does not lock).
  SurfacePtr DrawnVariant(const std::u16string& path, uint32_t rgb, PictureWrap wrap, int level, uint8_t alpha);

  // The level a picture drawn at `devicePerPicturePixel` (device pixels per
  // picture pixel along its finer axis) is best drawn from: the smallest
  // halving still at least as fine as the drawing, so a small drawing neither
  // skips pixels nor copies and tints more than it shows.
  static int LevelFor(double devicePerPicturePixel);

  void ResetUse();
  void PurgeUnused();
  void Clear() { entries_.clear(); }

  size_t EntryCount() const { return entries_.size(); }
  // Size and use count of a held picture; nothing when the path has no entry
  // or its load failed.
  struct EntryInfo {
    int width;
    int height;
    uint32_t uses;
  };
  std::optional<EntryInfo> Info(const std::u16string& path) const;
  // How many times files were read (tests watch that a paint reads nothing).
  uint64_t FileReads() const { return fileReads_; }

 private:
  struct FileSignature {
    bool exists = false;
    dev_t device = 0;
    ino_t inode = 0;
    off_t size = 0;
    int64_t mtimeNs = 0;
    bool operator==(const FileSignature&) const = default;
  };
  struct Entry {
    SurfacePtr picture;
    uint32_t uses = 0;
    FileSignature failedFile;  // the file as it was when its read failed
    std::shared_ptr<const std::vector<uint8_t>> embeddedBytes;  // the bytes an embedded picture came from
    std::vector<SurfacePtr> halvings;  // level 1, 2, ... as far as asked for
    std::map<std::tuple<uint32_t, PictureWrap, int>, SurfacePtr> variants;  // by 0xAARRGGBB, wrap, level
    size_t variantPixels = 0;
  };
  static FileSignature SignatureOf(const std::string& utf8Path);
  cairo_surface_t* VariantLocked(const std::u16string& path, uint32_t rgb, PictureWrap wrap, int level, uint8_t alpha);

  std::map<std::u16string, Entry> entries_;
  uint32_t budget_;
  uint64_t fileReads_ = 0;
  std::mutex drawing_;  // Use and the variants, for drawing threads
};

}  // namespace studio::document
