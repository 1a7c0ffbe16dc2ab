// A triangle mesh kept in CPU memory: vertex bytes in a flexible vertex
// format, 16- or 32-bit indices, one attribute id per face and an attribute
// table that groups faces into subsets. The device half of the layer copies
// the data to the GPU when a subset is drawn, and again after it changed.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/gfx/device/fvf.h"
#include "platform/gfx/device/ref_counted.h"

namespace platform::gfx {

class Device;

class Mesh : public RefCounted {
 public:
  // Made by D3DXCreateMeshFVF; `device` may be null for a mesh that is only
  // computed with (it cannot be drawn).
  Mesh(Device* device, DWORD options, DWORD fvf, const FvfLayout& layout, DWORD faces, DWORD vertices);

  DWORD GetNumFaces() const { return numFaces_; }
  DWORD GetNumVertices() const { return numVertices_; }
  DWORD GetFVF() const { return fvf_; }
  DWORD GetOptions() const { return options_; }
  DWORD GetNumBytesPerVertex() const { return layout_.stride; }
  const FvfLayout& Layout() const { return layout_; }
  bool Has32BitIndices() const { return (options_ & D3DXMESH_32BIT) != 0; }
  platform::gfx::Device* OwnerDevice() const { return device_; }

  // Direct access in the style of buffer locks. A lock without
  // D3DLOCK_READONLY counts as a change, at the lock and again at the unlock.
  // Locks are not counted: the data stays where it is until the mesh is
  // destroyed or reshaped by an operation.
  HRESULT LockVertexBuffer(DWORD flags, void** data);
  HRESULT UnlockVertexBuffer();
  HRESULT LockIndexBuffer(DWORD flags, void** data);
  HRESULT UnlockIndexBuffer();
  HRESULT LockAttributeBuffer(DWORD flags, DWORD** data);
  HRESULT UnlockAttributeBuffer();

  // With a null `table` only the size is written.
  HRESULT GetAttributeTable(D3DXATTRIBUTERANGE* table, DWORD* size) const;
  HRESULT SetAttributeTable(const D3DXATTRIBUTERANGE* table, DWORD size);

  // A copy in another vertex format; elements both formats have are copied,
  // new ones start at zero. D3DXMESH_32BIT in `options` widens the indices.
  HRESULT CloneMeshFVF(DWORD options, DWORD fvf, platform::gfx::Device* device, Mesh** out) const;

  // Three entries per face: the face across each edge (v0-v1, v1-v2, v2-v0),
  // or kNoAdjacentFace. Vertices closer than `epsilon` in every position
  // component count as one.
  HRESULT GenerateAdjacency(float epsilon, DWORD* adjacency) const;

  // Supports D3DXMESHOPT_ATTRSORT (faces sorted by attribute, stable, and the
  // attribute table rebuilt), D3DXMESHOPT_COMPACT (unused vertices dropped,
  // vertices renumbered in order of first use) and D3DXMESHOPT_VERTEXCACHE or
  // STRIPREORDER (faces reordered within each subset for the vertex cache).
  // VERTEXCACHE implies ATTRSORT, and ATTRSORT implies COMPACT.
  // `faceRemap` gets the old face number of each new face, `vertexRemap` the
  // old vertex number of each new vertex (numVertices entries at most).
  HRESULT OptimizeInplace(DWORD flags, const DWORD* adjacencyIn, DWORD* adjacencyOut, DWORD* faceRemap,
                          std::vector<DWORD>* vertexRemap);

  // Drawn by the device half of the layer.
  HRESULT DrawSubset(DWORD attribId);

  // For the device half: the data as it is now, and a number that changes
  // whenever the data may have changed.
  const std::vector<uint8_t>& VertexData() const { return vertices_; }
  const std::vector<uint8_t>& IndexData() const { return indices_; }
  const std::vector<DWORD>& Attributes() const { return attributes_; }
  const std::vector<D3DXATTRIBUTERANGE>& AttributeTable() const { return table_; }
  uint64_t Revision() const { return revision_; }
  ComPtr<RefCounted> gpuCache;  // GPU copies, owned by the device half

  // For the mesh operations: index i of the index buffer, and writing it.
  DWORD Index(size_t i) const;
  void SetIndex(size_t i, DWORD value);
  // Replaces every buffer at once (the face count follows the attributes).
  void Reshape(std::vector<uint8_t> vertices, std::vector<DWORD> indices, std::vector<DWORD> attributes);
  void Touch() { ++revision_; }

 private:
  void ReorderForVertexCache(std::vector<DWORD>* faceOrder) const;
  HRESULT EndWrite();

  platform::gfx::Device* device_;
  DWORD options_;
  DWORD fvf_;
  FvfLayout layout_;
  DWORD numFaces_;
  DWORD numVertices_;
  std::vector<uint8_t> vertices_;
  std::vector<uint8_t> indices_;
  std::vector<DWORD> attributes_;
  std::vector<D3DXATTRIBUTERANGE> table_;
  uint64_t revision_ = 1;
  bool writeLocked_ = false;  // a writing lock is open
};

}  // namespace platform::gfx

using ID3DXMesh = platform::gfx::Mesh;
using LPD3DXMESH = platform::gfx::Mesh*;

// A mesh of `faces` triangles and `vertices` vertices, all zero. More than
// 65,535 vertices always get 32-bit indices. Zero faces or vertices, or a
// vertex format outside FvfLayout's, give D3DERR_INVALIDCALL.
HRESULT D3DXCreateMeshFVF(DWORD faces, DWORD vertices, DWORD options, DWORD fvf, platform::gfx::Device* device,
                          ID3DXMesh** out);
