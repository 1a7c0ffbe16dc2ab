// The seam between the mesh record and the mesh-file readers, which live in
// their own library: a reader registers itself for a mesh file kind, and the
// mesh record asks through ImportMeshFile. A registered reader wins over the
// built-in one; an import reports E_NOTIMPL for kinds without a reader of their own.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "platform/core/hresult.h"
#include "scene_model/mesh_subset_info.h"

// Reads the file at `path` (a stored path, backslashes allowed) and fills `out`
// (emptied first) with one entry per subset. `importFlags` bit 0: the file's
// materials are wanted.
using MeshFileImporter = std::function<HRESULT(const std::u16string& path, uint32_t importFlags, MeshSubsetInfo& out)>;

// `kind` is a mesh file kind of GetMeshFileKind (258 DirectX, 259 Wavefront).
// An empty importer removes the registration.
void RegisterMeshFileImporter(uint16_t kind, MeshFileImporter importer);

HRESULT ImportMeshFile(uint16_t kind, const std::u16string& path, uint32_t importFlags, MeshSubsetInfo& out);
