#include "player/runtime/base/effect_handles.h"

namespace player::runtime {

EffectHandles FetchParameterHandles(const platform::gfx::Effect* effect) {
  EffectHandles h;
  if (!effect) return h;
  const auto param = [effect](const char* name) { return effect->GetParameterByName(nullptr, name); };
  h.world = param("g_mWorld");
  h.worldViewProjection = param("g_mWorldViewProjection");
  h.view = param("g_mView");
  h.diffuse = param("g_rgbaOjectDiffuse");
  h.diffuse2 = param("g_rgbaOjectDiffuse2");
  h.specular = param("g_rgbaObjectSpecular");
  h.specularPower = param("g_fObjectSpecularPower");
  h.texture = param("g_tObjectTexture");
  h.textureOffset = param("g_vTextureOffset");
  h.textureScale = param("g_vTextureScale");
  h.effect1 = param("g_fEffect1");
  h.lightByView = param("g_vLightByView");
  h.lightDiffuse = param("g_rgbaLightDiffuse");
  h.lightAmbient = param("g_rgbaLightAmbient");
  h.reflection = param("g_tObjectReflection");
  h.reflectionSize = param("g_fReflectionSize");
  h.reflectivity = param("g_fReflectivity");
  h.samplerFilterMip = param("g_iSamplerFilterMip");
  return h;
}

}  // namespace player::runtime
