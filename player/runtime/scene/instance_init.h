// The one-time preparation of a new object instance: material states from its
// mesh, the object copied in, first random values in their fixed order, origin
// offset, materials, overlay text and fonts.
#pragma once

#include "player/runtime/scene/object_instance.h"

namespace player::runtime {

// 0x80070006 without a built mesh.
HRESULT CreateMaterialStates(CdxObjectInstance& instance);
// Key 0xFFFF: every state; else the state of one subset. 232 without states or
// material; TYPE_E_OUTOFBOUNDS for a key at or above materialCount.
HRESULT SetSubsetMaterial(CdxObjectInstance& instance, uint16_t key, scene_model::CdxDataMaterial* material, platform::gfx::Device* device);
HRESULT InitObjectInstance(CdxObjectInstance& instance, const scene_model::CdxDataObject& object, platform::gfx::Device* device);

}  // namespace player::runtime
