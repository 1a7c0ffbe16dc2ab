/*
 * Mesh-wide operations built on Mesh's buffers: normals, bounding boxes, concatenation, a torus
 * generator, cleaning, welding and simplification. Most of them check every index against the
 * vertex count first and build new vertex, index and attribute arrays. They then either write back
 * through locks and SetIndex, or put the arrays into a clone with Reshape and finish with
 * OptimizeInplace, which rebuilds the attribute table and drops unused vertices. Concatenation,
 * cleaning, welding and simplification turn std::bad_alloc into E_OUTOFMEMORY, and every operation
 * with an `out` parameter nulls it before any other check.
 */
#include "platform/gfx/meshes/mesh_ops.h"

#include <meshoptimizer.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <functional>
#include <map>
#include <new>
#include <numeric>
#include <unordered_map>

#include "platform/core/angles.h"

namespace {

using platform::gfx::ComPtr;
using platform::gfx::Mesh;

// memcpy reads the three floats from any byte address, with no alignment demanded of p.
D3DXVECTOR3 ReadVec3(const uint8_t* p) {
  D3DXVECTOR3 v;
  std::memcpy(&v, p, 12);
  return v;
}

void WriteVec3(uint8_t* p, const D3DXVECTOR3& v) { std::memcpy(p, &v, 12); }

// Every index of the mesh as a DWORD, three per face, in face order.
std::vector<DWORD> AllIndices(const Mesh& m) {
  std::vector<DWORD> out(size_t{m.GetNumFaces()} * 3);
  for (size_t i = 0; i < out.size(); ++i) out[i] = m.Index(i);
  return out;
}

// Callers run this before reading vertex data by index, so an out-of-range index fails the call
// instead of reading past the vertex bytes.
bool IndicesInRange(const Mesh& m) {
  for (size_t i = 0; i < size_t{m.GetNumFaces()} * 3; ++i)
    if (m.Index(i) >= m.GetNumVertices()) return false;
  return true;
}

// A copy with the same options, vertex format and device.
HRESULT Clone(const Mesh& m, Mesh** out) { return m.CloneMeshFVF(m.GetOptions(), m.GetFVF(), m.OwnerDevice(), out); }

// Number of subsets a mesh brings to a concatenation.
DWORD SubsetCount(const Mesh& m) {
  // With a table there is one subset per table entry. Without one, the count is the highest
  // attribute id plus one, so attributes {0, 3} count as 4 and no attributes count as 0.
  if (!m.AttributeTable().empty()) return static_cast<DWORD>(m.AttributeTable().size());
  DWORD top = 0;
  for (DWORD a : m.Attributes()) top = std::max(top, a + 1);
  return top;
}

}  // namespace

// Angle-weighted vertex normals. Each face's unit normal is added to its three corners, scaled by
// the angle at that corner, and every sum is then normalized and written into the normal element.
// The adjacency argument is ignored, so only faces that share vertex indices share a normal.
HRESULT D3DXComputeNormals(ID3DXMesh* mesh, const DWORD* /*adjacency*/) {
  if (!mesh) return D3DERR_INVALIDCALL;
  const FvfLayout& l = mesh->Layout();
  // A normal element must exist to write into.
  if (l.normal < 0 || !IndicesInRange(*mesh)) return D3DERR_INVALIDCALL;
  uint8_t* v = nullptr;
  mesh->LockVertexBuffer(0, reinterpret_cast<void**>(&v));
  std::vector<D3DXVECTOR3> sums(mesh->GetNumVertices());
  for (DWORD f = 0; f < mesh->GetNumFaces(); ++f) {
    DWORD idx[3];
    D3DXVECTOR3 p[3];
    for (int k = 0; k < 3; ++k) {
      idx[k] = mesh->Index(size_t{f} * 3 + k);
      p[k] = ReadVec3(v + size_t{idx[k]} * l.stride + l.position);
    }
    // Clockwise faces: the front side is where (p1 - p0) x (p2 - p0) points.
    D3DXVECTOR3 e1 = p[1] - p[0], e2 = p[2] - p[0], n;
    D3DXVec3Cross(&n, &e1, &e2);
    D3DXVec3Normalize(&n, &n);
    for (int k = 0; k < 3; ++k) {
      D3DXVECTOR3 a = p[(k + 1) % 3] - p[k], b = p[(k + 2) % 3] - p[k];
      D3DXVec3Normalize(&a, &a);
      D3DXVec3Normalize(&b, &b);
      // Clamping keeps acos defined when rounding pushes the dot product of two unit vectors just
      // past ±1.
      const float angle = std::acos(std::clamp(D3DXVec3Dot(&a, &b), -1.0f, 1.0f));
      sums[idx[k]] += n * angle;
    }
  }
  for (DWORD i = 0; i < mesh->GetNumVertices(); ++i) {
    D3DXVec3Normalize(&sums[i], &sums[i]);
    WriteVec3(v + size_t{i} * l.stride + l.normal, sums[i]);
  }
  mesh->UnlockVertexBuffer();
  return S_OK;
}

// Corner-wise min and max of `count` positions, each read at the start of a `stride`-byte record.
// Zero points give a box of zeros.
HRESULT D3DXComputeBoundingBox(const D3DXVECTOR3* first, DWORD count, DWORD stride, D3DXVECTOR3* min,
                               D3DXVECTOR3* max) {
  // A stride under 12 bytes would make consecutive positions overlap.
  if (!first || !min || !max || stride < 12) return D3DERR_INVALIDCALL;
  const auto* bytes = reinterpret_cast<const uint8_t*>(first);
  D3DXVECTOR3 lo(0, 0, 0), hi(0, 0, 0);
  for (DWORD i = 0; i < count; ++i) {
    const D3DXVECTOR3 p = ReadVec3(bytes + size_t{i} * stride);
    // The first point seeds both corners, so the zero starting values never enter the result.
    if (i == 0) lo = hi = p;
    D3DXVec3Minimize(&lo, &lo, &p);
    D3DXVec3Maximize(&hi, &hi, &p);
  }
  *min = lo;
  *max = hi;
  return S_OK;
}

// Every input is cloned to the target format with 32-bit indices and its vertices are appended.
// Its indices are shifted by the vertices already gathered and its attribute ids by the subsets
// already gathered. A mesh is then made from the totals and sorted by attribute.
HRESULT D3DXConcatenateMeshes(ID3DXMesh* const* meshes, UINT count, DWORD options, DWORD fvf,
                              platform::gfx::Device* device, ID3DXMesh** out) {
  if (!out) return D3DERR_INVALIDCALL;
  *out = nullptr;
  const FvfLayout layout = FvfLayout::From(fvf);
  if (!meshes || count == 0 || !layout.valid) return D3DERR_INVALIDCALL;
  try {
    std::vector<uint8_t> vertices;
    std::vector<DWORD> indices, attributes;
    DWORD attributeBase = 0;
    for (UINT m = 0; m < count; ++m) {
      if (!meshes[m] || !IndicesInRange(*meshes[m])) return D3DERR_INVALIDCALL;
      ComPtr<Mesh> part;
      HRESULT hr = meshes[m]->CloneMeshFVF(D3DXMESH_32BIT, fvf, device, part.ReleaseAndGetAddressOf());
      if (FAILED(hr)) return hr;
      // The vertex base comes from the bytes gathered so far; after a first mesh of 8 vertices,
      // the second mesh's index 0 becomes 8.
      const DWORD vertexBase = static_cast<DWORD>(vertices.size() / layout.stride);
      vertices.insert(vertices.end(), part->VertexData().begin(), part->VertexData().end());
      for (DWORD i : AllIndices(*part)) indices.push_back(i + vertexBase);
      for (DWORD a : part->Attributes()) attributes.push_back(a + attributeBase);
      // Counted on the original mesh, not the clone: if the first mesh has attributes 0 and 1 and
      // no table, the second mesh's attribute 0 becomes 2.
      attributeBase += SubsetCount(*meshes[m]);
    }
    if (attributes.empty()) return D3DERR_INVALIDCALL;
    ComPtr<Mesh> joined;
    HRESULT hr = D3DXCreateMeshFVF(static_cast<DWORD>(attributes.size()),
                                   static_cast<DWORD>(vertices.size() / layout.stride), options, fvf, device,
                                   joined.ReleaseAndGetAddressOf());
    if (FAILED(hr)) return hr;
    // Reshape swaps the gathered buffers in for the zeroed ones that D3DXCreateMeshFVF made.
    joined->Reshape(std::move(vertices), std::move(indices), std::move(attributes));
    // ATTRSORT builds the joined attribute table and compacts the vertices.
    hr = joined->OptimizeInplace(D3DXMESHOPT_ATTRSORT, nullptr, nullptr, nullptr, nullptr);
    if (FAILED(hr)) return hr;
    *out = joined.Detach();
    return S_OK;
  } catch (const std::bad_alloc&) {
    return E_OUTOFMEMORY;
  }
}

// A torus of `rings` rings around the z axis, each ring a circle of `sides` vertices. Vertices
// carry a position and a normal, each quad gives two faces, and all faces form one subset with
// attribute 0.
HRESULT D3DXCreateTorus(platform::gfx::Device* device, float innerRadius, float outerRadius, UINT sides, UINT rings,
                        ID3DXMesh** out) {
  if (!out) return D3DERR_INVALIDCALL;
  *out = nullptr;
  // The negated comparisons also reject NaN radii. Capping sides × rings at 2^24 keeps the face
  // count 2·sides·rings within a DWORD.
  if (sides < 3 || rings < 3 || !(innerRadius >= 0) || !(outerRadius >= 0) || uint64_t{sides} * rings > (1u << 24))
    return D3DERR_INVALIDCALL;
  ComPtr<Mesh> mesh;
  HRESULT hr = D3DXCreateMeshFVF(2 * sides * rings, sides * rings, 0, D3DFVF_XYZ | D3DFVF_NORMAL, device,
                                 mesh.ReleaseAndGetAddressOf());
  if (FAILED(hr)) return hr;
  uint8_t* v = nullptr;
  mesh->LockVertexBuffer(0, reinterpret_cast<void**>(&v));
  for (UINT r = 0; r < rings; ++r) {
    // theta places the ring's centre on the circle of outerRadius in the xy plane. phi walks
    // around the tube, and the normal points out from that centre, so each position is the centre
    // plus normal × innerRadius.
    const float theta = 2 * platform::kPiF * r / rings;
    const float ct = std::cos(theta), st = std::sin(theta);
    for (UINT s = 0; s < sides; ++s) {
      const float phi = 2 * platform::kPiF * s / sides;
      const D3DXVECTOR3 n(std::cos(phi) * ct, std::cos(phi) * st, std::sin(phi));
      const D3DXVECTOR3 p = D3DXVECTOR3(outerRadius * ct, outerRadius * st, 0) + n * innerRadius;
      // 24 bytes per vertex: a 12-byte position followed by a 12-byte normal, matching XYZ |
      // NORMAL.
      uint8_t* at = v + (size_t{r} * sides + s) * 24;
      WriteVec3(at, p);
      WriteVec3(at + 12, n);
    }
  }
  size_t i = 0;
  for (UINT r = 0; r < rings; ++r)
    for (UINT s = 0; s < sides; ++s) {
      // a and c lie on ring r, and b and d on the next ring. The modulos close the seams, so the
      // last ring links back to ring 0 and the last side to side 0.
      const DWORD a = r * sides + s, b = ((r + 1) % rings) * sides + s;
      const DWORD c = r * sides + (s + 1) % sides, d = ((r + 1) % rings) * sides + (s + 1) % sides;
      // Two triangles per quad, (a, b, c) and (b, d, c), which share the edge b-c.
      for (DWORD idx : {a, b, c, b, d, c}) mesh->SetIndex(i++, idx);
    }
  DWORD faces = 2 * sides * rings;
  // AttribId 0, FaceStart 0, FaceCount of all faces, VertexStart 0 and VertexCount of all
  // vertices.
  const D3DXATTRIBUTERANGE all{0, 0, faces, 0, sides * rings};
  mesh->SetAttributeTable(&all, 1);
  *out = mesh.Detach();
  return S_OK;
}

// Splits vertices and never removes or reorders faces. Only vertices are appended and indices
// redirected, so the input adjacency can be copied through.
HRESULT D3DXCleanMesh(DWORD cleanType, ID3DXMesh* in, const DWORD* adjacencyIn, ID3DXMesh** out,
                      DWORD* adjacencyOut) {
  if (!out) return D3DERR_INVALIDCALL;
  *out = nullptr;
  if (!in || !IndicesInRange(*in)) return D3DERR_INVALIDCALL;
  try {
    const size_t stride = in->GetNumBytesPerVertex();
    std::vector<uint8_t> vertices = in->VertexData();
    std::vector<DWORD> indices = AllIndices(*in);
    const DWORD faces = in->GetNumFaces();
    // Appends a copy of a vertex and returns its number. The source is addressed after the resize,
    // so the pointer reflects any reallocation.
    auto duplicate = [&](DWORD vertex) {
      const size_t at = vertices.size();
      vertices.resize(at + stride);
      std::memcpy(&vertices[at], &vertices[size_t{vertex} * stride], stride);
      return static_cast<DWORD>(at / stride);
    };

    if (cleanType & D3DXCLEAN_BACKFACING) {
      // A face on the same three vertices as an earlier one, wound the other way.
      std::map<std::array<DWORD, 3>, std::vector<DWORD>> byCorners;
      for (DWORD f = 0; f < faces; ++f) {
        // Sorting the corners makes (5, 2, 9) and (9, 2, 5) the same key.
        std::array<DWORD, 3> key{indices[f * 3], indices[f * 3 + 1], indices[f * 3 + 2]};
        std::sort(key.begin(), key.end());
        byCorners[key].push_back(f);
      }
      auto rotation = [&](DWORD f) {  // winding as a rotation of (a, b, c) or not
        const DWORD* t = &indices[f * 3];
        // For three different corners, 2 means the same cyclic order as ascending: (1, 2, 3) gives
        // 1+1+0 = 2, while (1, 3, 2) gives 1+0+0 = 1.
        return (t[0] < t[1]) + (t[1] < t[2]) + (t[2] < t[0]) == 2;
      };
      for (auto& [key, list] : byCorners) {
        // Because the key is sorted, these tests catch any repeated corner, so degenerate faces
        // are skipped.
        if (list.size() < 2 || key[0] == key[1] || key[1] == key[2]) continue;
        // The first face on the triple sets the winding that is kept. Each face wound the other
        // way gets three fresh vertex copies, so it no longer shares vertices with the others.
        const bool first = rotation(list[0]);
        for (size_t j = 1; j < list.size(); ++j)
          if (rotation(list[j]) != first)
            for (int k = 0; k < 3; ++k) indices[list[j] * 3 + k] = duplicate(indices[list[j] * 3 + k]);
      }
    }

    if (cleanType & D3DXCLEAN_BOWTIES) {
      // Faces around a vertex form one fan when they are joined through edges
      // that run from that vertex; every further fan gets its own vertex.
      const DWORD vertexCount = static_cast<DWORD>(vertices.size() / stride);
      std::vector<std::vector<DWORD>> around(vertexCount);
      for (DWORD f = 0; f < faces; ++f)
        for (int k = 0; k < 3; ++k) around[indices[f * 3 + k]].push_back(f);
      // Union-find over faces. Only the entries for the current vertex's faces are reset and used.
      std::vector<DWORD> parent(faces);
      for (DWORD v = 0; v < vertexCount; ++v) {
        const auto& list = around[v];
        if (list.size() < 2) continue;
        for (DWORD f : list) parent[f] = f;
        std::function<DWORD(DWORD)> find = [&](DWORD f) { return parent[f] == f ? f : parent[f] = find(parent[f]); };
        std::unordered_map<DWORD, DWORD> firstFaceAtEdge;  // other end -> face
        for (DWORD f : list)
          for (int k = 0; k < 3; ++k) {
            const DWORD other = indices[f * 3 + k];
            if (other == v) continue;
            // Two faces that both reach the same other vertex share the edge v-other and so join
            // one fan.
            auto [it, fresh] = firstFaceAtEdge.emplace(other, f);
            if (!fresh) parent[find(f)] = find(it->second);
          }
        std::unordered_map<DWORD, DWORD> copyOfFan;
        // The fan of the first listed face keeps v. Each other fan gets one copy of v, used by all
        // of its faces.
        const DWORD mainFan = find(list[0]);
        for (DWORD f : list) {
          const DWORD fan = find(f);
          if (fan == mainFan) continue;
          auto it = copyOfFan.find(fan);
          if (it == copyOfFan.end()) it = copyOfFan.emplace(fan, duplicate(v)).first;
          for (int k = 0; k < 3; ++k)
            if (indices[f * 3 + k] == v) indices[f * 3 + k] = it->second;
        }
      }
    }

    // The clone brings the input's options, format and device, and Reshape then installs the new
    // buffers and attributes.
    ComPtr<Mesh> clean;
    HRESULT hr = Clone(*in, clean.ReleaseAndGetAddressOf());
    if (FAILED(hr)) return hr;
    std::vector<DWORD> attributes = in->Attributes();
    const std::vector<D3DXATTRIBUTERANGE> table = in->AttributeTable();
    clean->Reshape(std::move(vertices), std::move(indices), std::move(attributes));
    // The saved table is set again; its face ranges still hold because faces stayed in place.
    if (!table.empty()) {
      hr = clean->SetAttributeTable(table.data(), static_cast<DWORD>(table.size()));
      if (SUCCEEDED(hr)) hr = clean->OptimizeInplace(0, nullptr, nullptr, nullptr, nullptr);  // vertex ranges
      if (FAILED(hr)) return hr;
    }
    if (adjacencyOut) {
      // The face order is unchanged, so input adjacency is copied as given; otherwise adjacency is
      // computed from the cleaned mesh.
      if (adjacencyIn) std::copy(adjacencyIn, adjacencyIn + size_t{faces} * 3, adjacencyOut);
      else clean->GenerateAdjacency(0.0f, adjacencyOut);
    }
    *out = clean.Detach();
    return S_OK;
  } catch (const std::bad_alloc&) {
    return E_OUTOFMEMORY;
  }
}

// Merges vertices in place. Vertices are first grouped into points, and within each point every
// vertex is mapped to a matching earlier vertex. The indices are then rewritten, and unless
// DONOTREMOVEVERTICES is set, unused vertices are compacted away.
HRESULT D3DXWeldVertices(ID3DXMesh* mesh, DWORD flags, const D3DXWELDEPSILONS* epsilons,
                         const DWORD* adjacencyIn, DWORD* adjacencyOut, DWORD* faceRemap,
                         std::vector<DWORD>* vertexRemap) {
  if (!mesh || !IndicesInRange(*mesh)) return D3DERR_INVALIDCALL;
  // Without epsilons every tolerance is zero, so only equal components match.
  const D3DXWELDEPSILONS eps = epsilons ? *epsilons : D3DXWELDEPSILONS{};
  const FvfLayout& l = mesh->Layout();
  const uint8_t* v = mesh->VertexData().data();
  const DWORD n = mesh->GetNumVertices();
  auto floats = [&](DWORD i, int offset, int k) {
    float f;
    std::memcpy(&f, v + size_t{i} * l.stride + offset + 4 * k, 4);
    return f;
  };
  auto near = [&](DWORD a, DWORD b, int offset, int count, float e) {
    // An element the format lacks always matches.
    if (offset < 0) return true;
    // The negated test makes a NaN difference fail the match.
    for (int k = 0; k < count; ++k)
      if (!(std::fabs(floats(a, offset, k) - floats(b, offset, k)) <= e)) return false;
    return true;
  };
  auto nearColour = [&](DWORD a, DWORD b, int offset, float e) {
    if (offset < 0) return true;
    for (int k = 0; k < 4; ++k)
      if (std::fabs(v[size_t{a} * l.stride + offset + k] - v[size_t{b} * l.stride + offset + k]) / 255.0f > e)
        return false;
    return true;
  };
  auto same = [&](DWORD a, DWORD b) {
    if (!near(a, b, l.position, 3, eps.Position) || !near(a, b, l.normal, 3, eps.Normal) ||
        !near(a, b, l.psize, 1, eps.PSize) || !nearColour(a, b, l.diffuse, eps.Diffuse) ||
        !nearColour(a, b, l.specular, eps.Specular))
      return false;
    // Each texture set is compared as two floats.
    for (int t = 0; t < l.texCount; ++t)
      if (!near(a, b, l.tex[t], 2, eps.Texcoord[t])) return false;
    return true;
  };

  try {
    // Vertices at one point: corners that adjacent faces share across an
    // edge, or without adjacency, vertices at exactly the same position.
    std::vector<DWORD> point(n);
    std::iota(point.begin(), point.end(), 0);
    std::function<DWORD(DWORD)> find = [&](DWORD v) { return point[v] == v ? v : point[v] = find(point[v]); };
    auto join = [&](DWORD a, DWORD b) { point[find(a)] = find(b); };
    const DWORD faces = mesh->GetNumFaces();
    if (adjacencyIn) {
      auto distance = [&](DWORD a, DWORD b) {
        float d = 0;
        for (int k = 0; k < 3; ++k) d += std::fabs(floats(a, l.position, k) - floats(b, l.position, k));
        return d;
      };
      for (DWORD f = 0; f < faces; ++f)
        for (int k = 0; k < 3; ++k) {
          // g is the face across edge k of f. Entries at or past the face count name no neighbour
          // and are skipped.
          const DWORD g = adjacencyIn[f * 3 + k];
          if (g >= faces) continue;
          for (int j = 0; j < 3; ++j) {
            // Only a mutual pair counts: g must list f back on one of its edges j.
            if (adjacencyIn[g * 3 + j] != f) continue;
            const DWORD a = mesh->Index(f * 3 + k), b = mesh->Index(f * 3 + (k + 1) % 3);
            const DWORD c = mesh->Index(g * 3 + j), d = mesh->Index(g * 3 + (j + 1) % 3);
            // The pairing of endpoints with the smaller summed Manhattan distance wins. For the
            // usual opposite-running shared edge that joins a to d and b to c, and an edge listed
            // the same way on both faces is paired the other way.
            if (distance(a, d) + distance(b, c) <= distance(a, c) + distance(b, d)) join(a, d), join(b, c);
            else join(a, c), join(b, d);
            break;
          }
        }
    } else {
      std::vector<DWORD> order(n);
      std::iota(order.begin(), order.end(), 0);
      auto key = [&](DWORD v) {
        return std::array<float, 3>{floats(v, l.position, 0), floats(v, l.position, 1), floats(v, l.position, 2)};
      };
      // Without adjacency, a lexicographic sort of the positions puts identical positions side by
      // side, and equal neighbours are joined.
      std::stable_sort(order.begin(), order.end(), [&](DWORD a, DWORD b) { return key(a) < key(b); });
      for (size_t i = 1; i < n; ++i)
        if (key(order[i]) == key(order[i - 1])) join(order[i], order[i - 1]);
    }
    // Within a point, each vertex joins the first earlier vertex it matches.
    std::unordered_map<DWORD, std::vector<DWORD>> leaders;  // point -> vertices that stay
    std::vector<DWORD> rep(n);
    // Vertices are visited in order, so the kept vertex of a group is always the lowest-numbered
    // one. If 1 matches 0 it maps to 0, and if 2 does not match 0 it becomes a leader itself.
    // WELDALL merges every vertex of a point into its first.
    for (DWORD v = 0; v < n; ++v) {
      std::vector<DWORD>& list = leaders[find(v)];
      rep[v] = v;
      for (DWORD leader : list)
        if ((flags & D3DXWELDEPSILONS_WELDALL) || same(v, leader)) {
          rep[v] = leader;
          break;
        }
      if (rep[v] == v) list.push_back(v);
    }
    for (size_t i = 0; i < size_t{mesh->GetNumFaces()} * 3; ++i) mesh->SetIndex(i, rep[mesh->Index(i)]);
    // Touch bumps the revision, so the device half uploads the rewritten indices.
    mesh->Touch();
    // Faces are neither removed nor reordered, so the face remap is the identity.
    if (faceRemap) std::iota(faceRemap, faceRemap + mesh->GetNumFaces(), 0);
    if (!(flags & D3DXWELDEPSILONS_DONOTREMOVEVERTICES)) {
      // COMPACT drops vertices that no index refers to any more and fills vertexRemap with the old
      // numbers of the survivors.
      HRESULT hr = mesh->OptimizeInplace(D3DXMESHOPT_COMPACT, nullptr, nullptr, nullptr, vertexRemap);
      if (FAILED(hr)) return hr;
    } else if (vertexRemap) {
      vertexRemap->resize(n);
      std::iota(vertexRemap->begin(), vertexRemap->end(), 0);
    }
    if (adjacencyOut) {
      if (adjacencyIn) std::copy(adjacencyIn, adjacencyIn + size_t{mesh->GetNumFaces()} * 3, adjacencyOut);
      else mesh->GenerateAdjacency(0.0f, adjacencyOut);
    }
    return S_OK;
  } catch (const std::bad_alloc&) {
    return E_OUTOFMEMORY;
  }
}

// Simplifies each attribute subset separately with meshoptimizer, aiming every subset at the same
// kept fraction of its faces. The vertex data is reused as it is, and the ATTRSORT at the end
// drops unused vertices.
HRESULT D3DXSimplifyMesh(ID3DXMesh* in, const DWORD* /*adjacency*/, DWORD minValue, DWORD options,
                         ID3DXMesh** out) {
  if (!out) return D3DERR_INVALIDCALL;
  *out = nullptr;
  if (!in || !IndicesInRange(*in) || (options != D3DXMESHSIMP_FACE && options != D3DXMESHSIMP_VERTEX))
    return D3DERR_INVALIDCALL;
  try {
    const DWORD faces = in->GetNumFaces();
    double targetFaces = minValue;
    if (options == D3DXMESHSIMP_VERTEX)
      targetFaces = in->GetNumVertices() ? static_cast<double>(minValue) * faces / in->GetNumVertices() : faces;
    // keep is the fraction of faces to keep, capped at 1; in that example it is 0.2.
    const double keep = std::min(1.0, targetFaces / std::max<DWORD>(faces, 1));

    // The faces of each attribute, in order of first appearance.
    std::vector<DWORD> subsetOrder;
    std::map<DWORD, std::vector<unsigned>> subsets;
    for (DWORD f = 0; f < faces; ++f) {
      auto [it, fresh] = subsets.try_emplace(in->Attributes()[f]);
      if (fresh) subsetOrder.push_back(it->first);
      for (int k = 0; k < 3; ++k) it->second.push_back(in->Index(size_t{f} * 3 + k));
    }
    const FvfLayout& l = in->Layout();
    // This points at the first vertex's position, and meshoptimizer steps by the vertex stride
    // from there.
    const auto* positions = reinterpret_cast<const float*>(in->VertexData().data() + l.position);
    std::vector<DWORD> indices, attributes;
    for (DWORD id : subsetOrder) {
      const std::vector<unsigned>& src = subsets[id];
      // The index target for the subset: a 50-face subset at 0.2 asks for 10 faces, which is 30
      // indices, and never fewer than one face.
      const size_t target = std::max<size_t>(3, static_cast<size_t>(std::lround(src.size() / 3 * keep)) * 3);
      std::vector<unsigned> dst(src.size());
      // meshopt_simplify returns the number of indices it wrote into dst. LockBorder keeps
      // vertices on open borders in place.
      const size_t kept = keep >= 1.0 ? src.size()
                                      : meshopt_simplify(dst.data(), src.data(), src.size(), positions,
                                                         in->GetNumVertices(), l.stride, target, 1.0f,
                                                         meshopt_SimplifyLockBorder, nullptr);
      const std::vector<unsigned>& result = keep >= 1.0 ? src : dst;
      indices.insert(indices.end(), result.begin(), result.begin() + kept);
      attributes.insert(attributes.end(), kept / 3, id);
    }
    if (attributes.empty()) return D3DERR_INVALIDCALL;
    ComPtr<Mesh> simple;
    HRESULT hr = Clone(*in, simple.ReleaseAndGetAddressOf());
    if (FAILED(hr)) return hr;
    // The input's vertex bytes are copied whole. The ATTRSORT below rebuilds the table and,
    // through COMPACT, removes vertices that the remaining faces no longer use.
    simple->Reshape(in->VertexData(), std::move(indices), std::move(attributes));
    hr = simple->OptimizeInplace(D3DXMESHOPT_ATTRSORT, nullptr, nullptr, nullptr, nullptr);
    if (FAILED(hr)) return hr;
    *out = simple.Detach();
    return S_OK;
  } catch (const std::bad_alloc&) {
    return E_OUTOFMEMORY;
  }
}
