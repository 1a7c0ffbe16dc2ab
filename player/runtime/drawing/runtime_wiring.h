// Plugs the runtime's neighbours into the instances' service points: built
// meshes from the mesh builder, pictures from the texture cache and picture
// albums, overlay layout, story albums and their texts.
#pragma once

#include "player/runtime/meshes/built_mesh.h"
#include "player/runtime/scene/object_instance.h"

namespace player::runtime {

// Fills Services(), the material pictures and the story text maker. The player
// calls it once at start-up; the first device creation does when nobody has.
// Tests that replace a service call it first and then replace theirs.
void WirePlayerRuntime();
bool PlayerRuntimeWired();

// The instance view of a built mesh; one per built mesh, kept until
// ReleaseInstanceMeshes (which runs with every emptying of the built meshes).
const InstanceMesh* InstanceMeshOf(const BuiltMesh& built);
void ReleaseInstanceMeshes();

// The mesh builder behind Services().buildMesh.
HRESULT BuildInstanceMesh(scene_model::CdxDataObject& object, platform::gfx::Device* device, const InstanceMesh** out);

}  // namespace player::runtime
