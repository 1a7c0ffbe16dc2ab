// Recognition of picture and mesh files by their names.
#pragma once

#include <string>
#include <string_view>

namespace scene_model {

// Ends with .BMP, .JPG, .JPE, .JPEG, .PNG or .TGA, ignoring case.
bool IsPictureFileName(std::u16string_view name);
// The picture types the loader can read: the above plus .DDS and .GIF. The same
// list decides which files a package may embed for a picture.
bool IsLoadablePictureFile(std::u16string_view path);
// The mesh files a record can show: .x, .obj and .PMDLX (text after the last
// ".", ignoring case).
bool IsMeshFileName(std::u16string_view path);
// True when the folder directly holds a file (not a sub-folder) with a picture
// name; false for a null folder or none found; true on any failure while
// searching, so a folder is not dropped because of an error.
bool FolderHasPictures(const std::u16string* folder);

}  // namespace scene_model
