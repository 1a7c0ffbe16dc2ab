// The mesh-file readers of this library as importers for the mesh record's
// importer seam.
#pragma once

#include <cstdint>

#include "scene_model/mesh_file_importer.h"

// The reader for a mesh file kind: the .x reader for 258, the .obj reader for
// 259, an empty importer for any other kind.
MeshFileImporter BuiltInMeshFileReader(uint16_t kind);

// Registers both readers with the seam. Safe to call more than once.
void RegisterMeshFileReaders();
