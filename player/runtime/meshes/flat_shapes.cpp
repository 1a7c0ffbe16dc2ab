/*
 * Builds flat shapes and solids from a fan of triangles around a centre vertex. The outline points
 * are laid out clockwise as seen from the front. The fan then either gets a mirrored back cap here
 * or goes to ExtrudeFan, which adds a back and, for a nonzero depth, side walls. Each path ends in
 * CreateMeshFromArrays, with front and back (and sides) as separate subsets. Texture coordinates
 * are planar from the outline's x and y, with u mirrored on the back.
 */
#include "player/runtime/meshes/flat_shapes.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "platform/core/angles.h"

namespace player::runtime {

namespace {

using platform::kPiF;
using platform::kTwoPiF;

// Front vertices face -z and map x and y in -0.5..0.5 to u and v in 0..1, with v growing downward.
MeshVertex FrontVertex(float x, float y) { return {x, y, 0, 0, 0, -1, x + 0.5f, 0.5f - y}; }

// Pies are fitted after building: each side's picture is laid on again from
// the fitted positions (the back is seen mirrored, so its u runs from +x).
void RelayFlatPicture(ID3DXMesh* mesh) {
  MeshVertex* v = nullptr;
  if (FAILED(mesh->LockVertexBuffer(0, reinterpret_cast<void**>(&v)))) return;
  for (DWORD i = 0; i < mesh->GetNumVertices(); ++i) {
    // Example: a back vertex at x = 0.3 gets u = 0.2.
    v[i].u = v[i].nz > 0 ? 0.5f - v[i].x : v[i].x + 0.5f;
    v[i].v = 0.5f - v[i].y;
  }
  mesh->UnlockVertexBuffer();
}

}  // namespace

HRESULT ExtrudeFan(BuiltMesh* entry, platform::gfx::Device* device, float depth, const MeshVertex* fan, uint32_t fanCount,
                   const uint32_t* fanIndices, uint32_t fanIndexCount) {
  if (!entry || !fan || !fanIndices) return E_POINTER;
  if (fanCount < 3) return E_INVALIDARG;
  const uint32_t m = fanCount - 1;
  const uint32_t triangles = fanIndexCount / 3;
  // A depth of 0 gives two coincident caps and no side walls.
  const bool sides = depth != 0;
  std::vector<MeshVertex> vertices;
  std::vector<uint32_t> indices;
  vertices.reserve(sides ? 6 * fanCount - 4 : 2 * fanCount);
  for (uint32_t i = 0; i < fanCount; ++i) {
    MeshVertex v = fan[i];
    v.z -= depth;
    vertices.push_back(v);
  }
  for (uint32_t i = 0; i < fanCount; ++i) {
    MeshVertex v = fan[i];
    // Mirroring x reverses each triangle's turning. The unchanged fan indices, offset by fanCount,
    // are therefore clockwise as seen from +z on the back cap.
    v.x = -v.x;
    v.nz = -v.nz;
    v.u = 1.0f - v.u;
    v.z += depth;
    vertices.push_back(v);
  }
  indices.assign(fanIndices, fanIndices + triangles * 3);
  for (uint32_t k = 0; k < triangles * 3; ++k) indices.push_back(fanIndices[k] + fanCount);
  if (sides) {
    // Each ring has 2m vertices: every rim point appears twice so that the two edges meeting there
    // each get their own flat normal.
    const uint32_t front = 2 * fanCount, back = front + 2 * m;
    for (float z : {-depth, depth}) {
      for (uint32_t r = 0; r < 2 * m; ++r) {
        // Ring vertices 2j + 1 and 2j + 2 carry the normal of the edge from rim point j + 1 on.
        const uint32_t edge = ((r + 2 * m - 1) % (2 * m)) / 2;
        const MeshVertex& a = fan[1 + edge];
        const MeshVertex& b = fan[1 + (edge + 1) % m];
        MeshVertex v = fan[1 + r / 2];
        v.z += z;
        // The normal lies in the xy plane, perpendicular to the edge from a to b.
        v.nx = a.y - b.y;
        v.ny = b.x - a.x;
        v.nz = 0;
        vertices.push_back(v);
      }
    }
    for (uint32_t j = 0; j < m; ++j) {
      // Each edge becomes a quad of two triangles between the front and back rings; the modulo
      // wraps the last edge around to ring vertex 0.
      const uint32_t p = (2 * j + 1) % (2 * m), q = (2 * j + 2) % (2 * m);
      for (uint32_t i : {front + p, back + p, front + q, front + q, back + p, back + q}) indices.push_back(i);
    }
  }
  // The face counts are front, back and sides; the third is used only when there are sides.
  const uint32_t counts[3] = {triangles, triangles, 2 * triangles};
  return CreateMeshFromArrays(device, vertices.data(), entry, static_cast<uint32_t>(vertices.size()), indices.data(),
                              static_cast<uint32_t>(indices.size()), counts, sides ? 3 : 2, 0, kTextureKeep);
}

HRESULT BuildFlatFan(BuiltMesh** out, platform::gfx::Device* device, uint16_t corners, float r0, float start, float sweep,
                     uint8_t fit, float r1, uint8_t oneSided) {
  return GenerateBuiltMesh(out, device, [&](BuiltMesh* entry) -> HRESULT {
    if (r1 < 0) r1 = r0;
    // A sweep of at least 2 pi closes the fan. It is clamped to exactly 2 pi below so that the
    // last triangle joins rim point n back to rim point 1.
    const bool closed = sweep >= kTwoPiF;
    const uint32_t n = corners;
    if (n < (closed ? 3u : 2u)) return E_INVALIDARG;
    if (closed) sweep = kTwoPiF;
    // Closed fans spread n points over the full turn; open ones put the last point at the sweep's
    // end. Example: n = 5 over pi gives a step of pi / 4 and four triangles.
    const float step = closed ? sweep / float(n) : sweep / float(n - 1);
    const uint32_t triangles = closed ? n : n - 1;
    std::vector<MeshVertex> vertices;
    std::vector<uint32_t> indices;
    vertices.push_back({0, 0, 0, 0, 0, -1, 0.5f, 0.5f});
    for (uint32_t i = 0; i < n; ++i) {
      // Odd-indexed rim points use r1, which gives a star when r1 differs from r0.
      const float r = (i % 2) ? r1 : r0, a = start + float(i) * step;
      vertices.push_back(FrontVertex(r * std::sin(a), r * std::cos(a)));
    }
    for (uint32_t i = 0; i < triangles; ++i)
      for (uint32_t k : {0u, 1 + i, 1 + (i + 1) % n}) indices.push_back(k);
    if (oneSided)
      return ExtrudeFan(entry, device, 0.5f, vertices.data(), n + 1, indices.data(), triangles * 3);

    const uint32_t c = n + 1;
    // The back cap copies the rim with a +z normal and mirrored u.
    vertices.push_back({0, 0, 0, 0, 0, 1, 0.5f, 0.5f});
    for (uint32_t i = 0; i < n; ++i) {
      const MeshVertex& f = vertices[1 + i];
      vertices.push_back({f.x, f.y, 0, 0, 0, 1, 0.5f - f.x, 0.5f - f.y});
    }
    for (uint32_t i = 0; i < triangles; ++i)
      for (uint32_t k : {c, c + 1 + (i + 1) % n, c + 1 + i}) indices.push_back(k);
    // With no face counts, the two equal halves become subset 0 (front) and subset 1 (back).
    HRESULT hr = CreateMeshFromArrays(device, vertices.data(), entry, static_cast<uint32_t>(vertices.size()),
                                      indices.data(), static_cast<uint32_t>(indices.size()), nullptr, 2, 0,
                                      kTextureKeep);
    if (FAILED(hr) || !fit) return hr;
    D3DXVECTOR3 lo, hi;
    if (FAILED(hr = GetMeshBounds(*entry, &lo, &hi))) return hr;
    // Only x and y are fitted; z stays 0.
    const float size = std::max(hi.x - lo.x, hi.y - lo.y);
    if (size == 0) return S_OK;
    hr = TransformMeshVertices(entry, -(lo.x + hi.x) / 2, -(lo.y + hi.y) / 2, 0, 1, 1 / size, 1 / size, 1, 0, 0);
    if (SUCCEEDED(hr)) RelayFlatPicture(entry->mesh.Get());
    return hr;
  });
}

HRESULT BuildRoundedPolygon(BuiltMesh** out, platform::gfx::Device* device, uint16_t corners, float r0, float rounding,
                            uint16_t steps, uint8_t diamondAlignment, uint8_t extruded) {
  return GenerateBuiltMesh(out, device, [&](BuiltMesh* entry) -> HRESULT {
    const uint32_t n = corners, k = steps;
    if (n < 3) return E_INVALIDARG;
    // The walk runs in double precision: a polygon of many sides closes on its start point.
    const double v = std::clamp(double(rounding), 0.0, 1.0);
    const double half = platform::kPi / double(n);
    const double apothem = r0 * std::cos(half);
    const double halfSide = r0 * std::sin(half);
    const double straight = (1 - v) * halfSide;
    // With rounding v, the corner arc has radius v x halfSide / tan(pi / n). Example: a square
    // with r0 = 1 and v = 1 has straight runs of 0 and a radius of about 0.707, the apothem, so
    // the outline is a circle.
    const double radius = (halfSide - straight) / std::tan(half);
    // Each corner turns by 2 pi / n along k + 1 chords inscribed in its arc:
    // half a chord's turn before the first and after the last chord, so the
    // outline meets the next side's tangent point exactly.
    const double chordTurn = 2 * half / double(k + 1);
    const double chord = 2 * radius * std::sin(chordTurn / 2);
    // The walk starts at the middle of the bottom side, heading towards -x.
    double x = 0, y = -apothem, heading = -platform::kPi / 2;
    if (diamondAlignment && n == 4) {
      // For a square, the start is turned by 45 degrees, which gives a diamond.
      x = -apothem * std::sin(platform::kPi / 4);
      y = -apothem * std::cos(platform::kPi / 4);
      heading += platform::kPi / 4;
    }
    auto move = [&](double d) {
      x += d * std::sin(heading);
      y += d * std::cos(heading);
    };
    std::vector<MeshVertex> vertices;
    vertices.reserve((k + 3) * n + 1);
    vertices.push_back({0, 0, 0, 0, 0, -1, 0.5f, 0.5f});
    // Each side pushes k + 3 points: its midpoint, the end of its straight run and k + 1 chord
    // ends. The closing straight run reaches the next side's midpoint, which the next pass pushes.
    for (uint32_t side = 0; side < n; ++side) {
      vertices.push_back(FrontVertex(float(x), float(y)));
      move(straight);
      vertices.push_back(FrontVertex(float(x), float(y)));
      heading += chordTurn / 2;
      for (uint32_t c = 0; c <= k; ++c) {
        if (c > 0) heading += chordTurn;
        move(chord);
        vertices.push_back(FrontVertex(float(x), float(y)));
      }
      heading += chordTurn / 2;
      move(straight);
    }
    // The rim count leaves out the centre vertex.
    const uint32_t rim = static_cast<uint32_t>(vertices.size()) - 1;
    std::vector<uint32_t> indices;
    indices.reserve(rim * 3);
    for (uint32_t i = 0; i < rim; ++i)
      for (uint32_t j : {0u, i + 1, (i + 1) % rim + 1}) indices.push_back(j);
    return ExtrudeFan(entry, device, extruded ? 0.5f : 0.0f, vertices.data(), rim + 1, indices.data(),
                      static_cast<uint32_t>(indices.size()));
  });
}

HRESULT BuildRing(BuiltMesh** out, platform::gfx::Device* device, uint16_t segments, uint8_t halo, float hole) {
  return GenerateBuiltMesh(out, device, [&](BuiltMesh* entry) -> HRESULT {
    const uint32_t n = segments;
    if (n < 3) return E_INVALIDARG;
    // The hole is kept strictly inside 0..1, so the ring never has zero width and always has a
    // hole. Example: a hole of 0.4 gives an inner radius of 0.3, a band 0.2 wide.
    const float v = std::clamp(hole, 0.00001f, 0.99999f);
    const float inner = 0.5f - 0.5f * v, step = kTwoPiF / float(n);
    // A halo repeats the first pair at angle 2 pi so that u can run from 0 to 1 without wrapping
    // back across the seam.
    const uint32_t pairs = halo ? n + 1 : n, perSide = 2 * pairs;
    std::vector<MeshVertex> vertices;
    std::vector<uint32_t> indices;
    vertices.reserve(2 * perSide);
    for (int side = 0; side < 2; ++side) {
      const float sigma = side == 0 ? 1.0f : -1.0f;
      for (uint32_t i = 0; i < pairs; ++i) {
        const float a = float(i) * step, s = std::sin(a), c = std::cos(a);
        // The back side mirrors x and flips the normal, which keeps its winding clockwise as seen
        // from +z.
        MeshVertex outer{sigma * 0.5f * s, 0.5f * c, 0, 0, 0, -sigma, 0.5f + 0.5f * s, 0.5f - 0.5f * c};
        MeshVertex in{sigma * inner * s, inner * c, 0, 0, 0, -sigma, 0.5f + inner * s, 0.5f - inner * c};
        if (halo) {
          // For a halo, u goes round the ring while v runs from 0 on the outer edge to 1 on the
          // inner edge.
          outer.u = in.u = float(i) / float(n);
          outer.v = 0;
          in.v = 1;
        }
        vertices.push_back(outer);
        vertices.push_back(in);
      }
      // Pair i is outer vertex 2i and inner vertex 2i + 1. Each segment is two triangles to the
      // next pair, wrapping to pair 0 when the index reaches perSide.
      const uint32_t b = side * perSide;
      for (uint32_t i = 0; i < n; ++i)
        for (uint32_t j : {b + 2 * i, b + (2 * i + 2) % perSide, b + 2 * i + 1, b + (2 * i + 2) % perSide,
                           b + (2 * i + 3) % perSide, b + 2 * i + 1})
          indices.push_back(j);
    }
    // Front and back are subsets of their own, as the shape's two subset names promise.
    return CreateMeshFromArrays(device, vertices.data(), entry, static_cast<uint32_t>(vertices.size()),
                                indices.data(), static_cast<uint32_t>(indices.size()), nullptr, 2, 0, kTextureKeep);
  });
}

}  // namespace player::runtime
