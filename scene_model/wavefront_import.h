// Wavefront .obj import: the material subsets of an .obj file for the mesh
// record, and (for the player) its geometry.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/core/hresult.h"
#include "platform/meshfile/obj_file.h"
#include "scene_model/mesh_subset_info.h"

namespace scene_model {

using ObjCorner = platform::meshfile::ObjCorner;
using ObjImportLists = platform::meshfile::ObjImportLists;

// Empties `subsets` and fills it with the file's subsets. Bit 0 of
// `importFlags`: take the materials of the file's material libraries. With
// `lists`, the geometry is read too. A null path or subset info gives
// E_POINTER; a file that cannot be opened 0x80070002 (missing),
// E_ACCESSDENIED or E_HANDLE; a memory failure E_UNEXPECTED.
HRESULT ReadObjFile(const std::u16string* path, MeshSubsetInfo* subsets, uint32_t importFlags,
                    ObjImportLists* lists);

// The same for .obj bytes held in memory (an embedded mesh); `path` names the
// file they came from, beside which material libraries are looked for.
HRESULT ReadObjData(std::string_view bytes, const std::u16string& path, MeshSubsetInfo* subsets,
                    uint32_t importFlags, ObjImportLists* lists);

// Empties the lists after the player has built its mesh.
void ClearObjImport(ObjImportLists* lists);

}  // namespace scene_model
