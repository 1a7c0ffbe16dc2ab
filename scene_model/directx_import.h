// DirectX .x import: the material subsets of an .x file for the mesh record.
// The player reads the geometry of the same files through platform::meshfile::ReadXFile.
#pragma once

#include <cstdint>
#include <string>

#include "platform/core/hresult.h"
#include "platform/meshfile/x_file.h"
#include "scene_model/mesh_subset_info.h"

namespace scene_model {

// Empties `subsets` and describes one subset per material up to the highest
// material a face uses (so a material without faces keeps its place and the
// subsets after it keep theirs). Every subset is unnamed and flagged imported.
// A null argument gives E_POINTER; otherwise the reader's result.
HRESULT ReadXFileSubsets(const std::u16string* path, MeshSubsetInfo* subsets);

// A colour component in 0..255: 255 from 1 up, (x × 255 + 0.5) truncated above
// 0, else 0.
uint32_t XColorComponent(float x);

}  // namespace scene_model
