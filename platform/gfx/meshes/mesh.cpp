/*
 * Implements an in-memory mesh. FvfLayout::From turns vertex-format bits into byte offsets, and
 * the mesh stores raw vertex bytes, 16- or 32-bit index bytes, one attribute id per face and an
 * attribute table. Lock calls hand out pointers into these vectors; write locks, SetIndex,
 * SetAttributeTable and Reshape bump revision_ whenever content may change. CloneMeshFVF re-packs
 * vertices element by element into another layout. GenerateAdjacency welds close positions and
 * matches shared edges. OptimizeInplace sorts faces by attribute, reorders them for the vertex
 * cache with meshoptimizer and compacts vertices, then writes everything back through Reshape
 * before installing a rebuilt table.
 */
#include "platform/gfx/meshes/mesh.h"

#include <meshoptimizer.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <map>
#include <new>
#include <stdexcept>
#include <numeric>
#include <unordered_map>
#include <utility>

namespace {

// Meshes with more vertices than this switch to 32-bit indices; exactly 65535 vertices stay
// 16-bit, using indices 0..65534.
constexpr DWORD kMax16BitVertices = 0xFFFF;

}  // namespace

// Offsets follow the FVF order: position, normal, point size, diffuse, specular, then two-float
// texture sets. XYZ|NORMAL|TEX1 gives position 0, normal 12, tex[0] 24 and stride 32. Any
// rejection returns the layout with valid unset and other fields at their defaults.
FvfLayout FvfLayout::From(DWORD fvf) {
  FvfLayout l;
  const DWORD known = D3DFVF_XYZ | D3DFVF_XYZRHW | D3DFVF_NORMAL | D3DFVF_PSIZE | D3DFVF_DIFFUSE |
                      D3DFVF_SPECULAR | D3DFVF_TEXCOUNT_MASK;
  if ((fvf & ~known) != 0) return l;  // blend weights, other texture sizes: not used here
  const DWORD position = fvf & D3DFVF_POSITION_MASK;
  if (position != D3DFVF_XYZ && position != D3DFVF_XYZRHW) return l;
  l.texCount = static_cast<int>((fvf & D3DFVF_TEXCOUNT_MASK) >> D3DFVF_TEXCOUNT_SHIFT);
  // The count field can hold up to 15; counts above 8 are rejected.
  if (l.texCount > 8) return l;
  uint32_t at = 0;
  l.position = 0;
  at += position == D3DFVF_XYZRHW ? 16 : 12;
  // std::exchange returns the current offset and advances `at` past the element in the same step.
  if (fvf & D3DFVF_NORMAL) l.normal = static_cast<int>(std::exchange(at, at + 12));
  if (fvf & D3DFVF_PSIZE) l.psize = static_cast<int>(std::exchange(at, at + 4));
  if (fvf & D3DFVF_DIFFUSE) l.diffuse = static_cast<int>(std::exchange(at, at + 4));
  if (fvf & D3DFVF_SPECULAR) l.specular = static_cast<int>(std::exchange(at, at + 4));
  for (int t = 0; t < l.texCount; ++t) l.tex[t] = static_cast<int>(std::exchange(at, at + 8));
  l.stride = at;
  l.valid = true;
  return l;
}

namespace platform::gfx {

// Sizing indices_ calls Has32BitIndices, so options_ has to be initialised first; members
// initialise in their declaration order, not in this list's order. The size_t products keep large
// counts from wrapping in 32 bits, and 100 faces at 16 bits take 600 bytes.
Mesh::Mesh(platform::gfx::Device* device, DWORD options, DWORD fvf, const FvfLayout& layout, DWORD faces,
           DWORD vertices)
    : device_(device),
      options_(vertices > kMax16BitVertices ? options | D3DXMESH_32BIT : options),
      fvf_(fvf),
      layout_(layout),
      numFaces_(faces),
      numVertices_(vertices),
      vertices_(size_t{vertices} * layout.stride),
      indices_(size_t{faces} * 3 * (Has32BitIndices() ? 4 : 2)),
      attributes_(faces) {}

HRESULT Mesh::LockVertexBuffer(DWORD flags, void** data) {
  if (!data) return D3DERR_INVALIDCALL;
  // Write locks bump revision_ here and again on unlock, so a revision read while the buffer is
  // open differs from the final one. Read-only locks leave it alone, and no lock ever excludes
  // another.
  if (!(flags & D3DLOCK_READONLY)) {
    ++revision_;
    writeLocked_ = true;
  }
  *data = vertices_.data();
  return S_OK;
}
HRESULT Mesh::UnlockVertexBuffer() { return EndWrite(); }

HRESULT Mesh::LockIndexBuffer(DWORD flags, void** data) {
  if (!data) return D3DERR_INVALIDCALL;
  if (!(flags & D3DLOCK_READONLY)) {
    ++revision_;
    writeLocked_ = true;
  }
  *data = indices_.data();
  return S_OK;
}
HRESULT Mesh::UnlockIndexBuffer() { return EndWrite(); }

HRESULT Mesh::LockAttributeBuffer(DWORD flags, DWORD** data) {
  if (!data) return D3DERR_INVALIDCALL;
  if (!(flags & D3DLOCK_READONLY)) {
    ++revision_;
    writeLocked_ = true;
  }
  *data = attributes_.data();
  return S_OK;
}
HRESULT Mesh::UnlockAttributeBuffer() { return EndWrite(); }

HRESULT Mesh::EndWrite() {
  // One flag serves all three buffers, and exchange clears it, so only the first unlock after any
  // write lock bumps the revision.
  if (std::exchange(writeLocked_, false)) ++revision_;
  return S_OK;
}

HRESULT Mesh::GetAttributeTable(D3DXATTRIBUTERANGE* table, DWORD* size) const {
  if (!size) return D3DERR_INVALIDCALL;
  // A null table lets the caller ask for the count first; a non-null table must then hold *size
  // entries.
  if (table) std::copy(table_.begin(), table_.end(), table);
  *size = static_cast<DWORD>(table_.size());
  return S_OK;
}

HRESULT Mesh::SetAttributeTable(const D3DXATTRIBUTERANGE* table, DWORD size) {
  if (size > 0 && !table) return D3DERR_INVALIDCALL;
  for (DWORD i = 0; i < size; ++i) {
    const D3DXATTRIBUTERANGE& r = table[i];
    // Every range is checked before anything is replaced, so a bad entry leaves the old table
    // intact. The 64-bit sums stop FaceStart 0xFFFFFFFF + FaceCount 2 from wrapping to 1 and
    // passing.
    if (uint64_t{r.FaceStart} + r.FaceCount > numFaces_ || uint64_t{r.VertexStart} + r.VertexCount > numVertices_)
      return D3DERR_INVALIDCALL;
  }
  table_.assign(table, table + size);
  ++revision_;
  return S_OK;
}

DWORD Mesh::Index(size_t i) const {
  if (Has32BitIndices()) {
    uint32_t v;
    // i counts indices, not bytes. memcpy reads from byte storage with no alignment or aliasing
    // assumptions.
    std::memcpy(&v, &indices_[i * 4], 4);
    return v;
  }
  uint16_t v;
  std::memcpy(&v, &indices_[i * 2], 2);
  return v;
}

void Mesh::SetIndex(size_t i, DWORD value) {
  ++revision_;
  if (Has32BitIndices()) {
    std::memcpy(&indices_[i * 4], &value, 4);
  } else {
    // In 16-bit mode values are truncated, so 70000 is stored as 4464.
    const uint16_t v = static_cast<uint16_t>(value);
    std::memcpy(&indices_[i * 2], &v, 2);
  }
}

void Mesh::Reshape(std::vector<uint8_t> vertices, std::vector<DWORD> indices, std::vector<DWORD> attributes) {
  vertices_ = std::move(vertices);
  // The vertex count comes from the byte size; the face count comes from the attribute count, so
  // `indices` must hold three entries per face.
  numVertices_ = static_cast<DWORD>(vertices_.size() / layout_.stride);
  numFaces_ = static_cast<DWORD>(attributes.size());
  attributes_ = std::move(attributes);
  // Only widens: a mesh never goes back to 16 bits here, and the width is settled before indices_
  // is sized.
  if (numVertices_ > kMax16BitVertices) options_ |= D3DXMESH_32BIT;
  indices_.assign(indices.size() * (Has32BitIndices() ? 4 : 2), 0);
  for (size_t i = 0; i < indices.size(); ++i) SetIndex(i, indices[i]);
  table_.clear();
  ++revision_;
}

HRESULT Mesh::CloneMeshFVF(DWORD options, DWORD fvf, platform::gfx::Device* device, Mesh** out) const {
  if (!out) return D3DERR_INVALIDCALL;
  *out = nullptr;
  const FvfLayout to = FvfLayout::From(fvf);
  if (!to.valid) return D3DERR_INVALIDCALL;
  Mesh* clone = nullptr;
  try {
    clone = new Mesh(device, options, fvf, to, numFaces_, numVertices_);
  } catch (const std::bad_alloc&) {
    return E_OUTOFMEMORY;
  }
  const FvfLayout& from = layout_;
  auto copy = [&](int src, int dst, size_t bytes, size_t v) {
    if (src >= 0 && dst >= 0)
      std::memcpy(&clone->vertices_[v * to.stride + dst], &vertices_[v * from.stride + src], bytes);
  };
  // XYZRHW to XYZ copies x, y and z only. XYZ to XYZRHW leaves rhw at 0, since the new vertex
  // bytes start zeroed.
  const size_t positionBytes = std::min(fvf & D3DFVF_XYZRHW ? 16 : 12, fvf_ & D3DFVF_XYZRHW ? 16 : 12);
  for (size_t v = 0; v < numVertices_; ++v) {
    copy(from.position, to.position, positionBytes, v);
    copy(from.normal, to.normal, 12, v);
    copy(from.psize, to.psize, 4, v);
    copy(from.diffuse, to.diffuse, 4, v);
    copy(from.specular, to.specular, 4, v);
    // Elements that exist on only one side are skipped by `copy`, so they stay zero in the clone.
    for (int t = 0; t < std::min(from.texCount, to.texCount); ++t) copy(from.tex[t], to.tex[t], 8, v);
  }
  // Re-encoded index by index, because the clone's width depends on its own options and may differ
  // from this mesh's.
  for (size_t i = 0; i < size_t{numFaces_} * 3; ++i) clone->SetIndex(i, Index(i));
  clone->attributes_ = attributes_;
  clone->table_ = table_;
  *out = clone;
  return S_OK;
}

HRESULT Mesh::GenerateAdjacency(float epsilon, DWORD* adjacency) const {
  if (!adjacency) return D3DERR_INVALIDCALL;
  // Vertices that share a position (within epsilon) get one representative.
  std::vector<DWORD> order(numVertices_);
  std::iota(order.begin(), order.end(), 0);
  auto pos = [&](DWORD v) {
    float p[3];
    std::memcpy(p, &vertices_[size_t{v} * layout_.stride + layout_.position], 12);
    return std::array<float, 3>{p[0], p[1], p[2]};
  };
  std::vector<std::array<float, 3>> positions(numVertices_);
  for (DWORD v = 0; v < numVertices_; ++v) positions[v] = pos(v);
  std::stable_sort(order.begin(), order.end(),
                   [&](DWORD a, DWORD b) { return positions[a][0] < positions[b][0]; });
  std::vector<DWORD> rep(numVertices_);
  for (size_t i = 0; i < order.size(); ++i) {
    const DWORD v = order[i];
    rep[v] = v;
    // Walks backwards from i-1. The first earlier vertex whose y and z also match hands over its
    // representative, so chains share one; the matching is not transitive and depends on the sort
    // order.
    for (size_t j = i; j-- > 0;) {
      const DWORD w = order[j];
      if (positions[v][0] - positions[w][0] > epsilon) break;
      if (std::fabs(positions[v][1] - positions[w][1]) <= epsilon &&
          std::fabs(positions[v][2] - positions[w][2]) <= epsilon) {
        rep[v] = rep[w];
        break;
      }
    }
  }
  // Edges keyed by their two representatives; a face's neighbour across an
  // edge is another face with that edge, preferably running the other way.
  struct EdgeUse {
    DWORD face;
    bool forward;
  };
  std::unordered_map<uint64_t, std::vector<EdgeUse>> edges;
  // Puts the smaller representative in the high 32 bits, so both directions of an edge share one
  // key; `forward` keeps the direction.
  auto key = [](DWORD a, DWORD b) { return (uint64_t{std::min(a, b)} << 32) | std::max(a, b); };
  for (DWORD f = 0; f < numFaces_; ++f)
    for (int k = 0; k < 3; ++k) {
      const DWORD a = rep[Index(f * 3 + k)], b = rep[Index(f * 3 + (k + 1) % 3)];
      // Edges that collapse onto one representative are not recorded.
      if (a != b) edges[key(a, b)].push_back({f, a < b});
    }
  for (DWORD f = 0; f < numFaces_; ++f)
    for (int k = 0; k < 3; ++k) {
      // Entry f*3 + k describes the edge from corner k to corner k+1, so `adjacency` must hold
      // numFaces_*3 entries.
      DWORD& out = adjacency[f * 3 + k];
      out = kNoAdjacentFace;
      const DWORD a = rep[Index(f * 3 + k)], b = rep[Index(f * 3 + (k + 1) % 3)];
      if (a == b) continue;
      // The first other face becomes a fallback, and a face running the edge the other way
      // replaces it and ends the search. With faces 2 (same direction) and 5 (opposite) on an
      // edge, face 5 is chosen.
      for (const EdgeUse& use : edges[key(a, b)]) {
        if (use.face == f) continue;
        if (out == kNoAdjacentFace) out = use.face;
        if (use.forward != (a < b)) {
          out = use.face;
          break;
        }
      }
    }
  return S_OK;
}

// Reorders the faces of each run of equal attributes for the post-transform
// vertex cache. The optimiser copies each triangle's corners in their order,
// so every output triangle is found again among the run's faces.
void Mesh::ReorderForVertexCache(std::vector<DWORD>* faceOrder) const {
  std::vector<DWORD>& order = *faceOrder;
  for (size_t start = 0; start < order.size();) {
    size_t end = start;
    while (end < order.size() && attributes_[order[end]] == attributes_[order[start]]) ++end;
    std::vector<unsigned> in, out((end - start) * 3);
    // A multimap keeps duplicate triangles apart, and erasing each match makes a repeated triangle
    // consume a different face.
    std::multimap<std::array<unsigned, 3>, DWORD> faceOf;
    for (size_t n = start; n < end; ++n) {
      const std::array<unsigned, 3> t{Index(size_t{order[n]} * 3), Index(size_t{order[n]} * 3 + 1),
                                      Index(size_t{order[n]} * 3 + 2)};
      in.insert(in.end(), t.begin(), t.end());
      faceOf.emplace(t, order[n]);
    }
    meshopt_optimizeVertexCache(out.data(), in.data(), in.size(), numVertices_);
    std::vector<DWORD> run;
    for (size_t k = 0; k < out.size(); k += 3) {
      auto it = faceOf.find({out[k], out[k + 1], out[k + 2]});
      if (it == faceOf.end()) break;  // not expected: the run keeps its order
      run.push_back(it->second);
      faceOf.erase(it);
    }
    // Applied only when every output triangle was matched; otherwise the run keeps its incoming
    // order.
    if (run.size() == end - start) std::copy(run.begin(), run.end(), order.begin() + ptrdiff_t(start));
    start = end;
  }
}

HRESULT Mesh::OptimizeInplace(DWORD flags, const DWORD* adjacencyIn, DWORD* adjacencyOut, DWORD* faceRemap,
                              std::vector<DWORD>* vertexRemap) {
  // Each request implies the weaker ones: cache reordering implies the attribute sort, and the
  // sort implies compaction.
  const bool cache = flags & (D3DXMESHOPT_VERTEXCACHE | D3DXMESHOPT_STRIPREORDER);
  const bool sort = cache || (flags & D3DXMESHOPT_ATTRSORT);
  const bool compact = sort || (flags & D3DXMESHOPT_COMPACT);
  if (adjacencyOut && !adjacencyIn) return D3DERR_INVALIDCALL;
  // Checked before anything changes, so invalid data returns with the mesh untouched.
  for (size_t i = 0; i < size_t{numFaces_} * 3; ++i)
    if (Index(i) >= numVertices_) return D3DXERR_INVALIDDATA;

  std::vector<DWORD> faceOrder(numFaces_);  // new face -> old face
  std::iota(faceOrder.begin(), faceOrder.end(), 0);
  if (sort)
    std::stable_sort(faceOrder.begin(), faceOrder.end(),
                     [&](DWORD a, DWORD b) { return attributes_[a] < attributes_[b]; });
  if (cache) ReorderForVertexCache(&faceOrder);
  std::vector<DWORD> newFaceOf(numFaces_);
  for (DWORD n = 0; n < numFaces_; ++n) newFaceOf[faceOrder[n]] = n;

  std::vector<DWORD> indices(size_t{numFaces_} * 3);
  std::vector<DWORD> attributes(numFaces_);
  for (DWORD n = 0; n < numFaces_; ++n) {
    for (int k = 0; k < 3; ++k) indices[n * 3 + k] = Index(size_t{faceOrder[n]} * 3 + k);
    attributes[n] = attributes_[faceOrder[n]];
  }
  if (adjacencyOut) {
    std::vector<DWORD> adjacency(size_t{numFaces_} * 3);
    for (DWORD n = 0; n < numFaces_; ++n)
      for (int k = 0; k < 3; ++k) {
        // adjacencyIn uses old face numbers; entries of numFaces_ or more become kNoAdjacentFace.
        // Building into a temporary lets adjacencyOut be the same array as adjacencyIn.
        const DWORD old = adjacencyIn[faceOrder[n] * 3 + k];
        adjacency[n * 3 + k] = old < numFaces_ ? newFaceOf[old] : kNoAdjacentFace;
      }
    std::copy(adjacency.begin(), adjacency.end(), adjacencyOut);
  }
  if (faceRemap) std::copy(faceOrder.begin(), faceOrder.end(), faceRemap);

  std::vector<DWORD> vertexOrder(numVertices_);  // new vertex -> old vertex
  std::iota(vertexOrder.begin(), vertexOrder.end(), 0);
  std::vector<uint8_t> vertices = vertices_;
  if (compact) {
    // Vertices are numbered by first use in the new index list, and unreferenced ones are dropped:
    // indices 5, 2, 5, 7 become 0, 1, 0, 2 with vertexOrder 5, 2, 7. kNoAdjacentFace marks a
    // vertex not yet numbered.
    std::vector<DWORD> newIndexOf(numVertices_, kNoAdjacentFace);
    vertexOrder.clear();
    for (DWORD& i : indices) {
      if (newIndexOf[i] == kNoAdjacentFace) {
        newIndexOf[i] = static_cast<DWORD>(vertexOrder.size());
        vertexOrder.push_back(i);
      }
      i = newIndexOf[i];
    }
    vertices.resize(vertexOrder.size() * layout_.stride);
    for (size_t n = 0; n < vertexOrder.size(); ++n)
      std::memcpy(&vertices[n * layout_.stride], &vertices_[size_t{vertexOrder[n]} * layout_.stride],
                  layout_.stride);
  }
  if (vertexRemap) *vertexRemap = vertexOrder;

  std::vector<D3DXATTRIBUTERANGE> table;
  if (sort) {
    for (DWORD f = 0; f < numFaces_; ++f)
      if (table.empty() || table.back().AttribId != attributes[f]) table.push_back({attributes[f], f, 0, 0, 0});
    for (size_t t = 0; t < table.size(); ++t)
      table[t].FaceCount = (t + 1 < table.size() ? table[t + 1].FaceStart : numFaces_) - table[t].FaceStart;
  } else {
    // Without sorting, face ranges carry over unchanged; only the vertex ranges below are
    // recomputed.
    table = table_;
  }
  for (D3DXATTRIBUTERANGE& r : table) {  // vertex ranges from the faces of each subset
    DWORD lo = UINT32_MAX, hi = 0;
    for (size_t i = size_t{r.FaceStart} * 3; i < size_t{r.FaceStart + r.FaceCount} * 3 && i < indices.size(); ++i) {
      lo = std::min(lo, indices[i]);
      hi = std::max(hi, indices[i]);
    }
    // A range covering no faces gets start 0 and count 0; otherwise the range spans the smallest
    // to largest index used.
    r.VertexStart = lo == UINT32_MAX ? 0 : lo;
    r.VertexCount = lo == UINT32_MAX ? 0 : hi - lo + 1;
  }
  Reshape(std::move(vertices), std::move(indices), std::move(attributes));
  // Set after Reshape, which clears table_.
  table_ = std::move(table);
  return S_OK;
}

}  // namespace platform::gfx

HRESULT D3DXCreateMeshFVF(DWORD faces, DWORD vertices, DWORD options, DWORD fvf, platform::gfx::Device* device,
                          ID3DXMesh** out) {
  if (!out) return D3DERR_INVALIDCALL;
  *out = nullptr;
  const FvfLayout layout = FvfLayout::From(fvf);
  if (faces == 0 || vertices == 0 || !layout.valid) return D3DERR_INVALIDCALL;
  try {
    *out = new platform::gfx::Mesh(device, options, fvf, layout, faces, vertices);
  } catch (const std::bad_alloc&) {
    return E_OUTOFMEMORY;
  } catch (const std::length_error&) {
    return E_OUTOFMEMORY;
  }
  return S_OK;
}
