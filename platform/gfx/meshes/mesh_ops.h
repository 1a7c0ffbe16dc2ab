// Operations on whole meshes: normals, bounds, joining, a generated torus,
// and the clean / weld / simplify chain that lowers a loaded mesh's detail.
#pragma once

#include <vector>

#include "platform/gfx/math/d3dx_math.h"
#include "platform/gfx/meshes/mesh.h"

// Vertex normals from the faces around each vertex index, weighted by the
// corner angle: faces that share a vertex index are smoothed together, faces
// with their own copies of a position stay faceted. `adjacency` is not used.
// A vertex of zero-area faces only gets a zero normal.
HRESULT D3DXComputeNormals(ID3DXMesh* mesh, const DWORD* adjacency);

// Axis-aligned box around `count` positions `stride` bytes apart.
HRESULT D3DXComputeBoundingBox(const D3DXVECTOR3* first, DWORD count, DWORD stride, D3DXVECTOR3* min,
                               D3DXVECTOR3* max);

// One mesh in the vertex format `fvf` holding the faces of every mesh in turn.
// The attribute ids of each mesh are offset by the number of subsets of the
// meshes before it (its attribute-table size, or its largest id + 1 when it
// has no table); the result's faces are sorted by attribute with a table.
HRESULT D3DXConcatenateMeshes(ID3DXMesh* const* meshes, UINT count, DWORD options, DWORD fvf,
                              platform::gfx::Device* device, ID3DXMesh** out);

// A torus about the z axis: `innerRadius` is the radius of the tube,
// `outerRadius` the distance of the tube's centre from the axis. Position and
// normal only; sides x rings vertices, 2 x sides x rings faces.
HRESULT D3DXCreateTorus(platform::gfx::Device* device, float innerRadius, float outerRadius, UINT sides, UINT rings,
                        ID3DXMesh** out);

// Makes a mesh fit for simplification: D3DXCLEAN_BACKFACING gives each face
// that lies back to back with another on the same three vertices its own
// vertices; D3DXCLEAN_BOWTIES gives each separate fan of faces around one
// vertex its own copy of the vertex. Faces keep their order; `adjacencyOut`
// (when given) gets the adjacency of the result.
HRESULT D3DXCleanMesh(DWORD cleanType, ID3DXMesh* in, const DWORD* adjacencyIn, ID3DXMesh** out,
                      DWORD* adjacencyOut);

// Merges vertices that lie at one point and whose every component differs by
// no more than its epsilon from an earlier vertex there (any two at one point
// with D3DXWELDEPSILONS_WELDALL), then drops vertices no face uses (unless
// D3DXWELDEPSILONS_DONOTREMOVEVERTICES). The points come from the adjacency:
// the corners two adjacent faces share across their edge; without adjacency,
// vertices at exactly the same position. Vertices merely near each other are
// never welded. Faces keep their order; `vertexRemap` gets the old number of
// each remaining vertex.
HRESULT D3DXWeldVertices(ID3DXMesh* mesh, DWORD flags, const D3DXWELDEPSILONS* epsilons,
                         const DWORD* adjacencyIn, DWORD* adjacencyOut, DWORD* faceRemap,
                         std::vector<DWORD>* vertexRemap);

// Removes faces towards `minValue` faces (D3DXMESHSIMP_FACE) or vertices
// (D3DXMESHSIMP_VERTEX), each subset on its own with its border kept, so
// subsets stay closed against each other. The count is a target: a subset
// that cannot lose more faces without moving its border keeps them.
HRESULT D3DXSimplifyMesh(ID3DXMesh* in, const DWORD* adjacency, DWORD minValue, DWORD options,
                         ID3DXMesh** out);
