/*
 * Keeps the one device record the runtime shares, fills its parameter and technique handles from
 * the effect, and answers whether the effect has a technique, keeping the first missing-technique
 * failure.
 */
#include "player/runtime/drawing/runtime_device.h"

#include <cstring>

#include "player/runtime/base/diagnostic_log.h"

namespace player::runtime {

// Index i names the technique stored at techniques[i]; materials pick techniques by this position,
// so reordering the list changes what they draw with.
const std::array<const char*, kTechniqueCount> kTechniqueNames = {
    "T_CA",   "T_CD",   "T_CS",   "T_TA",   "T_TD",   "T_TS",   "T_CAGL", "T_CDGL",
    "T_CSGL", "T_TAGL", "T_TDGL", "T_TSGL", "T_CAGS", "T_CDGS", "T_CSGS", "T_TAGS",
    "T_TDGS", "T_TSGS", "T_CS_R", "T_TS_R", "T_CSGL_R", "T_TSGL_R", "T_CSGS_R", "T_TSGS_R"};

namespace {

void RecordRuntimeFailure(HRESULT code, const std::string& what) {
  RuntimeDevice& rd = TheRuntimeDevice();
  // Only the first failure is kept; later ones are still logged but leave runtimeFailure as it is.
  if (SUCCEEDED(rd.runtimeFailure)) rd.runtimeFailure = code;
  WriteLog(code, "%s", what);
}

}  // namespace

RuntimeDevice& TheRuntimeDevice() {
  static RuntimeDevice device;
  return device;
}

void FetchEffectHandles(RuntimeDevice& rd) {
  // Reset first, so without an effect no stale handles remain.
  rd.handles = {};
  rd.techniques = {};
  rd.allTechniques = false;
  platform::gfx::Effect* e = rd.effect.Get();
  if (!e) return;
  rd.handles = FetchParameterHandles(e);
  // Every technique is looked up, so the log names each missing one.
  bool all = true;
  for (int i = 0; i < kTechniqueCount; ++i) {
    rd.techniques[size_t(i)] = e->GetTechniqueByName(kTechniqueNames[size_t(i)]);
    if (!rd.techniques[size_t(i)]) {
      all = false;
      RecordRuntimeFailure(E_FAIL, std::string("The effect has no technique ") + kTechniqueNames[size_t(i)]);
    }
  }
  rd.allTechniques = all;
}

bool HasTechnique(const char* name) {
  const RuntimeDevice& rd = TheRuntimeDevice();
  if (!rd.effect || !name) return false;
  if (rd.allTechniques) return true;
  for (int i = 0; i < kTechniqueCount; ++i) {
    if (std::strcmp(kTechniqueNames[size_t(i)], name) == 0) return rd.techniques[size_t(i)] != nullptr;
  }
  return rd.effect->GetTechniqueByName(name) != nullptr;
}

}  // namespace player::runtime
