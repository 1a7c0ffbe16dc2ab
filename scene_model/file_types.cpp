/*
 * Recognises picture and mesh files by their extensions, using ASCII case-insensitive comparisons
 * against fixed extension tables. It also searches one folder on disk for a picture file.
 */
#include "scene_model/file_types.h"

#include <filesystem>
#include <system_error>

#include "platform/core/text.h"
#include "scene_model/record_stream.h"

namespace scene_model {

namespace {

constexpr std::u16string_view kPictureExtensions[] = {u".BMP", u".JPG", u".JPE", u".JPEG", u".PNG", u".TGA"};
constexpr std::u16string_view kExtraLoadableExtensions[] = {u".DDS", u".GIF"};
constexpr std::u16string_view kMeshExtensions[] = {u".X", u".OBJ", u".PMDLX"};

template <size_t N>
bool EndsWithAny(std::u16string_view name, const std::u16string_view (&suffixes)[N]) {
  for (std::u16string_view suffix : suffixes) {
    if (platform::AsciiEndsWithNoCase(name, suffix)) return true;
  }
  return false;
}

}  // namespace

// The match is on the ending including the dot, so "a.bmp" matches but a bare "BMP" does not.
bool IsPictureFileName(std::u16string_view name) { return EndsWithAny(name, kPictureExtensions); }

bool IsLoadablePictureFile(std::u16string_view path) {
  return EndsWithAny(path, kPictureExtensions) || EndsWithAny(path, kExtraLoadableExtensions);
}

bool IsMeshFileName(std::u16string_view path) {
  // Only the text from the last dot on counts, so "model.x.bak" yields ".bak" and is not a mesh.
  const size_t dot = path.rfind(u'.');
  if (dot == std::u16string_view::npos) return false;
  const std::u16string_view extension = path.substr(dot);
  for (std::u16string_view known : kMeshExtensions) {
    if (platform::AsciiEqualsNoCase(extension, known)) return true;
  }
  return false;
}

bool FolderHasPictures(const std::u16string* folder) {
  if (!folder) return false;
  namespace fs = std::filesystem;
  std::error_code ec;
  fs::directory_iterator it(fs::path(StoredPathToDisk(*folder)), ec);
  // Each filesystem error returns true, so the caller keeps the folder instead of dropping it
  // after a failed search.
  if (ec) return true;
  for (; it != fs::directory_iterator();) {
    const bool isFolder = it->is_directory(ec);
    if (ec) return true;
    // Sub-folders are skipped, even when their names end in a picture extension.
    if (!isFolder && IsPictureFileName(platform::Utf8ToUtf16(it->path().filename().string()))) return true;
    it.increment(ec);
    if (ec) return true;
  }
  return false;
}

}  // namespace scene_model
