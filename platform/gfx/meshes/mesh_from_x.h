// Meshes from DirectX .x data: the file reader's merged geometry turned into
// a mesh with an attribute table.
#pragma once

#include <string>

#include "platform/gfx/meshes/mesh.h"

// The vertex format is position, plus a normal and one texture coordinate
// when the file has them; faces keep the file's winding and are sorted by
// attribute (the material index). A file without faces is
// D3DXERR_INVALIDDATA; reader failures pass through.
HRESULT D3DXLoadMeshFromXW(const std::u16string& path, DWORD options, platform::gfx::Device* device, ID3DXMesh** out);
HRESULT D3DXLoadMeshFromXInMemory(const void* bytes, DWORD size, DWORD options, platform::gfx::Device* device,
                                  ID3DXMesh** out);
