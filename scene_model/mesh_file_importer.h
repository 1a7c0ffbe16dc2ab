// How the mesh record reads a mesh file's subsets: ImportMeshFile asks the
// importer registered for the file's kind and, without one, the built-in reader
// of that kind (.x or .obj). Registering replaces the built-in reader, which is
// how tests and other readers step in.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "platform/core/hresult.h"
#include "scene_model/mesh_subset_info.h"

namespace scene_model {

// Reads the file at `path` (a stored path, backslashes allowed) and fills `out`
// (emptied first) with one entry per subset. `importFlags` bit 0: the file's
// materials are wanted.
using MeshFileImporter = std::function<HRESULT(const std::u16string& path, uint32_t importFlags, MeshSubsetInfo& out)>;

// `kind` is a mesh file kind of GetMeshFileKind (258 DirectX, 259 Wavefront).
// An empty importer removes the registration, so the built-in reader reads again.
void RegisterMeshFileImporter(uint16_t kind, MeshFileImporter importer);

// The built-in reader of a kind: the .x reader for 258, the .obj reader for
// 259, an empty importer for any other kind.
MeshFileImporter BuiltInMeshFileReader(uint16_t kind);

// E_NOTIMPL for a kind without a registered or built-in reader; otherwise the
// reader's result (E_OUTOFMEMORY when it runs out of memory).
HRESULT ImportMeshFile(uint16_t kind, const std::u16string& path, uint32_t importFlags, MeshSubsetInfo& out);

}  // namespace scene_model
