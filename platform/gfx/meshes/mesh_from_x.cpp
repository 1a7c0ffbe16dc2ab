/*
 * Turns the geometry a .x reader produces into a mesh. Both entry points fill an XMeshData, one
 * from a path and one from bytes in memory, and hand it to MeshFromData, which sizes the mesh,
 * writes vertices, indices and attributes, and then sorts faces by attribute. Every failure leaves
 * *out null, and an allocation failure anywhere becomes E_OUTOFMEMORY.
 */
#include "platform/gfx/meshes/mesh_from_x.h"

#include <cstring>
#include <new>
#include <string_view>

#include "platform/core/text.h"
#include "platform/meshfile/x_file.h"

namespace {

HRESULT MeshFromData(const platform::meshfile::XMeshData& data, DWORD options, platform::gfx::Device* device, ID3DXMesh** out) {
  const size_t vertices = data.VertexCount(), faces = data.TriangleCount();
  // Faces must come as whole triangles, with three indices for each counted triangle.
  if (faces == 0 || vertices == 0 || data.indices.size() != faces * 3) return D3DXERR_INVALIDDATA;
  // Counts beyond these limits are rejected before they are narrowed to DWORD below.
  if (vertices > 0xFFFFFFFEu || faces > 0x7FFFFFFFu) return D3DXERR_INVALIDDATA;
  // Normals and texture coordinates are used only when there is exactly one per vertex (three or
  // two floats); otherwise the format leaves them out.
  const bool normals = data.normals.size() == vertices * 3;
  const bool tex = data.texCoords.size() == vertices * 2;
  const DWORD fvf = D3DFVF_XYZ | (normals ? D3DFVF_NORMAL : 0) | (tex ? D3DFVF_TEX1 : 0);
  platform::gfx::ComPtr<ID3DXMesh> mesh;
  HRESULT hr = D3DXCreateMeshFVF(static_cast<DWORD>(faces), static_cast<DWORD>(vertices), options, fvf, device,
                                 mesh.ReleaseAndGetAddressOf());
  if (FAILED(hr)) return hr;
  const FvfLayout& l = mesh->Layout();
  uint8_t* v = nullptr;
  mesh->LockVertexBuffer(0, reinterpret_cast<void**>(&v));
  for (size_t i = 0; i < vertices; ++i) {
    uint8_t* at = v + i * l.stride;
    std::memcpy(at + l.position, &data.positions[i * 3], 12);
    if (normals) std::memcpy(at + l.normal, &data.normals[i * 3], 12);
    if (tex) std::memcpy(at + l.tex[0], &data.texCoords[i * 2], 8);
  }
  mesh->UnlockVertexBuffer();
  for (size_t i = 0; i < data.indices.size(); ++i) {
    // An index past the vertex count fails the load, and the ComPtr releases the half-filled mesh.
    if (data.indices[i] >= vertices) return D3DXERR_INVALIDDATA;
    mesh->SetIndex(i, data.indices[i]);
  }
  DWORD* attributes = nullptr;
  mesh->LockAttributeBuffer(0, &attributes);
  std::copy(data.attributes.begin(), data.attributes.end(), attributes);
  mesh->UnlockAttributeBuffer();
  // Sorting by attribute builds the attribute table. Because ATTRSORT implies COMPACT, it also
  // drops vertices that no face uses.
  hr = mesh->OptimizeInplace(D3DXMESHOPT_ATTRSORT, nullptr, nullptr, nullptr, nullptr);
  if (FAILED(hr)) return hr;
  *out = mesh.Detach();
  return S_OK;
}

}  // namespace

HRESULT D3DXLoadMeshFromXW(const std::u16string& path, DWORD options, platform::gfx::Device* device, ID3DXMesh** out) {
  if (!out) return D3DERR_INVALIDCALL;
  *out = nullptr;
  try {
    platform::meshfile::XMeshData data;
    // The reader takes UTF-8, so the UTF-16 path is converted first.
    const HRESULT hr = platform::meshfile::LoadXFile(platform::Utf16ToUtf8(path), data);
    if (FAILED(hr)) return hr;
    return MeshFromData(data, options, device, out);
  } catch (const std::bad_alloc&) {
    return E_OUTOFMEMORY;
  }
}

HRESULT D3DXLoadMeshFromXInMemory(const void* bytes, DWORD size, DWORD options, platform::gfx::Device* device,
                                  ID3DXMesh** out) {
  if (!out) return D3DERR_INVALIDCALL;
  *out = nullptr;
  if (!bytes || size == 0) return D3DERR_INVALIDCALL;
  try {
    platform::meshfile::XMeshData data;
    // The bytes are read in place through a view of exactly `size` bytes.
    const HRESULT hr = platform::meshfile::ReadXFile(std::string_view(static_cast<const char*>(bytes), size), data);
    if (FAILED(hr)) return hr;
    return MeshFromData(data, options, device, out);
  } catch (const std::bad_alloc&) {
    return E_OUTOFMEMORY;
  }
}
