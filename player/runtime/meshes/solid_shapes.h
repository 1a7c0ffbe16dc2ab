// Solid shapes about the origin with y up: surfaces of revolution turned from
// small profiles (prisms, cylinder, tunnels, pyramids, cone, diamonds, bicone,
// the spheroid family), the cube and the torus. Each fits the cube from -0.5
// to 0.5 on every axis.
#pragma once

#include <cstdint>

#include "platform/gfx/device/device.h"
#include "player/runtime/meshes/built_mesh.h"

namespace player::runtime {

// One point of a profile, which runs from top to bottom: radius from the y
// axis, height, and the normal's radial and vertical components. r = 0 lies
// on the axis.
struct ProfilePoint {
  float r = 0, y = 0, nr = 0, ny = 0;
};

enum SpheroidVariant : uint8_t {
  kSphere = 0,
  kProlateSpheroid = 1,
  kBalloonEnvelope = 2,
  kHotAirBalloonEnvelope = 3,
  kDroplet = 4,
  kHemisphere = 5,
  kEgg = 6,
};

// Turns `profile` about the y axis in `segments` steps. Ends on the axis are
// closed by a pole (or a flat cap when the profile says so, or left pointed);
// flat caps are subsets of their own. `faceted` gives each segment its own
// flat face.
HRESULT RevolveProfile(uint16_t segments, platform::gfx::Device* device, BuiltMesh* entry, const ProfilePoint* profile,
                       uint16_t count, uint8_t normalsFromPosition, uint8_t faceted);

HRESULT BuildPrism(BuiltMesh** out, platform::gfx::Device* device, uint32_t sides);
HRESULT BuildCylinder(BuiltMesh** out, platform::gfx::Device* device, uint32_t segments);
HRESULT BuildTunnel(BuiltMesh** out, platform::gfx::Device* device, uint32_t sides);
HRESULT BuildCone(BuiltMesh** out, platform::gfx::Device* device, uint32_t segments);
HRESULT BuildBicone(BuiltMesh** out, platform::gfx::Device* device, uint32_t segments);
HRESULT BuildSpheroid(BuiltMesh** out, platform::gfx::Device* device, uint32_t segments, SpheroidVariant variant);
HRESULT BuildCube(BuiltMesh** out, platform::gfx::Device* device);
// `v` sets the tube: radius 0.5 v against a ring radius of 1 - 0.5 v, halved.
HRESULT BuildTorus(BuiltMesh** out, platform::gfx::Device* device, uint32_t segments, float v);

}  // namespace player::runtime
