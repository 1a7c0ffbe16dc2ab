// The effect: one GLSL source holding several techniques (each compiled with its
// own defines) and named parameters, driven the way the renderer drives a
// compiled effect: handles or names, SetTechnique, Begin/BeginPass/EndPass/End
// and CommitChanges. The source declares its techniques and texture samplers in
// "//!" lines; its uniforms are its parameters (with their initial values).
#pragma once

#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/gfx/device/device.h"

// A parameter or technique: the pointer handed out by Get...ByName, or a name.
using D3DXHANDLE = const char*;

inline constexpr DWORD D3DXFX_NOT_CLONEABLE = 0x800;

namespace platform::gfx {

// Effects created with one pool may share parameters; ours keep their own, so
// the pool is only an object with a lifetime.
class EffectPool : public RefCounted {};

class Effect : public RefCounted {
 public:
  D3DXHANDLE GetParameterByName(D3DXHANDLE parent, const char* name) const;
  // Null, and a logged line, when the effect has no such technique.
  D3DXHANDLE GetTechniqueByName(const char* name) const;
  D3DXHANDLE GetCurrentTechnique() const;
  HRESULT SetTechnique(D3DXHANDLE technique);

  HRESULT Begin(UINT* passes, DWORD flags);
  HRESULT BeginPass(UINT pass);
  // Makes parameter changes made inside a pass take effect for the next draws.
  HRESULT CommitChanges();
  HRESULT EndPass();
  HRESULT End();
  HRESULT OnLostDevice() { return S_OK; }
  HRESULT OnResetDevice() { return S_OK; }

  HRESULT SetMatrix(D3DXHANDLE parameter, const D3DXMATRIX* matrix);
  HRESULT SetVector(D3DXHANDLE parameter, const D3DXVECTOR4* vector);
  HRESULT SetFloat(D3DXHANDLE parameter, float value);
  HRESULT SetInt(D3DXHANDLE parameter, int32_t value);
  // Raw bytes into a numeric parameter (at most its size: 8 bytes fill a float2).
  HRESULT SetValue(D3DXHANDLE parameter, const void* data, UINT bytes);
  // The effect keeps a reference to the texture until another one is set.
  HRESULT SetTexture(D3DXHANDLE parameter, BaseTexture* texture);

  HRESULT GetVector(D3DXHANDLE parameter, D3DXVECTOR4* vector) const;
  HRESULT GetFloat(D3DXHANDLE parameter, float* value) const;
  HRESULT GetInt(D3DXHANDLE parameter, int32_t* value) const;
  HRESULT GetTexture(D3DXHANDLE parameter, BaseTexture** texture) const;

 private:
  friend HRESULT CreateEffect(Device*, std::string_view, DWORD, EffectPool*, Effect**);
  Effect() = default;
  struct Parameter {
    std::string name;
    ParamType type;
    size_t slot;  // index into values_
  };
  struct SamplerState {
    D3DSAMPLERSTATETYPE state;
    DWORD value;
    int parameter = -1;  // index into parameters_ of an int parameter, or -1
  };
  struct TextureBinding {
    size_t slot;
    DWORD stage;
    std::vector<SamplerState> states;
  };
  struct Technique {
    std::string name;
    std::string defines;            // put before the shared source
    ComPtr<ShaderProgram> program;  // made for the technique's first pass
    bool broken = false;            // did not compile: logged once, not tried again
  };
  const Parameter* Find(D3DXHANDLE handle) const;
  const Technique* FindTechnique(D3DXHANDLE handle) const;
  bool Compile(Technique& t);
  Parameter* FindNumeric(D3DXHANDLE handle, ParamType type);
  void ApplySamplerStates();

  ComPtr<Device> device_;
  std::vector<Parameter> parameters_;
  std::vector<ProgramParam> values_;
  std::vector<ComPtr<BaseTexture>> textures_;  // per value slot: the references held
  std::vector<TextureBinding> bindings_;
  std::string source_;
  std::vector<Technique> techniques_;
  Technique* current_ = nullptr;
  bool begun_ = false;
  bool inPass_ = false;
};

// Reads `source` and compiles its first technique on `device`; a source whose
// first technique does not compile is logged and makes the creation fail with
// E_FAIL. Every other technique compiles at its first pass: a scene pays only
// for the techniques it draws with. One that does not compile is logged once,
// and its passes fail (BeginPass gives E_FAIL) and draw nothing.
HRESULT CreateEffect(Device* device, std::string_view source, DWORD flags, EffectPool* pool, Effect** out);

// The same from a binary resource of the calling program (the effect source
// embedded under its id); HRESULT_FROM_WIN32(ERROR_NOT_FOUND) when it has none.
HRESULT CreateEffectFromResource(Device* device, uint32_t resourceId, DWORD flags, EffectPool* pool,
                                 Effect** out);

HRESULT CreateEffectPool(EffectPool** out);

}  // namespace platform::gfx

// The same under the names the renderer uses.
inline HRESULT D3DXCreateEffectPool(platform::gfx::EffectPool** out) { return platform::gfx::CreateEffectPool(out); }
inline HRESULT D3DXCreateEffectFromResourceW(platform::gfx::Device* device, uint32_t resourceId, DWORD flags,
                                             platform::gfx::EffectPool* pool, platform::gfx::Effect** out) {
  return platform::gfx::CreateEffectFromResource(device, resourceId, flags, pool, out);
}

using ID3DXEffect = platform::gfx::Effect;
using ID3DXEffectPool = platform::gfx::EffectPool;
