// The effect: reads the source's declarations, compiles one program per
// technique when the technique is first drawn with, and keeps the parameter
// values the programs read.
#include "platform/gfx/device/effect.h"

#include <algorithm>
#include <charconv>
#include <cstring>
#include <sstream>

#include "platform/core/resources.h"
#include "platform/gfx/backend/device_backend.h"

namespace platform::gfx {

namespace {

// Maps one word of a texture declaration to the number it stands for.
struct NamedValue {
  const char* name;
  DWORD value;
};

// The names accepted to the left of '=' in a sampler setting; MIPMAPLODBIAS and MAXMIPLEVEL have
// no name here, so an effect cannot set them.
constexpr NamedValue kSamplerStates[] = {
    {"ADDRESSU", D3DSAMP_ADDRESSU},   {"ADDRESSV", D3DSAMP_ADDRESSV},   {"ADDRESSW", D3DSAMP_ADDRESSW},
    {"BORDERCOLOR", D3DSAMP_BORDERCOLOR}, {"MAGFILTER", D3DSAMP_MAGFILTER}, {"MINFILTER", D3DSAMP_MINFILTER},
    {"MIPFILTER", D3DSAMP_MIPFILTER}, {"MAXANISOTROPY", D3DSAMP_MAXANISOTROPY},
};
// The names accepted to the right of '='; filter and address names share one table, and the number
// stored is the one listed whatever state name it goes with.
constexpr NamedValue kStateValues[] = {
    {"NONE", D3DTEXF_NONE},         {"POINT", D3DTEXF_POINT},     {"LINEAR", D3DTEXF_LINEAR},
    {"ANISOTROPIC", D3DTEXF_ANISOTROPIC}, {"WRAP", D3DTADDRESS_WRAP}, {"MIRROR", D3DTADDRESS_MIRROR},
    {"CLAMP", D3DTADDRESS_CLAMP},   {"BORDER", D3DTADDRESS_BORDER}, {"MIRRORONCE", D3DTADDRESS_MIRRORONCE},
};

// Linear, case-sensitive, exact match; returns the first match or nullptr when the name is absent.
template <size_t N>
const NamedValue* Lookup(const NamedValue (&table)[N], std::string_view name) {
  for (const auto& e : table) {
    if (name == e.name) return &e;
  }
  return nullptr;
}

struct UniformType {
  const char* glsl;
  ParamType type;
};
// The GLSL type words a uniform line is recognised by; a uniform of any other type is skipped and
// gets no value or parameter.
constexpr UniformType kUniformTypes[] = {
    {"float", ParamType::Float},  {"vec2", ParamType::Float2},       {"vec3", ParamType::Float3},
    {"vec4", ParamType::Float4},  {"mat4", ParamType::Matrix},       {"int", ParamType::Int},
    {"sampler2D", ParamType::Texture2D}, {"samplerCube", ParamType::TextureCube},
};

// How many floats of ProgramParam::f a type uses; Int and the textures give 0, so callers use a
// nonzero count to mean float-based.
size_t FloatCount(ParamType t) {
  switch (t) {
    case ParamType::Float: return 1;
    case ParamType::Float2: return 2;
    case ParamType::Float3: return 3;
    case ParamType::Float4: return 4;
    case ParamType::Matrix: return 16;
    default: return 0;
  }
}

// Splits on whitespace by stream extraction, so "uniform float  x;" gives {"uniform", "float",
// "x;"} and an empty line gives no words.
std::vector<std::string> Words(std::string_view line) {
  std::vector<std::string> words;
  std::istringstream in{std::string(line)};
  for (std::string w; in >> w;) words.push_back(w);
  return words;
}

bool IsTexture(ParamType t) { return t == ParamType::Texture2D || t == ParamType::TextureCube; }

}  // namespace

// ---- Lookup ------------------------------------------------------------------------

const Effect::Parameter* Effect::Find(D3DXHANDLE handle) const {
  // Handles handed out are the parameters' own name pointers, so a pointer match is tried first;
  // the second pass compares text, so a plain name string works as a handle too.
  if (!handle) return nullptr;
  for (const auto& p : parameters_) {
    if (p.name.c_str() == handle) return &p;
  }
  for (const auto& p : parameters_) {
    if (p.name == handle) return &p;
  }
  return nullptr;
}

// Same two passes as Find: pointer identity first, then the name's text.
const Effect::Technique* Effect::FindTechnique(D3DXHANDLE handle) const {
  if (!handle) return nullptr;
  for (const auto& t : techniques_) {
    if (t.name.c_str() == handle) return &t;
  }
  for (const auto& t : techniques_) {
    if (t.name == handle) return &t;
  }
  return nullptr;
}

D3DXHANDLE Effect::GetParameterByName(D3DXHANDLE parent, const char* name) const {
  // Only top-level parameters exist, so any parent handle gives nullptr.
  if (parent || !name) return nullptr;  // no structures in our effects
  const Parameter* p = Find(name);
  return p ? p->name.c_str() : nullptr;
}

D3DXHANDLE Effect::GetTechniqueByName(const char* name) const {
  const Technique* t = FindTechnique(name);
  if (!t) {
    Log(std::string("effect: no technique ") + (name ? name : "(null)"));
    return nullptr;
  }
  return t->name.c_str();
}

D3DXHANDLE Effect::GetCurrentTechnique() const { return current_ ? current_->name.c_str() : nullptr; }

HRESULT Effect::SetTechnique(D3DXHANDLE technique) {
  const Technique* t = FindTechnique(technique);
  if (!t) {
    Log(std::string("effect: SetTechnique with an unknown technique ") + (technique ? technique : "(null)"));
    return D3DERR_INVALIDCALL;
  }
  // Turns the const pointer into an index to get a mutable pointer into techniques_; current_
  // points into the vector, so techniques_ must not grow after creation.
  current_ = &techniques_[size_t(t - techniques_.data())];
  return D3D_OK;
}

// Each technique is the shared source under its own defines. A shader
// compiler keeps a good deal of memory for every program it has made, and
// makes each in tens of milliseconds: only what is drawn with is compiled.
bool Effect::Compile(Technique& t) {
  // A technique compiles at most once: a program is kept, and a failure sets broken so the same
  // source is neither retried nor logged again.
  if (t.program) return true;
  if (t.broken) return false;
  const std::string prelude(DeviceBackend::ShaderPrelude());
  const std::string body = t.defines + "#line 1\n" + source_;
  std::string log;
  t.program = Backend(device_.Get())->CreateProgram(t.name, prelude + "#define VERTEX_SHADER 1\n" + body,
                                                    prelude + "#define PIXEL_SHADER 1\n" + body, &log);
  if (!t.program) {
    t.broken = true;
    Log("effect: technique " + t.name + " does not compile: " + log);
    return false;
  }
  return true;
}

// ---- Passes ------------------------------------------------------------------------

HRESULT Effect::Begin(UINT* passes, DWORD /*flags*/) {
  // Needs a technique set by SetTechnique and no Begin already open; every technique has exactly
  // one pass.
  if (!current_ || begun_) return D3DERR_INVALIDCALL;
  if (passes) *passes = 1;
  begun_ = true;
  return D3D_OK;
}

HRESULT Effect::BeginPass(UINT pass) {
  // Only pass 0 exists. Compiling happens here on first use; on failure it returns E_FAIL and
  // inPass_ stays false, so EndPass would then fail too.
  if (!begun_ || inPass_ || pass != 0) return D3DERR_INVALIDCALL;
  if (!Compile(*current_)) return E_FAIL;
  inPass_ = true;
  // Sampler states are applied first, then the program is bound with a pointer to values_, which
  // the device reads until EndPass unbinds it.
  ApplySamplerStates();
  Backend(device_.Get())->SetProgram(current_->program.Get(), &values_);
  return D3D_OK;
}

HRESULT Effect::CommitChanges() {
  if (!inPass_) return D3D_OK;  // outside a pass the values apply at the next BeginPass anyway
  // Reapplies sampler states and rebinds, so values and states changed since BeginPass reach the
  // device for the next draw.
  ApplySamplerStates();
  Backend(device_.Get())->SetProgram(current_->program.Get(), &values_);
  return D3D_OK;
}

HRESULT Effect::EndPass() {
  if (!inPass_) return D3DERR_INVALIDCALL;
  inPass_ = false;
  // The device must not keep pointing at this effect's values once the pass is over.
  Backend(device_.Get())->SetProgram(nullptr, nullptr);
  return D3D_OK;
}

HRESULT Effect::End() {
  if (!begun_) return D3DERR_INVALIDCALL;
  // Closing an open pass here unbinds the program, so End alone is enough to leave the device
  // without pointers into this effect.
  if (inPass_) EndPass();
  begun_ = false;
  return D3D_OK;
}

void Effect::ApplySamplerStates() {
  for (const auto& b : bindings_) {
    for (const auto& s : b.states) {
      // A state tied to an Int parameter reads that parameter's current value each time. Example:
      // MINFILTER=filterMode with "uniform int filterMode = 2;" sets the stage's MINFILTER to 2
      // until SetInt changes it.
      const DWORD value = s.parameter >= 0 ? DWORD(values_[parameters_[size_t(s.parameter)].slot].i) : s.value;
      device_->SetSamplerState(b.stage, s.state, value);
    }
  }
}

// ---- Values -------------------------------------------------------------------------

Effect::Parameter* Effect::FindNumeric(D3DXHANDLE handle, ParamType type) {
  auto* p = const_cast<Parameter*>(Find(handle));
  // A match is the exact type, or any two float-based types; Int matches only Int, and textures
  // never match.
  if (!p || IsTexture(p->type) || (type != p->type && !(FloatCount(type) && FloatCount(p->type)))) return nullptr;
  return p;
}

HRESULT Effect::SetMatrix(D3DXHANDLE parameter, const D3DXMATRIX* matrix) {
  Parameter* p = FindNumeric(parameter, ParamType::Matrix);
  if (!p || !matrix) return D3DERR_INVALIDCALL;
  auto& f = values_[p->slot].f;
  // Copies as many floats as the parameter holds, so a matrix set on a vec4 writes only its first
  // four floats.
  std::memcpy(f.data(), matrix->Data(), sizeof(float) * FloatCount(p->type));
  return D3D_OK;
}

HRESULT Effect::SetVector(D3DXHANDLE parameter, const D3DXVECTOR4* vector) {
  Parameter* p = FindNumeric(parameter, ParamType::Float4);
  if (!p || !vector) return D3DERR_INVALIDCALL;
  const float v[4] = {vector->x, vector->y, vector->z, vector->w};
  // Copies at most four floats: a vec2 takes x and y, a mat4 takes its first four floats and keeps
  // the other twelve.
  std::memcpy(values_[p->slot].f.data(), v, sizeof(float) * std::min<size_t>(4, FloatCount(p->type)));
  return D3D_OK;
}

HRESULT Effect::SetFloat(D3DXHANDLE parameter, float value) {
  auto* p = const_cast<Parameter*>(Find(parameter));
  if (!p || IsTexture(p->type)) return D3DERR_INVALIDCALL;
  if (p->type == ParamType::Int) {
    // The conversion truncates toward zero, e.g. 2.9 becomes 2 and -2.9 becomes -2.
    values_[p->slot].i = int32_t(value);
  } else {
    values_[p->slot].f[0] = value;
  }
  return D3D_OK;
}

HRESULT Effect::SetInt(D3DXHANDLE parameter, int32_t value) {
  auto* p = const_cast<Parameter*>(Find(parameter));
  if (!p || IsTexture(p->type)) return D3DERR_INVALIDCALL;
  if (p->type == ParamType::Int) {
    values_[p->slot].i = value;
  } else {
    values_[p->slot].f[0] = float(value);
  }
  return D3D_OK;
}

HRESULT Effect::SetValue(D3DXHANDLE parameter, const void* data, UINT bytes) {
  auto* p = const_cast<Parameter*>(Find(parameter));
  if (!p || !data || IsTexture(p->type)) return D3DERR_INVALIDCALL;
  if (p->type == ParamType::Int) {
    // An Int takes exactly the first 4 bytes; more are ignored, fewer fail.
    if (bytes < 4) return D3DERR_INVALIDCALL;
    std::memcpy(&values_[p->slot].i, data, 4);
    return D3D_OK;
  }
  // Copies at most the parameter's floats; fewer bytes leave the rest as they were, e.g. 8 bytes
  // into a vec4 set only x and y.
  std::memcpy(values_[p->slot].f.data(), data, std::min<size_t>(bytes, 4 * FloatCount(p->type)));
  return D3D_OK;
}

HRESULT Effect::SetTexture(D3DXHANDLE parameter, BaseTexture* texture) {
  auto* p = const_cast<Parameter*>(Find(parameter));
  if (!p || !IsTexture(p->type)) return D3DERR_INVALIDCALL;
  if (texture && (texture->GetType() == D3DRTYPE_CUBETEXTURE) != (p->type == ParamType::TextureCube)) {
    // A flat picture in a cube slot (or the reverse) samples nothing useful; keep the slot empty.
    texture = nullptr;
  }
  // textures_ holds the reference that keeps the texture alive; values_ holds the raw pointer the
  // program reads; both use the same slot.
  textures_[p->slot] = ComPtr<BaseTexture>::Share(texture);
  values_[p->slot].texture = texture;
  return D3D_OK;
}

HRESULT Effect::GetVector(D3DXHANDLE parameter, D3DXVECTOR4* vector) const {
  const Parameter* p = Find(parameter);
  if (!p || !vector || !FloatCount(p->type)) return D3DERR_INVALIDCALL;
  const auto& f = values_[p->slot].f;
  *vector = D3DXVECTOR4(f[0], f[1], f[2], f[3]);
  return D3D_OK;
}

HRESULT Effect::GetFloat(D3DXHANDLE parameter, float* value) const {
  const Parameter* p = Find(parameter);
  if (!p || !value || IsTexture(p->type)) return D3DERR_INVALIDCALL;
  *value = p->type == ParamType::Int ? float(values_[p->slot].i) : values_[p->slot].f[0];
  return D3D_OK;
}

HRESULT Effect::GetInt(D3DXHANDLE parameter, int32_t* value) const {
  const Parameter* p = Find(parameter);
  if (!p || !value || IsTexture(p->type)) return D3DERR_INVALIDCALL;
  *value = p->type == ParamType::Int ? values_[p->slot].i : int32_t(values_[p->slot].f[0]);
  return D3D_OK;
}

HRESULT Effect::GetTexture(D3DXHANDLE parameter, BaseTexture** texture) const {
  const Parameter* p = Find(parameter);
  if (!p || !texture || !IsTexture(p->type)) return D3DERR_INVALIDCALL;
  *texture = textures_[p->slot].Get();
  // The caller gets its own reference and must release it; an empty slot gives nullptr with
  // D3D_OK.
  if (*texture) (*texture)->AddRef();
  return D3D_OK;
}

// ---- Creation ----------------------------------------------------------------------

HRESULT CreateEffectPool(EffectPool** out) {
  if (!out) return E_POINTER;
  return HrGuard([&] { *out = new EffectPool(); });
}

HRESULT CreateEffect(Device* device, std::string_view source, DWORD /*flags*/, EffectPool* /*pool*/, Effect** out) {
  if (!out) return E_POINTER;
  *out = nullptr;
  if (!device) return E_POINTER;
  return HrGuard([&]() -> HRESULT {
    // The effect is owned here, so any early return below releases it and leaves *out null.
    auto effect = ComPtr<Effect>::Attach(new Effect());
    Effect& e = *effect;
    e.device_ = ComPtr<Device>::Share(device);
    struct TechniqueSource {
      std::string name;
      std::vector<std::string> defines;
    };
    std::vector<TechniqueSource> techniques;
    struct TextureDecl {
      std::vector<std::string> words;
    };
    std::vector<TextureDecl> textures;

    std::istringstream lines{std::string(source)};
    // Three kinds of lines count: "//! technique NAME DEFINES...", "//! texture NAME SAMPLER STAGE
    // STATE=VALUE..." and "uniform TYPE NAME ..."; all others are ignored.
    for (std::string line; std::getline(lines, line);) {
      const std::vector<std::string> w = Words(line);
      if (w.size() >= 3 && w[0] == "//!" && w[1] == "technique") {
        techniques.push_back({w[2], {w.begin() + 3, w.end()}});
      } else if (w.size() >= 4 && w[0] == "//!" && w[1] == "texture") {
        // Only four words are required here; the stage word is checked once the texture is bound
        // below.
        textures.push_back({w});
      } else if (w.size() >= 3 && w[0] == "uniform") {
        const UniformType* type = nullptr;
        for (const auto& t : kUniformTypes) {
          if (w[1] == t.glsl) type = &t;
        }
        if (!type) continue;
        std::string name = w[2];
        // The name is cut at ';', '=' or '[', e.g. "uniform mat4 bones[32];" gives "bones".
        name = name.substr(0, name.find_first_of(";=["));
        ProgramParam value;
        value.name = name;
        value.type = type->type;
        // Only int and float initialisers are read, from the first '=' to the next ';'; "uniform
        // float x = 0.5;" gives 0.5. A text from_chars cannot parse leaves the value at zero.
        const size_t eq = line.find('=');
        if (eq != std::string::npos) {
          std::string init = line.substr(eq + 1);
          init = init.substr(0, init.find(';'));
          init.erase(0, init.find_first_not_of(' '));
          if (type->type == ParamType::Int) {
            std::from_chars(init.data(), init.data() + init.size(), value.i);
          } else if (type->type == ParamType::Float) {
            std::from_chars(init.data(), init.data() + init.size(), value.f[0]);
          }
        }
        e.values_.push_back(value);
        // A sampler gets a value slot but no parameter under its own name; it is reachable only
        // through a texture declaration's name.
        if (!IsTexture(type->type)) e.parameters_.push_back(Effect::Parameter{name, type->type, e.values_.size() - 1});
      }
    }
    e.textures_.resize(e.values_.size());

    // Texture parameters name the sampler that reads them.
    for (const auto& decl : textures) {
      const auto& w = decl.words;
      // w[3] names the sampler uniform; all uniform lines were read in the loop above, so a
      // texture declaration may come before its uniform.
      auto sampler = std::find_if(e.values_.begin(), e.values_.end(),
                                  [&](const ProgramParam& v) { return v.name == w[3] && IsTexture(v.type); });
      if (sampler == e.values_.end() || w.size() < 5) {
        Log("effect: texture " + w[2] + " names no sampler");
        return E_FAIL;
      }
      Effect::TextureBinding binding;
      binding.slot = size_t(sampler - e.values_.begin());
      binding.stage = DWORD(std::stoul(w[4]));
      if (binding.stage >= kSamplerStageCount) return E_FAIL;
      // The stage is stored in the sampler's value so the back end knows which texture unit to
      // bind.
      sampler->stage = binding.stage;
      e.parameters_.push_back(Effect::Parameter{w[2], sampler->type, binding.slot});
      for (size_t i = 5; i < w.size(); ++i) {
        const size_t eq = w[i].find('=');
        const NamedValue* state = eq == std::string::npos ? nullptr : Lookup(kSamplerStates, w[i].substr(0, eq));
        if (!state) {
          Log("effect: bad sampler state " + w[i]);
          return E_FAIL;
        }
        const std::string value = w[i].substr(eq + 1);
        Effect::SamplerState s{D3DSAMPLERSTATETYPE(state->value), 0, -1};
        // A named value is tried first; otherwise the word must name an Int parameter, whose index
        // into parameters_ (not its slot) is kept for ApplySamplerStates.
        if (const NamedValue* v = Lookup(kStateValues, value)) {
          s.value = v->value;
        } else {
          auto p = std::find_if(e.parameters_.begin(), e.parameters_.end(),
                                [&](const Effect::Parameter& q) { return q.name == value && q.type == ParamType::Int; });
          if (p == e.parameters_.end()) {
            Log("effect: bad sampler state value " + w[i]);
            return E_FAIL;
          }
          s.parameter = int(p - e.parameters_.begin());
        }
        binding.states.push_back(s);
      }
      e.bindings_.push_back(std::move(binding));
    }

    // The source is kept whole; the "//!" lines are GLSL comments and compile away.
    e.source_ = std::string(source);
    for (const auto& t : techniques) {
      std::string defines;
      // Each define word becomes "#define WORD 1".
      for (const auto& d : t.defines) defines += "#define " + d + " 1\n";
      e.techniques_.push_back({t.name, std::move(defines), nullptr, false});
    }
    if (e.techniques_.empty()) {
      Log("effect: the source declares no technique");
      return E_FAIL;
    }
    // The first technique tells whether the source compiles at all.
    if (!e.Compile(e.techniques_.front())) return E_FAIL;
    *out = effect.Detach();
    return S_OK;
  });
}

HRESULT CreateEffectFromResource(Device* device, uint32_t resourceId, DWORD flags, EffectPool* pool, Effect** out) {
  if (!out) return E_POINTER;
  *out = nullptr;
  std::span<const unsigned char> blob;
  const HRESULT hr = platform::LoadBlob(resourceId, blob);
  if (FAILED(hr)) {
    Log("effect: no resource " + std::to_string(resourceId));
    return hr;
  }
  // The resource's bytes are the effect text, passed with their size rather than relying on a
  // terminating zero.
  return CreateEffect(device, std::string_view(reinterpret_cast<const char*>(blob.data()), blob.size()), flags,
                      pool, out);
}

}  // namespace platform::gfx
