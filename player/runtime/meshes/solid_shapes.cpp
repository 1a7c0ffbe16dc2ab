/*
 * Builds the solid primitives, most as profiles turned about the y axis. RevolveProfile is the
 * shared lathe: it classifies each end of a profile as open, tip, pole or flat cap, and emits
 * centre vertices, cap rings and one vertex ring per side row. It then fans and quads these rings
 * into triangles and creates the mesh with one subset per flat cap plus one for the rest, in top,
 * side, bottom order. The fixed-profile shapes reach it through Revolve, and BuildSpheroid
 * computes its profile from a variant formula. The cube is laid out face by face, and the torus
 * comes from D3DXCreateTorus with vertices past the axis pulled onto it.
 */
#include "player/runtime/meshes/solid_shapes.h"

#include <cmath>
#include <cstring>
#include <vector>

#include "platform/core/angles.h"
#include "platform/gfx/meshes/mesh_ops.h"
#include "player/runtime/meshes/mesh_assembly.h"

namespace player::runtime {

namespace {

using platform::kPiF;
// Both components of a unit normal at 45 degrees, used on the slanted sides of the cone and
// bicone.
const float kDiagonal = std::sin(kPiF / 4);

// Top centre and rim, three side points with outward normals, then bottom rim and centre; the
// equal pairs at each end make flat caps, so prism and cylinder get three subsets.
const ProfilePoint kPrismProfile[] = {{0, 0.5f, 0, 1},  {0.5f, 0.5f, 0, 1},   {0.5f, 0.5f, 1, 0},  {0.5f, 0, 1, 0},
                                      {0.5f, -0.5f, 1, 0}, {0.5f, -0.5f, 0, -1}, {0, -0.5f, 0, -1}};
// No point lies on the axis, so both ends stay open and the tube is a single subset.
const ProfilePoint kTunnelProfile[] = {{0.5f, 0.5f, 1, 0}, {0.5f, 0, 1, 0}, {0.5f, -0.5f, 1, 0}};
// Starts at a tip with a slanted normal and ends in a flat bottom cap, giving two subsets.
const ProfilePoint kConeProfile[] = {{0, 0.5f, kDiagonal, kDiagonal},
                                     {0.5f, -0.5f, kDiagonal, kDiagonal},
                                     {0.5f, -0.5f, 0, -1},
                                     {0, -0.5f, 0, -1}};
// Two tips, with the widest point repeated under two normals for a sharp crease; the repeat adds
// zero length to the v coordinate.
const ProfilePoint kBiconeProfile[] = {{0, 0.5f, kDiagonal, kDiagonal},
                                       {0.5f, 0, kDiagonal, kDiagonal},
                                       {0.5f, 0, kDiagonal, -kDiagonal},
                                       {0, -0.5f, kDiagonal, -kDiagonal}};

// Exact comparisons: an end counts as a cap only when the profile holds exactly 0, 1 or -1.
bool SameNormal(const ProfilePoint& p, float nr, float ny) { return p.nr == nr && p.ny == ny; }
// Two points at the same height with the same normal bound a flat disc, whose length is left out
// of the side's v coordinate.
bool FlatPair(const ProfilePoint& a, const ProfilePoint& b) { return a.y == b.y && a.nr == b.nr && a.ny == b.ny; }

// Turns a profile normal about y to the same angle as a vertex at (r sin theta, y, r cos theta),
// then renormalizes it.
D3DXVECTOR3 Turned(float nr, float ny, float theta) {
  D3DXVECTOR3 n(nr * std::sin(theta), ny, nr * std::cos(theta));
  D3DXVec3Normalize(&n, &n);
  return n;
}

// Open ends lie off the axis and stay unclosed; Tip is a full ring of vertices on the axis with
// the profile's normal; Pole is one centre vertex fanned to the next ring; Flat is a centre vertex
// fanned to a separate cap ring.
enum class End { Open, Tip, Pole, Flat };

// Runs the lathe inside GenerateBuiltMesh with the point count taken from the array; the subset
// reorder runs only after a successful build, and only the three-subset prism and cylinder ask for
// it.
template <size_t N>
HRESULT Revolve(BuiltMesh** out, platform::gfx::Device* device, uint32_t segments, const ProfilePoint (&profile)[N],
                bool faceted, bool tripleOrder) {
  return GenerateBuiltMesh(out, device, [&](BuiltMesh* entry) -> HRESULT {
    const HRESULT hr = RevolveProfile(static_cast<uint16_t>(segments), device, entry, profile, N, 0, faceted);
    if (SUCCEEDED(hr) && tripleOrder) UseTripleSubsetOrder(entry);
    return hr;
  });
}

}  // namespace

HRESULT RevolveProfile(uint16_t segments, platform::gfx::Device* device, BuiltMesh* entry, const ProfilePoint* profile,
                       uint16_t count, uint8_t normalsFromPosition, uint8_t faceted) {
  if (!device) return D3DERR_INVALIDCALL;
  if (!entry || !profile) return E_POINTER;
  // Fewer than two points or segments cannot form a face.
  if (count < 2 || segments < 2) return E_INVALIDARG;
  const uint32_t S = segments, N = count;
  const ProfilePoint* p = profile;
  const bool profileNormals = !normalsFromPosition;

  End top = End::Open, bottom = End::Open;
  // With profile normals, an axis point whose normal is not straight up is a tip; otherwise two
  // up-facing points make a flat cap and anything else a pole.
  if (p[0].r == 0) {
    if (profileNormals && !SameNormal(p[0], 0, 1)) top = End::Tip;
    else top = SameNormal(p[0], 0, 1) && SameNormal(p[1], 0, 1) ? End::Flat : End::Pole;
  }
  if (p[N - 1].r == 0) {
    if (profileNormals && !SameNormal(p[N - 1], 0, -1)) bottom = End::Tip;
    else bottom = SameNormal(p[N - 2], 0, -1) && SameNormal(p[N - 1], 0, -1) ? End::Flat : End::Pole;
  }
  // Rows skip the centre vertex and, for flat ends, the cap ring as well, since those are emitted
  // separately.
  const uint32_t firstRow = top == End::Flat ? 2 : top == End::Pole ? 1 : 0;
  const uint32_t lastRow = bottom == End::Flat ? N - 3 : bottom == End::Pole ? N - 2 : N - 1;
  // N - 3 or N - 2 can wrap below zero as unsigned values, e.g. two points with a flat bottom give
  // 0xFFFFFFFF, which the second test rejects.
  if (lastRow < firstRow || lastRow >= N) return E_INVALIDARG;
  const uint32_t rows = lastRow - firstRow + 1;
  // A faceted row holds every angle twice, one vertex for each neighbouring face normal; a smooth
  // row repeats angle 0 at its end so u can reach 1 across the seam.
  const uint32_t perRow = faceted ? 2 * S : S + 1;

  // v follows arc length over the side rows only; the prism's sides add up to 0.5 + 0.5, so its
  // three rows get v = 0, 0.5 and 1.
  const bool flatTop = FlatPair(p[0], p[1]), flatBottom = FlatPair(p[N - 2], p[N - 1]);
  const uint32_t f = flatTop ? 2 : 0;
  const uint32_t l = flatBottom ? N - 3 : N - 1;
  auto segment = [&](uint32_t j) { return std::hypot(p[j].y - p[j - 1].y, p[j].r - p[j - 1].r); };
  float total = 0;
  for (uint32_t j = f + 1; j <= l && j < N; ++j) total += segment(j);
  // A zero-length profile would divide by zero; using 1 keeps every v at 0.
  if (total <= 0) total = 1;

  const float step = 2 * kPiF / float(S);
  // Angles decrease with i, which sets the direction the rings run and so the winding of every
  // triangle built from them.
  auto angle = [&](uint32_t i) { return -float(i) * step; };
  std::vector<MeshVertex> vertices;
  std::vector<uint32_t> indices;
  // nrTheta can differ from theta, so that a faceted vertex takes the normal of the face beside it
  // rather than that of its own angle.
  auto ringVertex = [&](const ProfilePoint& q, float theta, float nrTheta, float u, float v) {
    const float s = std::sin(theta), c = std::cos(theta);
    MeshVertex m{q.r * s, q.y, q.r * c, 0, 0, 0, u, v};
    D3DXVECTOR3 n;
    if (normalsFromPosition) {
      n = D3DXVECTOR3(m.x, m.y, m.z);
      D3DXVec3Normalize(&n, &n);
    } else {
      n = Turned(q.nr, q.ny, nrTheta);
    }
    m.nx = n.x;
    m.ny = n.y;
    m.nz = n.z;
    return m;
  };
  // A cap ring has no seam vertex and maps its circle onto the texture's unit square, e.g. angle 0
  // gives (0.5, 1).
  auto capRing = [&](const ProfilePoint& q) {
    for (uint32_t i = 0; i < S; ++i) {
      const float t = angle(i);
      vertices.push_back(ringVertex(q, t, t, 0.5f - 0.5f * std::sin(t), (std::cos(t) + 1) * 0.5f));
    }
  };

  // Centre of a flat or pole top: v = 0.5 sits in the middle of a cap, while v = 0 at a pole
  // continues the side's v.
  if (top != End::Open && top != End::Tip)
    vertices.push_back({0, p[0].y, 0, 0, 1, 0, 0.5f, top == End::Flat ? 0.5f : 0.0f});
  if (top == End::Flat) capRing(p[1]);
  const uint32_t firstSide = static_cast<uint32_t>(vertices.size());
  float arc = 0;
  for (uint32_t k = firstRow; k <= lastRow; ++k) {
    // Flat-cap segments are skipped, so the first side row under a flat top starts at v = 0.
    if (k > f && k > 0) arc += segment(k);
    // Every vertex of a tip ring lies on the axis, so all of them take u = 0.5.
    const bool tip = (k == 0 && top == End::Tip) || (k == N - 1 && bottom == End::Tip);
    const float v = arc / total;
    if (faceted) {
      for (uint32_t i = 0; i < S; ++i) {
        const float t = angle(i), u = tip ? 0.5f : float(i) / float(S);
        // The first vertex of each pair takes the normal of the face before angle i and the second
        // that of the face after it; vertex 0 takes u = 1 because the last face wraps back to it.
        vertices.push_back(ringVertex(p[k], t, t + step / 2, i == 0 && !tip ? 1.0f : u, v));
        vertices.push_back(ringVertex(p[k], t, t - step / 2, u, v));
      }
    } else {
      for (uint32_t i = 0; i <= S; ++i) {
        // i = S repeats angle 0 with u = 1, closing the seam without sharing texture coordinates.
        const float t = angle(i % S);
        vertices.push_back(ringVertex(p[k], t, t, tip ? 0.5f : float(i) / float(S), v));
      }
    }
  }
  // Index of the last side row's first vertex, which is where a bottom pole's fan starts.
  const uint32_t lastSide = firstSide + (rows - 1) * perRow;
  // The bottom cap ring, if there is one, begins right after the side rows.
  const uint32_t bottomRing = static_cast<uint32_t>(vertices.size());
  if (bottom == End::Flat) capRing(p[N - 2]);
  if (bottom != End::Open && bottom != End::Tip)
    vertices.push_back({0, p[N - 1].y, 0, 0, -1, 0, 0.5f, bottom == End::Flat ? 0.5f : 1.0f});
  const uint32_t lastVertex = static_cast<uint32_t>(vertices.size()) - 1;

  uint32_t topFaces = 0, sideFaces = 0, bottomFaces = 0;
  if (top == End::Flat || top == End::Pole) {
    // A cap ring wraps after S vertices; a pole fans over the first side row's S + 1 vertices,
    // which already repeat the seam, so no index wraps.
    const uint32_t M = top == End::Flat ? S : S + 1;
    for (uint32_t i = 0; i < S; ++i)
      for (uint32_t j : {0u, (i + 1) % M + 1, i + 1}) indices.push_back(j);
    topFaces = S;
  }
  for (uint32_t r = 0; r + 1 < rows; ++r) {
    const uint32_t a = firstSide + r * perRow, b = a + perRow;
    for (uint32_t i = 0; i < S; ++i) {
      if (faceted) {
        // Each faceted quad uses the second vertex at angle i and the first at angle i + 1, whose
        // normals match; the last segment wraps to vertex 0.
        const uint32_t pp = (2 * i + 1) % (2 * S), q = (2 * i + 2) % (2 * S);
        for (uint32_t j : {a + pp, a + q, b + pp, a + q, b + q, b + pp}) indices.push_back(j);
      } else {
        for (uint32_t j : {a + i, a + i + 1, b + i, a + i + 1, b + i + 1, b + i}) indices.push_back(j);
      }
    }
    sideFaces += 2 * S;
  }
  if (bottom == End::Flat || bottom == End::Pole) {
    const uint32_t M = bottom == End::Flat ? S : S + 1;
    // A pole fans straight onto the last side row; a flat end fans onto its own cap ring.
    const uint32_t base = bottom == End::Flat ? bottomRing : lastSide;
    for (uint32_t i = 0; i < S; ++i)
      for (uint32_t j : {base + i, base + (i + 1) % M, lastVertex}) indices.push_back(j);
    bottomFaces = S;
  }

  // A cap is a subset of its own only when it is flat; otherwise it joins the sides.
  std::vector<uint32_t> counts;
  // Counts must follow index order, top faces first, so a flat top is listed before the sides and
  // a flat bottom after them; e.g. the prism gives S, 4 S, S.
  uint32_t sides = sideFaces;
  if (flatTop) counts.push_back(topFaces);
  else sides += topFaces;
  if (!flatBottom) sides += bottomFaces;
  counts.push_back(sides);
  if (flatBottom) counts.push_back(bottomFaces);
  return CreateMeshFromArrays(device, vertices.data(), entry, static_cast<uint32_t>(vertices.size()), indices.data(),
                              static_cast<uint32_t>(indices.size()), counts.data(),
                              static_cast<uint16_t>(counts.size()), 0, kTextureKeep);
}

HRESULT BuildPrism(BuiltMesh** out, platform::gfx::Device* device, uint32_t sides) {
  return Revolve(out, device, sides, kPrismProfile, true, true);
}
HRESULT BuildCylinder(BuiltMesh** out, platform::gfx::Device* device, uint32_t segments) {
  return Revolve(out, device, segments, kPrismProfile, false, true);
}
HRESULT BuildTunnel(BuiltMesh** out, platform::gfx::Device* device, uint32_t sides) {
  return Revolve(out, device, sides, kTunnelProfile, true, false);
}
HRESULT BuildCone(BuiltMesh** out, platform::gfx::Device* device, uint32_t segments) {
  return Revolve(out, device, segments, kConeProfile, false, false);
}
HRESULT BuildBicone(BuiltMesh** out, platform::gfx::Device* device, uint32_t segments) {
  return Revolve(out, device, segments, kBiconeProfile, false, false);
}

HRESULT BuildSpheroid(BuiltMesh** out, platform::gfx::Device* device, uint32_t segments, SpheroidVariant variant) {
  return GenerateBuiltMesh(out, device, [&](BuiltMesh* entry) -> HRESULT {
    const uint32_t S = segments & 0xFFFF;
    // Profile points are half the segments, with at least four: 36 segments give 18 points, and
    // any count whose even part is below 8 gives 4.
    const uint32_t R = (S & ~1u) < 8 ? 4 : S / 2;
    std::vector<ProfilePoint> points(R);
    const bool hemisphere = variant == kHemisphere;
    for (uint32_t j = 0; j < R; ++j) {
      // Angles run from 0 at the top to pi at the bottom; the hemisphere reaches pi/2 at point R -
      // 3, and R >= 4 keeps that divisor above zero.
      const float t = hemisphere ? float(j) * (kPiF / 2) / float(R - 3) : float(j) * kPiF / float(R - 1);
      float r = 0.5f * std::sin(t), y = 0.5f * std::cos(t);
      // Except for the prolate variant, each shape keeps the sphere's height 0.5 cos t and scales
      // its radius by a second sine term.
      switch (variant) {
        case kProlateSpheroid:
          r = 0.25f * std::sin(t);
          y = 0.5f * std::cos(0.125f + float(j) * 2.8915927f / float(R - 1));
          break;
        case kBalloonEnvelope: r = 0.425f * std::sin(t) * std::sin(0.425f * (t + kPiF)); break;
        case kHotAirBalloonEnvelope: r = 0.5f * std::sin(t) * std::sin(0.5f * (t + kPiF)); break;
        case kDroplet: r = 0.42f * std::sin(t) * std::sin(t / 2); break;
        case kEgg: r = 0.425f * std::sin(t) * std::sin(0.425f * (2 * kPiF - t)); break;
        default: break;
      }
      // Normals from the position, also where the lathe only tests them for its caps.
      D3DXVECTOR2 n(r, y);
      D3DXVec2Normalize(&n, &n);
      points[j] = {r, y, n.x, n.y};
    }
    // The hemisphere ends in an equator point with a downward normal and a centre point, which the
    // lathe reads as a flat base; the other variants get an exact bottom point so the r == 0 test
    // holds despite rounding in sin(pi).
    if (hemisphere) {
      points[R - 2] = {0.5f, 0, 0, -1};
      points[R - 1] = {0, 0, 0, -1};
    } else {
      points[R - 1] = {0, -0.5f, 0, -1};
    }
    // Normals come from the positions, except for the hemisphere, whose flat base needs its
    // profile normals.
    return RevolveProfile(static_cast<uint16_t>(S), device, entry, points.data(), static_cast<uint16_t>(R),
                          hemisphere ? 0 : 1, 0);
  });
}

HRESULT BuildCube(BuiltMesh** out, platform::gfx::Device* device) {
  // Per face: normal, then the four corners' signs in vertex order.
  static const float kFaces[6][3 + 12] = {
      {0, 0, -1, -1, 1, -1, 1, 1, -1, 1, -1, -1, -1, -1, -1},  // front
      {0, 0, 1, 1, 1, 1, -1, 1, 1, -1, -1, 1, 1, -1, 1},       // back
      {-1, 0, 0, -1, 1, 1, -1, 1, -1, -1, -1, -1, -1, -1, 1},  // left
      {1, 0, 0, 1, 1, -1, 1, 1, 1, 1, -1, 1, 1, -1, -1},       // right
      {0, -1, 0, -1, -1, -1, 1, -1, -1, 1, -1, 1, -1, -1, 1},  // bottom
      {0, 1, 0, -1, 1, 1, 1, 1, 1, 1, 1, -1, -1, 1, -1},       // top
  };
  static const float kUv[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
  return GenerateBuiltMesh(out, device, [&](BuiltMesh* entry) -> HRESULT {
    // Four vertices per face, so each face keeps its own normal and texture corners; each of the
    // six subsets holds two triangles.
    MeshVertex vertices[24];
    uint32_t indices[36];
    const uint32_t counts[6] = {2, 2, 2, 2, 2, 2};
    for (uint32_t f = 0; f < 6; ++f) {
      const float* row = kFaces[f];
      for (uint32_t c = 0; c < 4; ++c)
        vertices[f * 4 + c] = {0.5f * row[3 + c * 3], 0.5f * row[4 + c * 3], 0.5f * row[5 + c * 3], row[0], row[1],
                               row[2], kUv[c][0], kUv[c][1]};
      const uint32_t a = f * 4;
      // Triangles (a, a+1, a+2) and (a+2, a+3, a), in the corner order of kFaces.
      const uint32_t face[6] = {a, a + 1, a + 2, a + 2, a + 3, a};
      for (uint32_t k = 0; k < 6; ++k) indices[f * 6 + k] = face[k];
    }
    return CreateMeshFromArrays(device, vertices, entry, 24, indices, 36, counts, 6, 0, kTextureKeep);
  });
}

namespace {

// With a tube wider than the ring's radius the tube passes through the axis
// and the part beyond it lies inside the solid, wound against its normals.
// Those vertices are pulled onto the axis: the faces inside collapse to
// nothing and the outer surface closes at the axis.
void CloseSpindle(ID3DXMesh* mesh, float tube, float ring) {
  uint8_t* v = nullptr;
  // If the buffer cannot be locked, the torus is left unchanged.
  if (FAILED(mesh->LockVertexBuffer(0, reinterpret_cast<void**>(&v)))) return;
  const FvfLayout& l = mesh->Layout();
  for (DWORD i = 0; i < mesh->GetNumVertices(); ++i) {
    float p[3], n[3];
    // Position and normal are read at the layout's byte offsets within each vertex's stride.
    std::memcpy(p, v + size_t{i} * l.stride + l.position, sizeof p);
    std::memcpy(n, v + size_t{i} * l.stride + l.normal, sizeof n);
    // The ring's direction at this vertex, and how far along it the vertex lies.
    const float dx = (p[0] - tube * n[0]) / ring, dy = (p[1] - tube * n[1]) / ring;
    // A negative dot product means the vertex lies past the axis; only x and y are zeroed, so z
    // keeps the tube's thickness.
    if (p[0] * dx + p[1] * dy < 0) {
      p[0] = p[1] = 0;
      std::memcpy(v + size_t{i} * l.stride + l.position, p, sizeof p);
    }
  }
  mesh->UnlockVertexBuffer();
}

}  // namespace

HRESULT BuildTorus(BuiltMesh** out, platform::gfx::Device* device, uint32_t segments, float v) {
  return GenerateBuiltMesh(out, device, [&](BuiltMesh* entry) -> HRESULT {
    const UINT S = segments & 0xFFFF;
    // Tube plus ring radius is always 1, e.g. v = 0.4 gives 0.2 and 0.8, so the outer edge lies at
    // 1 before the final halving.
    const float tube = 0.5f * v, ring = 1 - 0.5f * v;
    platform::gfx::ComPtr<ID3DXMesh> torus;
    // D3DXCreateTorus builds it about the z axis, with S sides and S rings.
    HRESULT hr = D3DXCreateTorus(device, tube, ring, S, S, torus.ReleaseAndGetAddressOf());
    if (FAILED(hr)) return hr;
    // The tube crosses the axis when v is above 1, and the ring stays positive while v is below 2;
    // e.g. v = 1.5 gives tube 0.75 and ring 0.25.
    if (tube > ring && ring > 0) CloseSpindle(torus.Get(), tube, ring);
    if (FAILED(hr = FinishMesh(device, torus, entry, 0, kTextureKeep, 0))) return hr;
    D3DXVECTOR3 lo, hi;
    if (FAILED(hr = GetMeshBounds(*entry, &lo, &hi))) return hr;
    // Scales every axis by 0.5, so the outer radius of 1 becomes 0.5.
    return TransformMeshVertices(entry, 0, 0, 0, 1, 0.5f, 0.5f, 0.5f, 0, 0);
  });
}

}  // namespace player::runtime
