// Flexible vertex formats: the bit set that names a vertex layout, and the
// option and flag words the mesh functions take.
#pragma once

#include <cstdint>

#include "platform/gfx/device/device_types.h"

inline constexpr DWORD D3DFVF_XYZ = 0x002;
inline constexpr DWORD D3DFVF_XYZRHW = 0x004;
inline constexpr DWORD D3DFVF_POSITION_MASK = 0x400E;
inline constexpr DWORD D3DFVF_NORMAL = 0x010;
inline constexpr DWORD D3DFVF_PSIZE = 0x020;
inline constexpr DWORD D3DFVF_DIFFUSE = 0x040;
inline constexpr DWORD D3DFVF_SPECULAR = 0x080;
inline constexpr DWORD D3DFVF_TEXCOUNT_MASK = 0xF00;
inline constexpr DWORD D3DFVF_TEXCOUNT_SHIFT = 8;
inline constexpr DWORD D3DFVF_TEX0 = 0x000;
inline constexpr DWORD D3DFVF_TEX1 = 0x100;
inline constexpr DWORD D3DFVF_TEX2 = 0x200;
inline constexpr DWORD D3DFVF_TEX3 = 0x300;
inline constexpr DWORD D3DFVF_TEX4 = 0x400;
inline constexpr DWORD D3DFVF_TEX5 = 0x500;
inline constexpr DWORD D3DFVF_TEX6 = 0x600;
inline constexpr DWORD D3DFVF_TEX7 = 0x700;
inline constexpr DWORD D3DFVF_TEX8 = 0x800;

// Byte offsets of each element of a vertex; -1 where the format has none.
// Only the formats the renderer uses are accepted: an XYZ or XYZRHW position,
// then optional normal, point size, diffuse and specular colours and up to
// eight two-float texture coordinates, in that order.
struct FvfLayout {
  bool valid = false;
  uint32_t stride = 0;
  int position = -1;  // 3 floats (4 with XYZRHW)
  int normal = -1;    // 3 floats
  int psize = -1;     // 1 float
  int diffuse = -1;   // D3DCOLOR
  int specular = -1;  // D3DCOLOR
  int texCount = 0;
  int tex[8] = {-1, -1, -1, -1, -1, -1, -1, -1};  // 2 floats each

  static FvfLayout From(DWORD fvf);
};

// One subset of a mesh: faces [FaceStart, FaceStart + FaceCount) all carry
// AttribId and use vertices [VertexStart, VertexStart + VertexCount).
struct D3DXATTRIBUTERANGE {
  DWORD AttribId = 0;
  DWORD FaceStart = 0;
  DWORD FaceCount = 0;
  DWORD VertexStart = 0;
  DWORD VertexCount = 0;
  bool operator==(const D3DXATTRIBUTERANGE&) const = default;
};

// Mesh options. Memory pools do not matter here (all data lives in CPU
// memory and is copied to the GPU when drawn); only 32-bit indices do.
inline constexpr DWORD D3DXMESH_32BIT = 0x001;
inline constexpr DWORD D3DXMESH_SYSTEMMEM = 0x110;
inline constexpr DWORD D3DXMESH_MANAGED = 0x220;
inline constexpr DWORD D3DXMESH_WRITEONLY = 0x440;
inline constexpr DWORD D3DXMESH_DYNAMIC = 0x880;

inline constexpr DWORD D3DXMESHOPT_COMPACT = 0x01000000;
inline constexpr DWORD D3DXMESHOPT_ATTRSORT = 0x02000000;
inline constexpr DWORD D3DXMESHOPT_VERTEXCACHE = 0x04000000;
inline constexpr DWORD D3DXMESHOPT_STRIPREORDER = 0x08000000;
inline constexpr DWORD D3DXMESHOPT_IGNOREVERTS = 0x10000000;
inline constexpr DWORD D3DXMESHOPT_DONOTSPLIT = 0x20000000;

inline constexpr DWORD D3DXMESHSIMP_VERTEX = 0x1;
inline constexpr DWORD D3DXMESHSIMP_FACE = 0x2;

inline constexpr DWORD D3DXCLEAN_BACKFACING = 0x1;
inline constexpr DWORD D3DXCLEAN_BOWTIES = 0x2;
inline constexpr DWORD D3DXCLEAN_SKINNING = D3DXCLEAN_BACKFACING;
inline constexpr DWORD D3DXCLEAN_OPTIMIZATION = D3DXCLEAN_BACKFACING;
inline constexpr DWORD D3DXCLEAN_SIMPLIFICATION = D3DXCLEAN_BACKFACING | D3DXCLEAN_BOWTIES;

inline constexpr DWORD D3DXWELDEPSILONS_WELDALL = 0x1;
inline constexpr DWORD D3DXWELDEPSILONS_WELDPARTIALMATCHES = 0x2;
inline constexpr DWORD D3DXWELDEPSILONS_DONOTREMOVEVERTICES = 0x4;
inline constexpr DWORD D3DXWELDEPSILONS_DONOTSPLIT = 0x8;

// Largest difference per vertex component at which two vertices still weld.
struct D3DXWELDEPSILONS {
  float Position = 0;
  float BlendWeights = 0;
  float Normal = 0;
  float PSize = 0;
  float Specular = 0;  // per colour channel, in units of 1/255
  float Diffuse = 0;
  float Texcoord[8] = {};
  float Tangent = 0;
  float Binormal = 0;
  float TessFactor = 0;
};

// "No neighbour" in adjacency arrays (three entries per face).
inline constexpr DWORD kNoAdjacentFace = 0xFFFFFFFFu;
