// Paths that the mesh-file importers read from or take out of mesh files.
#pragma once

#include <string>
#include <string_view>

namespace scene_model {

// The folder part of a mesh file's path: up to and including its last "\" or
// "/"; empty when it has neither.
std::u16string MeshFileFolder(std::u16string_view path);

// The stored path (backslashes allowed) as the file system wants it: UTF-8
// with "/" separators.
std::string MeshFileSystemPath(std::u16string_view path);

// The picture path for a picture name found in a mesh file next to `folder`.
// Both separators are accepted and stored as "/". A mesh file must not be able
// to point a document at an arbitrary file, so the result is empty unless the
// name is one of the loadable picture types and has no ".." component. An
// absolute name is kept as it is (a path into the gallery folder gets the
// gallery placeholder); a relative one is joined to `folder`.
std::u16string MeshPicturePath(std::u16string_view folder, std::u16string_view name);

}  // namespace scene_model
