#include "studio/document/view/picture_cache.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <vector>

#include "platform/core/text.h"
#include "platform/gfx/pictures/picture_loader.h"
#include "scene_model/embedded_data_map.h"
#include "scene_model/object_record.h"
#include "scene_model/path_text_helpers.h"
#include "scene_model/value_names_records.h"

using namespace scene_model;

namespace studio::document {

namespace {

// Variants kept per picture before the oldest are dropped.
constexpr size_t kMaxVariants = 8;

class FileDescriptor {
 public:
  explicit FileDescriptor(int fd) : fd_(fd) {}
  ~FileDescriptor() {
    if (fd_ >= 0) ::close(fd_);
  }
  FileDescriptor(const FileDescriptor&) = delete;
  FileDescriptor& operator=(const FileDescriptor&) = delete;
  int get() const { return fd_; }

 private:
  int fd_;
};

// Reads a regular file of at most kMaxPictureFileBytes. The open does not wait
// for a writer (a pipe) or a device; anything that is not a regular file is
// refused before a byte is read.
HRESULT ReadRegularFile(const std::string& path, std::vector<uint8_t>& out) {
  FileDescriptor fd(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
  if (fd.get() < 0) return HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND);
  struct stat st {};
  if (::fstat(fd.get(), &st) != 0 || !S_ISREG(st.st_mode)) return E_INVALIDARG;
  if (st.st_size < 0 || uint64_t(st.st_size) > kMaxPictureFileBytes) return E_INVALIDARG;
  out.resize(size_t(st.st_size));
  size_t got = 0;
  while (got < out.size()) {
    const ssize_t n = ::read(fd.get(), out.data() + got, out.size() - got);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;  // the file shrank while it was read
    got += size_t(n);
  }
  out.resize(got);
  return S_OK;
}

SurfacePtr SurfaceFromDecoded(const platform::gfx::DecodedPicture& picture) {
  SurfacePtr surface(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, int(picture.width), int(picture.height)));
  if (cairo_surface_status(surface.get()) != CAIRO_STATUS_SUCCESS) return nullptr;
  cairo_surface_flush(surface.get());
  unsigned char* data = cairo_image_surface_get_data(surface.get());
  const int stride = cairo_image_surface_get_stride(surface.get());
  const std::vector<uint8_t>& texels = picture.faces.front();
  for (uint32_t y = 0; y < picture.height; ++y) {
    const uint8_t* in = texels.data() + size_t(y) * picture.width * 4;
    auto* row = reinterpret_cast<uint32_t*>(data + size_t(y) * stride);
    for (uint32_t x = 0; x < picture.width; ++x, in += 4) {
      const uint32_t a = in[3];
      const uint32_t r = (in[2] * a + 127) / 255, g = (in[1] * a + 127) / 255, b = (in[0] * a + 127) / 255;
      row[x] = (a << 24) | (r << 16) | (g << 8) | b;
    }
  }
  cairo_surface_mark_dirty(surface.get());
  return surface;
}

// A copy of the picture with every colour channel multiplied by the tint and
// mirrored copies beside it for the wrap modes that mirror one axis only (a
// repeating pattern of the doubled picture then mirrors every other copy).
SurfacePtr MakeVariant(cairo_surface_t* picture, uint32_t rgb, PictureWrap wrap) {
  const int w = cairo_image_surface_get_width(picture);
  const int h = cairo_image_surface_get_height(picture);
  const int copiesX = wrap == PictureWrap::FlipX ? 2 : 1;
  const int copiesY = wrap == PictureWrap::FlipY ? 2 : 1;
  SurfacePtr out(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w * copiesX, h * copiesY));
  if (cairo_surface_status(out.get()) != CAIRO_STATUS_SUCCESS) return nullptr;
  ContextPtr cr(cairo_create(out.get()));
  for (int cy = 0; cy < copiesY; ++cy) {
    for (int cx = 0; cx < copiesX; ++cx) {
      cairo_save(cr.get());
      cairo_translate(cr.get(), cx ? 2.0 * w : 0.0, cy ? 2.0 * h : 0.0);
      cairo_scale(cr.get(), cx ? -1 : 1, cy ? -1 : 1);
      cairo_set_source_surface(cr.get(), picture, 0, 0);
      cairo_paint(cr.get());
      cairo_restore(cr.get());
    }
  }
  cr.reset();
  if ((rgb & 0xFFFFFF) != 0xFFFFFF) {
    cairo_surface_flush(out.get());
    unsigned char* data = cairo_image_surface_get_data(out.get());
    const int stride = cairo_image_surface_get_stride(out.get());
    const uint32_t tr = (rgb >> 16) & 0xFF, tg = (rgb >> 8) & 0xFF, tb = rgb & 0xFF;
    for (int y = 0; y < h * copiesY; ++y) {
      auto* row = reinterpret_cast<uint32_t*>(data + size_t(y) * stride);
      for (int x = 0; x < w * copiesX; ++x) {
        const uint32_t p = row[x];
        const uint32_t r = ((p >> 16) & 0xFF) * tr / 255, g = ((p >> 8) & 0xFF) * tg / 255, b = (p & 0xFF) * tb / 255;
        row[x] = (p & 0xFF000000u) | (r << 16) | (g << 8) | b;
      }
    }
    cairo_surface_mark_dirty(out.get());
  }
  return out;
}

// The decoded picture as a surface of at most about `budget` pixels, its aspect kept.
HRESULT ReduceToBudget(platform::gfx::DecodedPicture decoded, uint32_t budget, SurfacePtr* out) {
  if (decoded.faces.empty() || decoded.width == 0 || decoded.height == 0) return E_FAIL;
  SurfacePtr full = SurfaceFromDecoded(decoded);
  decoded = {};
  if (!full) return E_OUTOFMEMORY;
  const uint32_t w = uint32_t(cairo_image_surface_get_width(full.get()));
  const uint32_t h = uint32_t(cairo_image_surface_get_height(full.get()));
  // The area in 64 bits: a 65536 x 65536 picture must not wrap to 0.
  if (uint64_t(budget) >= uint64_t(w) * h) {
    *out = std::move(full);
    return S_OK;
  }
  const float f = std::sqrt(float(uint64_t(w) * h) / float(budget));
  const int w2 = std::max(1, int(float(w) / f)), h2 = std::max(1, int(float(h) / f));
  SurfacePtr small(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w2, h2));
  if (cairo_surface_status(small.get()) != CAIRO_STATUS_SUCCESS) return E_OUTOFMEMORY;
  ContextPtr cr(cairo_create(small.get()));
  cairo_scale(cr.get(), double(w2) / w, double(h2) / h);
  cairo_set_source_surface(cr.get(), full.get(), 0, 0);
  cairo_pattern_set_filter(cairo_get_source(cr.get()), CAIRO_FILTER_GOOD);
  cairo_paint(cr.get());
  cr.reset();
  *out = std::move(small);
  return S_OK;
}

}  // namespace

uint32_t PictureBudgetFromSetting(std::optional<uint32_t> stored) {
  if (!stored) return kDefaultPictureBudget;
  return *stored <= kMinimumPictureBudget ? kMinimumPictureBudget : *stored;
}

PictureWrap WrapFromTiling(uint8_t x, uint8_t y) {
  const bool mirrorX = x == 2 || x == 3, mirrorY = y == 2 || y == 3;
  if (x == 0 && y == 0) return PictureWrap::Clamp;
  if (mirrorX) return mirrorY ? PictureWrap::FlipXY : PictureWrap::FlipX;
  return mirrorY ? PictureWrap::FlipY : PictureWrap::Tile;
}

HRESULT LoadPictureFile(const std::string& utf8Path, uint32_t budget, SurfacePtr* out) {
  if (!out) return E_POINTER;
  out->reset();
  return HrGuard(
      [&]() -> HRESULT {
        std::vector<uint8_t> bytes;
        HRESULT hr = ReadRegularFile(utf8Path, bytes);
        if (FAILED(hr)) return hr;
        platform::gfx::DecodedPicture decoded;
        hr = platform::gfx::DecodePicture(bytes.data(), bytes.size(), &decoded);
        if (FAILED(hr)) return hr;
        bytes = {};
        return ReduceToBudget(std::move(decoded), budget, out);
      },
      E_OUTOFMEMORY);
}

HRESULT LoadPictureBytes(const uint8_t* bytes, size_t size, uint32_t budget, SurfacePtr* out) {
  if (!out) return E_POINTER;
  out->reset();
  if (!bytes || size == 0) return E_INVALIDARG;
  return HrGuard(
      [&]() -> HRESULT {
        platform::gfx::DecodedPicture decoded;
        const HRESULT hr = platform::gfx::DecodePicture(bytes, size, &decoded);
        if (FAILED(hr)) return hr;
        return ReduceToBudget(std::move(decoded), budget, out);
      },
      E_OUTOFMEMORY);
}

std::u16string PicturePathOf(const CdxDataObject& object, const std::u16string& galleryFolder) {
  uint16_t kind = 0;
  std::u16string text;
  if (object.GetMaterialPicture(kOwnMaterialKey, &kind, nullptr, &text) != S_OK) return {};
  if (kind != uint16_t(SourceKind::File) || text.empty()) return {};
  const size_t folderLength = galleryFolder.size();
  if (GalleryPathFromPlaceholder(text, galleryFolder)) {
    // The stored rest of a gallery path keeps the separators it was written with.
    for (size_t i = folderLength; i < text.size(); ++i)
      if (text[i] == u'\\') text[i] = u'/';
  }
  return text;
}

PictureSource PictureSourceOf(const CdxDataObject& object, const std::u16string& galleryFolder) {
  uint16_t kind = 0;
  std::u16string name;
  if (object.GetMaterialPicture(kOwnMaterialKey, &kind, nullptr, &name) != S_OK) return {};
  if (kind == uint16_t(SourceKind::File)) return {PicturePathOf(object, galleryFolder), nullptr};
  if (kind != uint16_t(SourceKind::Embedded) || name.empty()) return {};
  // The bytes of the document the object belongs to, as the player reads them.
  const EmbeddedDataEntry* entry = object.ownMaterial.Picture().FindEmbeddedData();
  if (!entry || !entry->HoldsData()) return {};
  return {std::u16string(1, u'\0') + name, entry};
}

PictureCache::FileSignature PictureCache::SignatureOf(const std::string& utf8Path) {
  FileSignature s;
  struct stat st {};
  if (::stat(utf8Path.c_str(), &st) != 0) return s;
  s.exists = true;
  s.device = st.st_dev;
  s.inode = st.st_ino;
  s.size = st.st_size;
  s.mtimeNs = int64_t(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
  return s;
}

void PictureCache::Load(const std::u16string& path) {
  if (path.empty()) return;
  auto it = entries_.find(path);
  if (it != entries_.end() && it->second.picture) return;
  const std::string utf8 = platform::Utf16ToUtf8(path);
  const FileSignature now = SignatureOf(utf8);
  // A file that failed and has not changed since is not read again.
  if (it != entries_.end() && now.exists && it->second.failedFile == now) return;
  Entry& entry = entries_[path];
  ++fileReads_;
  SurfacePtr picture;
  if (SUCCEEDED(LoadPictureFile(utf8, budget_, &picture))) {
    entry.picture = std::move(picture);
    entry.failedFile = {};
  } else {
    entry.failedFile = now;
  }
  entry.variants.clear();
}

void PictureCache::Load(const PictureSource& source) {
  if (!source.embedded) {
    Load(source.key);
    return;
  }
  if (source.key.empty() || !source.embedded->HoldsData()) return;
  Entry& entry = entries_[source.key];
  // The same bytes are decoded once, also when they are no picture.
  if (entry.embeddedBytes == source.embedded->data) return;
  ++fileReads_;
  SurfacePtr picture;
  LoadPictureBytes(source.embedded->Bytes(), source.embedded->data->size(), budget_, &picture);
  entry.picture = std::move(picture);
  entry.embeddedBytes = source.embedded->data;
  entry.failedFile = {};
  entry.variants.clear();
}

cairo_surface_t* PictureCache::Use(const std::u16string& path) {
  auto it = entries_.find(path);
  if (it == entries_.end()) return nullptr;
  // An entry whose load failed still counts as used, so the next paint keeps
  // its memory of the failure instead of reading the file again.
  ++it->second.uses;
  return it->second.picture.get();
}

cairo_surface_t* PictureCache::Variant(const std::u16string& path, uint32_t rgb, PictureWrap wrap) {
  auto it = entries_.find(path);
  if (it == entries_.end() || !it->second.picture) return nullptr;
  Entry& entry = it->second;
  // Plain pictures that repeat or stop at both axes alike need no copy.
  if ((rgb & 0xFFFFFF) == 0xFFFFFF && wrap != PictureWrap::FlipX && wrap != PictureWrap::FlipY)
    return entry.picture.get();
  const auto key = std::make_pair(rgb & 0xFFFFFF, wrap);
  auto found = entry.variants.find(key);
  if (found != entry.variants.end()) return found->second.get();
  if (entry.variants.size() >= kMaxVariants) entry.variants.clear();
  SurfacePtr made = MakeVariant(entry.picture.get(), rgb, wrap);
  if (!made) return nullptr;
  return entry.variants.emplace(key, std::move(made)).first->second.get();
}

void PictureCache::ResetUse() {
  for (auto& [path, entry] : entries_) entry.uses = 0;
}

void PictureCache::PurgeUnused() {
  std::erase_if(entries_, [](const auto& item) { return item.second.uses == 0; });
}

std::optional<PictureCache::EntryInfo> PictureCache::Info(const std::u16string& path) const {
  auto it = entries_.find(path);
  if (it == entries_.end() || !it->second.picture) return std::nullopt;
  cairo_surface_t* s = it->second.picture.get();
  return EntryInfo{cairo_image_surface_get_width(s), cairo_image_surface_get_height(s), it->second.uses};
}

}  // namespace studio::document
