/*
 * Converts mesh-file paths between their stored form and the forms the importers use.
 * MeshPicturePath cleans a picture name taken from inside a mesh file. It then rejects the name,
 * keeps it as absolute, or joins it onto the mesh file's folder.
 */
#include "scene_model/mesh_import_paths.h"

#include "platform/core/text.h"
#include "scene_model/file_types.h"
#include "scene_model/path_text_helpers.h"
#include "scene_model/studio_texts.h"

namespace scene_model {

std::u16string MeshFileFolder(std::u16string_view path) {
  const size_t cut = path.find_last_of(u"\\/");
  return cut == std::u16string_view::npos ? std::u16string() : std::u16string(path.substr(0, cut + 1));
}

std::string MeshFileSystemPath(std::u16string_view path) {
  std::string utf8 = platform::Utf16ToUtf8(path);
  for (char& c : utf8) {
    // A backslash is a single ASCII byte, and UTF-8 never uses that byte inside a multi-byte
    // character, so replacing bytes one at a time is exact.
    if (c == '\\') c = '/';
  }
  return utf8;
}

std::u16string MeshPicturePath(std::u16string_view folder, std::u16string_view rawName) {
  const size_t first = rawName.find_first_not_of(u" \t");
  if (first == std::u16string_view::npos) return {};
  const size_t last = rawName.find_last_not_of(u" \t");
  std::u16string name(rawName.substr(first, last - first + 1));
  for (char16_t& c : name) {
    if (c == u'\\') c = u'/';
  }
  if (!IsLoadablePictureFile(name)) return {};
  // The loop splits on '/' and also visits the last component; "tex/../a.png" yields "..", which
  // is rejected, while "..a.png" passes.
  for (size_t start = 0; start <= name.size();) {
    size_t end = name.find(u'/', start);
    if (end == std::u16string::npos) end = name.size();
    if (name.compare(start, end - start, u"..") == 0) return {};
    start = end + 1;
  }
  // name[0] is in range because a blank name already returned at the trim step; "C:/x.png" counts
  // as absolute.
  const bool driveLetter = name.size() >= 3 && name[1] == u':' && name[2] == u'/';
  if (name[0] == u'/' || driveLetter) {
    const std::u16string& gallery = GalleryFolder();
    if (!gallery.empty()) ReplaceGalleryFolderPrefix(name, &gallery);
    return name;
  }
  std::u16string path(folder);
  for (char16_t& c : path) {
    if (c == u'\\') c = u'/';
  }
  // MeshFileFolder ends in a separator, so a plain append works: "d:\\m\\" and "wood.png" give
  // "d:/m/wood.png".
  return path + name;
}

}  // namespace scene_model
