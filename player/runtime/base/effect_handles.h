// The shared effect's parameters the runtime sets, looked up once per effect:
// the effect finds a handle by one pointer compare and a name by comparing it
// with every parameter's name, so the frame path sets everything by handle.
#pragma once

#include "platform/gfx/device/effect.h"

namespace player::runtime {

struct EffectHandles {
  D3DXHANDLE world = nullptr, worldViewProjection = nullptr, view = nullptr;
  D3DXHANDLE diffuse = nullptr, diffuse2 = nullptr, specular = nullptr, specularPower = nullptr;
  D3DXHANDLE texture = nullptr, textureOffset = nullptr, textureScale = nullptr, effect1 = nullptr;
  D3DXHANDLE lightByView = nullptr, lightDiffuse = nullptr, lightAmbient = nullptr;
  D3DXHANDLE reflection = nullptr, reflectionSize = nullptr, reflectivity = nullptr, samplerFilterMip = nullptr;
};

// The handles of `effect`; null where there is no effect or it has no such
// parameter (setting a null handle changes nothing).
EffectHandles FetchParameterHandles(const platform::gfx::Effect* effect);

}  // namespace player::runtime
