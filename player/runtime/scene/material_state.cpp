#include "player/runtime/scene/material_state.h"

#include <cfloat>
#include <cmath>

#include "platform/core/angles.h"
#include "platform/core/crt_rand.h"
#include "player/runtime/base/frame_clock.h"
#include "player/runtime/base/screen_geometry.h"
#include "player/runtime/base/value_ranges.h"

namespace player::runtime {

using namespace scene_model;

namespace {

constexpr float kLargest = FLT_MAX;
using platform::kTwoPi;

MaterialPictures g_noPictures;
MaterialPictures* g_pictures = &g_noPictures;

uint64_t Word(const EffectFlagWords& w) { return uint64_t(w[0]) | (uint64_t(w[1]) << 32); }

Rgba FromArgb(uint32_t c) {
  return {float((c >> 16) & 0xFF) / 255.0f, float((c >> 8) & 0xFF) / 255.0f, float(c & 0xFF) / 255.0f,
          float((c >> 24) & 0xFF) / 255.0f};
}

Rgba Halved(const Rgba& c) { return {c[0] * 0.5f, c[1] * 0.5f, c[2] * 0.5f, c[3] * 0.5f}; }

float Unit(int r) { return float(r) / 32767.0f; }

bool Gradient(const CdxMaterialState& s) { return (s.fillType & kFillGradientBit) != 0; }

// The material fields the frame path reads, copied next to the state's other per-frame values.
void CacheFields(CdxMaterialState& s) {
  const MaterialFields& f = s.material.Fields();
  s.fillType = f.fillType;
  s.lighting = f.lighting;
  s.mainEffect = f.mainEffect;
}

float SaturatingSum(float a, float b) { return kLargest - a <= b ? kLargest : a + b; }
float NotNegative(float v) { return v < 0.0f ? kLargest : v; }

void DrawColour1(CdxMaterialState& s) {
  const MaterialFields& f = s.material.Fields();
  const Rgba c1 = FromArgb(f.colour), c2 = FromArgb(f.colour2);
  Rgba out = c1;
  switch (f.fillType) {
    case kFillRandomOneOfTwo:
      out = (platform::CrtRand() % 2 == 0) ? c2 : c1;
      break;
    case kFillRandomBetween: {
      const float t = Unit(platform::CrtRand());
      for (int i = 0; i < 4; ++i) out[i] = c1[i] + (c2[i] - c1[i]) * t;
      break;
    }
    case kFillRandomRgb:
      for (int i = 0; i < 4; ++i) out[i] = c1[i] + (c2[i] - c1[i]) * Unit(platform::CrtRand());
      break;
    default:
      break;
  }
  s.colour1Base = s.colour1Out = out;
  s.colour1Half = Halved(out);
}

void DrawColour2(CdxMaterialState& s) {
  s.colour2Base = s.colour2Out = FromArgb(s.material.Fields().colour2);
  s.colour2Half = Halved(s.colour2Base);
}

void DrawColours(CdxMaterialState& s) {
  DrawColour1(s);
  DrawColour2(s);
}

// Main speed (0 plays at 1.0) and whether anything of the state changes over time.
void DeriveSpeedAndAnimated(CdxMaterialState& s) {
  const MaterialFields& f = s.material.Fields();
  s.mainSpeed = RandomInRange(f.mainRange);
  if (s.mainSpeed == 0.0f) s.mainSpeed = 1.0f;
  const auto varies = [](const ValueRange& r) { return r.maximum != 0.0f || r.minimum != r.maximum; };
  if (Word(f.mainEffect) != 0 || (Word(f.introEffect) != 0 && varies(f.introRange)) ||
      (Word(f.outroEffect) != 0 && varies(f.outroSecondRange))) {
    s.animated = 1;
  }
}

void PlacePicture(CdxMaterialState& s, bool drawSpeed) {
  const MaterialFields& f = s.material.Fields();
  // A stored scale of 0 means 1, as the editor stores it.
  const float fu = 1.0f / (f.pictureScaleX != 0.0f ? f.pictureScaleX : 1.0f);
  const float fv = 1.0f / (f.pictureScaleY != 0.0f ? f.pictureScaleY : 1.0f);
  const float a = s.objectAspect, sa = Screen().aspect;
  float p = 0.0f;
  const bool picture = s.texture && g_pictures->PictureAspect(s.texture, &p) && p > 0.0f;
  auto screenOverscan = [&] { return a < sa ? std::array<float, 2>{a * fu / sa, fv} : std::array<float, 2>{fu, fv * sa / a}; };
  switch (f.pictureScaleBy) {
    case 1: s.textureScale = screenOverscan(); break;
    case 2: s.textureScale = sa <= a ? std::array<float, 2>{a * fu / sa, fv} : std::array<float, 2>{fu, fv * sa / a}; break;
    case 3:
      if (!picture) {
        s.textureScale = screenOverscan();
      } else {
        s.textureScale = a < p ? std::array<float, 2>{fu / p * a, fv} : std::array<float, 2>{fu, p * fv / a};
      }
      break;
    case 4:
      if (!picture) {
        s.textureScale = screenOverscan();
      } else {
        s.textureScale = p <= a ? std::array<float, 2>{fu / p * a, fv} : std::array<float, 2>{fu, p * fv / a};
      }
      break;
    default: s.textureScale = {fu, fv}; break;
  }
  const float offsets[2] = {f.pictureOffsetX, f.pictureOffsetY};
  for (int i = 0; i < 2; ++i) {
    const float sc = s.textureScale[i];
    if (f.pictureCentre == 1) {
      s.textureOffsetBase[i] = (1.0f / sc - 1.0f) * 0.5f;
    } else {
      s.textureOffsetBase[i] = (sc < 0.0f ? -1.0f : 0.0f) + (sc != 0.0f ? offsets[i] / sc : offsets[i]);
    }
  }
  s.textureOffsetOut = s.textureOffsetBase;
  if (drawSpeed) DeriveSpeedAndAnimated(s);
  for (int i = 0; i < 2; ++i) {
    const float as = std::fabs(s.textureScale[i]);
    s.scanRange[i] = as == 1.0f ? 1.0f : 1.0f / as - 1.0f;
    s.scanPeriod[i] = 2.0f * s.scanRange[i];
  }
}

void ApplyFade(CdxMaterialState& s, float f) {
  const uint32_t word = uint32_t(s.currentEffect);
  const bool gradient = Gradient(s);
  switch (word & 0xFF00) {
    case 0x100:
    case 0x300: {
      const float g = (word & 0xFF00) == 0x300 ? f * 0.5f + 0.5f : f;
      s.colour1Out[3] = s.colour1Base[3] * g;
      if (gradient) s.colour2Out[3] = s.colour2Base[3] * g;
      s.specularOut[3] = s.specularBase[3] * g;
      break;
    }
    case 0x200: {
      const bool gone = f < 1.0f;
      s.colour1Out[3] = gone ? 0.0f : s.colour1Base[3];
      if (gradient) s.colour2Out[3] = gone ? 0.0f : s.colour2Base[3];
      s.specularOut[3] = gone ? 0.0f : s.specularBase[3];
      break;
    }
    default: break;
  }
  const uint32_t colour = word & 0xFF;
  if (colour == 1 || colour == 2) {
    const float g = colour == 2 ? f * 0.5f + 0.5f : f;
    for (int i = 0; i < 3; ++i) {
      s.colour1Out[i] = s.colour1Base[i] * g;
      if (gradient) s.colour2Out[i] = s.colour2Base[i] * g;
      if (s.lighting == 2) s.specularOut[i] = s.specularBase[i] * g;
    }
  }
}

constexpr float kRainbow[7][3] = {{1, 0, 0}, {1, 0.5f, 0}, {1, 1, 0}, {0, 1, 0}, {0, 0, 1}, {0.75f, 0, 1}, {1, 0, 0.75f}};

// trunc(fmod(s, n)) as a step 0..n-1; a negative speed counts the steps backwards
// instead of indexing before the table.
int Step(double s, int n) {
  if (!std::isfinite(s)) return 0;
  int k = int(std::fmod(s, double(n)));
  if (k < 0) k += n;
  return k;
}

void ColourMode(const Rgba& base, const Rgba& half, Rgba& out, uint32_t mode, float factor, int step3, int step2,
                int step7, float theta) {
  switch (mode) {
    case 1: case 9: case 11: case 12: case 2: case 10:
      for (int i = 0; i < 3; ++i) out[i] = base[i] * factor;
      break;
    case 3:
      out[0] = half[0] * (1.0f + std::cos(theta / 3.0f));
      out[1] = half[1] * (1.0f + std::cos(theta / 2.0f));
      out[2] = half[2] * (1.0f + std::cos(theta));
      break;
    case 6:
      for (int i = 0; i < 3; ++i) out[i] = kRainbow[step7][i];
      break;
    case 4: {
      static constexpr int kOrder[3][3] = {{0, 1, 2}, {2, 0, 1}, {1, 2, 0}};
      for (int i = 0; i < 3; ++i) out[i] = base[kOrder[step3][i]];
      break;
    }
    case 5:
      for (int i = 0; i < 3; ++i) out[i] = step2 ? 1.0f - base[i] : base[i];
      break;
    case 7:
      for (int i = 0; i < 3; ++i) out[i] = step2 ? 0.0f : base[i];
      break;
    case 8:
      for (int i = 0; i < 3; ++i) out[i] = step2 ? half[i] : base[i];
      break;
    default: break;
  }
}

void ApplyMainEffect(CdxMaterialState& s, float t) {
  const EffectFlagWords& effect = s.mainEffect;
  const uint32_t low = effect[0], high = effect[1];
  const bool gradient = Gradient(s);
  const double sd = double(s.mainSpeed) * t;
  const float sp = static_cast<float>(sd);
  // Long runs keep the angle within a few turns; the slide colour repeats every six.
  const float theta = static_cast<float>(kTwoPi * (std::fabs(sd) > 1.0e6 ? std::fmod(sd, 6.0) : sd));
  const float global = GlobalFlickerLevel();
  const uint32_t colour = low & 0xFF;
  const uint32_t transparency = low & 0xFF00;
  const bool flipFlop = colour == 5 || colour == 7 || colour == 8 || transparency == 0x300 || transparency == 0x600;
  const int step2 = flipFlop ? Step(sd, 2) : 0;
  const int step3 = colour == 4 ? Step(sd, 3) : 0;
  const int step7 = colour == 6 ? Step(sd, 7) : 0;

  if (colour != 0) {
    float factor = 1.0f;
    switch (colour) {
      case 1: factor = Unit(platform::CrtRand()); break;
      case 9: factor = float(platform::CrtRand()) / 65534.0f + 0.5f; break;
      case 11: factor = global; break;
      case 12: factor = global * 0.5f + 0.5f; break;
      case 2: factor = std::cos(theta) * 0.5f + 0.5f; break;
      case 10: factor = std::cos(theta) * 0.25f + 0.75f; break;
      default: break;
    }
    ColourMode(s.colour1Base, s.colour1Half, s.colour1Out, colour, factor, step3, step2, step7, theta);
    if (gradient) ColourMode(s.colour2Base, s.colour2Half, s.colour2Out, colour, factor, step3, step2, step7, theta);
  }

  if (transparency != 0) {
    float factor = -1.0f;
    switch (transparency) {
      case 0x100: factor = Unit(platform::CrtRand()); break;
      case 0x400: factor = float(platform::CrtRand()) / 65534.0f + 0.5f; break;
      case 0x700: factor = global; break;
      case 0x800: factor = global * 0.5f + 0.5f; break;
      case 0x200: factor = std::cos(theta) * 0.5f + 0.5f; break;
      case 0x500: factor = std::cos(theta) * 0.25f + 0.75f; break;
      case 0x300: factor = step2 ? 0.0f : 1.0f; break;
      case 0x600: factor = step2 ? 0.5f : 1.0f; break;
      default: break;
    }
    if (factor >= 0.0f) {
      s.colour1Out[3] = s.colour1Base[3] * factor;
      if (gradient) s.colour2Out[3] = s.colour2Base[3] * factor;
    }
  }

  const float u = sp / 60.0f;
  for (int axis = 0; axis < 2; ++axis) {
    const uint32_t mode = (high >> (8 * axis)) & 0xFF;
    if (mode == 1) {
      s.textureOffsetOut[axis] = u;
    } else if (mode == 2) {
      const float R = s.scanRange[axis], P = s.scanPeriod[axis];
      const float w = P != 0.0f && std::isfinite(u) ? R - std::fabs(std::fmod(std::fabs(u), P) - R) : 0.0f;
      const bool same = (s.textureScale[axis] > 0.0f && u >= 0.0f) || (s.textureScale[axis] <= 0.0f && u < 0.0f);
      s.textureOffsetOut[axis] = same ? w : -1.0f - w;
    }
  }
}

void TakeAlbumPicture(CdxMaterialState& s, platform::gfx::Device* device, uint32_t step) {
  if (!s.sharedSource || !s.sharedAlbum) {
    if (PictureEntry* next = g_pictures->NextAlbumPicture(s.album, device)) s.texture = next;
    return;
  }
  SharedAlbumState& shared = *s.sharedAlbum;
  if (shared.sharedAlbumStep == step && shared.sharedAlbumPicture) {
    s.texture = shared.sharedAlbumPicture;
    return;
  }
  if (PictureEntry* next = g_pictures->NextAlbumPicture(s.album, device)) s.texture = next;
  shared.sharedAlbumPicture = s.texture;
  shared.sharedAlbumStep = step;
}

void RebaseColours(CdxMaterialState& s) {
  s.colour1Base = s.colour1Out;
  s.colour1Half = Halved(s.colour1Base);
  s.colour2Base = s.colour2Out;
  s.colour2Half = Halved(s.colour2Base);
}

}  // namespace

void SetMaterialPictures(MaterialPictures* pictures) { g_pictures = pictures ? pictures : &g_noPictures; }

float& GlobalFlickerLevel() {
  static float level = 0.5f;
  return level;
}

void UpdateGlobalFlicker() { GlobalFlickerLevel() = Unit(platform::CrtRand()); }

CdxMaterialState::CdxMaterialState() { ResetMaterialState(*this); }

void ResetMaterialState(CdxMaterialState& s) {
  s.objectAspect = 1.0f;
  s.singleColour = 1;
  s.texture = nullptr;
  s.album = nullptr;
  s.sharedSource = nullptr;
  s.sharedAlbum = nullptr;
  s.animated = 0;
  s.colour1Base = s.colour1Out = s.colour2Base = s.colour2Out = {1.0f, 1.0f, 1.0f, 1.0f};
  s.colour1Half = s.colour2Half = {0.4667f, 0.4667f, 0.4667f, 1.0f};
  s.specularBase = s.specularOut = {1.0f, 1.0f, 1.0f, 1.0f};
  s.cycle = s.cycleNow = s.albumCycle = 0;
  s.albumStepRequested = 0;
  s.startTime = s.cycleLength = 0.0f;
  s.mainSpeed = 1.0f;
  s.phase = 0;
  s.currentEffect = 0;
  MaterialFields& f = s.material.EditFields();
  f.introEffect = {};
  f.introRange = ValueRange::Of(0.0f, 0.0f);
  f.mainEffect = {};
  f.mainRange = ValueRange::Of(1.0f, 1.0f);
  f.outroEffect = {};
  f.outroFirstRange = ValueRange::Of(kLargest, kLargest);
  f.outroSecondRange = ValueRange::Of(0.0f, 0.0f);
  CacheFields(s);
  DeriveSpeedAndAnimated(s);
  s.textureOffsetOut = s.textureOffsetBase = {0.0f, 0.0f};
  s.textureScale = {1.0f, 1.0f};
  s.scanRange = s.scanPeriod = {0.0f, 0.0f};
  s.addressU = s.addressV = 3;
  s.borderColour = 0xFF000000u;
  ChooseMaterialTechnique(s);
}

void InitMaterialState(CdxMaterialState& s, CdxDataMaterial* source, platform::gfx::Device* device, float objectAspect,
                       bool shared, SharedAlbumState* sharedAlbum) {
  if (!source || !device) return;
  s.material = *source;
  CacheFields(s);
  s.objectAspect = objectAspect;
  s.sharedSource = shared ? source : nullptr;
  s.sharedAlbum = shared ? sharedAlbum : nullptr;
  uint16_t kind = 0;
  uint8_t albumId = 0xFF;
  s.material.Picture().GetSource(&kind, &albumId, nullptr);
  if (kind == 1 || kind == 2 || kind == 4) {
    if (PictureEntry* entry = g_pictures->AcquirePicture(s.material.Picture(), device)) s.texture = entry;
  } else if (kind == 16) {
    s.album = g_pictures->FindAlbum(albumId);
    s.animated = 1;
  } else {
    s.texture = nullptr;
  }
  DrawColour1(s);
  DrawColour2(s);
  s.specularBase = s.specularOut = FromArgb(s.material.Fields().specularColour);
  ChooseMaterialTechnique(s);
  PlacePicture(s, true);
  const MaterialFields& f = s.material.Fields();
  s.singleColour = (f.fillType & kFillGradientBit) ? 0 : 1;
  auto address = [](uint8_t tiling) -> uint32_t {
    switch (tiling) {
      case 1: return 1;
      case 2: return 2;
      case 3: return 5;
      default: return 4;
    }
  };
  s.addressU = address(f.tilingX);
  s.addressV = address(f.tilingY);
  const bool borderU = s.addressU != 1 && (s.textureScale[0] > 1.0f || f.pictureOffsetX != 0.0f);
  const bool borderV = s.addressV != 1 && (s.textureScale[1] > 1.0f || f.pictureOffsetY != 0.0f);
  s.borderColour = borderU || borderV ? f.pictureBorderColour : 0;
}

void SetMaterialColourFromMesh(CdxMaterialState& s, const Rgba& diffuse, float specularPower) {
  auto pack = [](float c) -> uint32_t { return c >= 1.0f ? 255u : c <= 0.0f ? 0u : uint32_t(c * 255.0f + 0.5f); };
  MaterialFields& f = s.material.EditFields();
  f.colour = (pack(diffuse[3]) << 24) | (pack(diffuse[0]) << 16) | (pack(diffuse[1]) << 8) | pack(diffuse[2]);
  f.specularPower = specularPower;
  f.fillType = 0;
  s.material.UpdateTransparency();
  CacheFields(s);
  DrawColour1(s);
  ChooseMaterialTechnique(s);
}

void SetMaterialTiming(CdxMaterialState& s, float start, float cycleLength, float objectOutroEnd) {
  s.startTime = start;
  s.objectOutroEnd = objectOutroEnd;
  s.cycleLength = cycleLength;
}

void PlaceMaterialPicture(CdxMaterialState& s) { PlacePicture(s, false); }

void AnimateMaterialState(CdxMaterialState& s, platform::gfx::Device* device) {
  if (!s.animated) return;
  const float now = TheFrameClock().sceneTime;
  if (s.phase == 0) {
    const MaterialFields& f = s.material.Fields();
    const float t1 = NotNegative(RandomInRange(f.introRange));
    const float d = NotNegative(RandomInRange(f.outroFirstRange));
    const float o = NotNegative(RandomInRange(f.outroSecondRange));
    s.introEnd = t1;
    s.mainEnd = SaturatingSum(t1, d);
    s.outroEnd = SaturatingSum(s.mainEnd, o);
    if (s.outroEnd == 0.0f) s.outroEnd = s.objectOutroEnd;
    if (s.album) {
      TakeAlbumPicture(s, device, 0);
      ChooseMaterialTechnique(s);
      PlacePicture(s, true);
    }
    s.colour1Out = s.colour1Base;
    s.colour2Out = s.colour2Base;
    s.textureOffsetOut = s.textureOffsetBase;
  }
  if (s.startTime > now) {
    s.phase = 1;
    return;
  }
  // A state whose object never set a cycle plays one endless cycle.
  const float cycleLength = s.cycleLength > 0.0f ? s.cycleLength : kLargest;
  const float e = now - s.startTime;
  const float x = e < cycleLength ? e : std::fmod(e, cycleLength);
  const float m = x - s.introEnd > 0.0f ? x - s.introEnd : 0.0f;
  const float q = e / cycleLength;
  s.cycleNow = !(q >= 0.0f) ? 0 : !(q < 9.2233715e18f) ? uint32_t(INT64_MAX) : uint32_t(int64_t(q));
  if (s.cycleNow != s.cycle) {
    s.cycle = s.cycleNow;
    DrawColours(s);
    s.textureOffsetOut = s.textureOffsetBase;
  }
  uint32_t phase;
  if (x < s.introEnd) {
    phase = 2;
    if (phase != s.phase) {
      s.currentEffect = Word(s.material.Fields().introEffect);
      s.phaseStart = 0.0f;
      s.phaseLength = s.introEnd;
      DrawColours(s);
    }
  } else if (x < s.mainEnd) {
    phase = 3;
    if (phase != s.phase) {
      s.currentEffect = Word(s.material.Fields().introEffect);
      ApplyFade(s, 1.0f);
      RebaseColours(s);
    }
  } else if (x < s.outroEnd) {
    phase = 4;
    if (phase != s.phase) {
      // The main effect as it stood when the main phase ended, so the outro
      // starts from the colours last shown.
      ApplyMainEffect(s, s.mainEnd - s.introEnd);
      RebaseColours(s);
      s.currentEffect = Word(s.material.Fields().outroEffect);
      s.phaseStart = s.mainEnd;
      s.phaseLength = s.outroEnd - s.mainEnd;
    }
  } else {
    phase = 5;
    if (phase != s.phase) {
      s.currentEffect = Word(s.material.Fields().outroEffect);
      ApplyFade(s, 0.0f);
      if (s.album) s.albumStepRequested = 1;
    }
  }
  s.phase = phase;
  switch (phase) {
    case 2: ApplyFade(s, x / s.phaseLength); break;
    case 3: ApplyMainEffect(s, m); break;
    case 4: ApplyFade(s, 1.0f - (x - s.phaseStart) / s.phaseLength); break;
    default: break;
  }
}

void AdvanceAlbumPicture(CdxMaterialState& s, platform::gfx::Device* device) {
  if (!s.album || !(s.albumStepRequested == 1 || s.albumCycle < s.cycleNow)) return;
  TakeAlbumPicture(s, device, s.cycleNow + 1);
  PlacePicture(s, true);
  s.albumCycle = s.cycleNow;
  if (s.albumStepRequested) {
    s.albumCycle = s.cycleNow + 1;
    s.albumStepRequested = 0;
  }
}

void ChooseMaterialTechnique(CdxMaterialState& s) {
  // "T_" + C/T + A/D/S + fill suffix; reflecting D and S forms use S and "_R".
  static constexpr const char* kNames[2][3][3] = {
      {{"T_CA", "T_CAGL", "T_CAGS"}, {"T_CD", "T_CDGL", "T_CDGS"}, {"T_CS", "T_CSGL", "T_CSGS"}},
      {{"T_TA", "T_TAGL", "T_TAGS"}, {"T_TD", "T_TDGL", "T_TDGS"}, {"T_TS", "T_TSGL", "T_TSGS"}}};
  static constexpr const char* kReflecting[2][3] = {{"T_CS_R", "T_CSGL_R", "T_CSGS_R"},
                                                    {"T_TS_R", "T_TSGL_R", "T_TSGS_R"}};
  const MaterialFields& f = s.material.Fields();
  const int textured = s.texture ? 1 : 0;
  const int light = f.lighting == 1 ? 1 : f.lighting == 2 ? 2 : 0;
  const int fill = f.fillType == 0x80 ? 1 : f.fillType == 0x81 ? 2 : 0;
  s.technique = (f.reflectivity != 0.0f && light != 0) ? kReflecting[textured][fill] : kNames[textured][light][fill];
}

bool IsMaterialTransparent(const CdxMaterialState& s) {
  return s.material.IsTransparent() || (s.texture && g_pictures->HasAlpha(s.texture)) ||
         (s.album && g_pictures->AlbumHasAlpha(s.album));
}

bool IsMaterialTranslucentNow(const CdxMaterialState& s) {
  // Translucent when the alpha shown is below 240 of 255; a gradient's second
  // colour counts too, as it does for the material's own transparency flag.
  if (s.colour1Out[3] * 255.0f < 240.0f) return true;
  return Gradient(s) && s.colour2Out[3] * 255.0f < 240.0f;
}

namespace {

D3DXVECTOR4 Vector(const Rgba& c) { return D3DXVECTOR4(c[0], c[1], c[2], c[3]); }

}  // namespace

void BindMaterialState(CdxMaterialState& s, platform::gfx::Device* device, platform::gfx::Effect* effect, const EffectHandles& h) {
  if (!effect) return;
  const MaterialFields& f = s.material.Fields();
  const D3DXVECTOR4 colour1 = Vector(s.colour1Out), colour2 = Vector(s.colour2Out), specular = Vector(s.specularOut);
  effect->SetTechnique(s.technique);
  effect->SetVector(h.diffuse, &colour1);
  if (s.texture) {
    if (platform::gfx::BaseTexture* texture = g_pictures->TextureOf(s.texture)) effect->SetTexture(h.texture, texture);
  }
  effect->SetValue(h.textureOffset, s.textureOffsetOut.data(), 8);
  effect->SetValue(h.textureScale, s.textureScale.data(), 8);
  if (f.lighting == 2 || f.reflectivity != 0.0f) {
    effect->SetFloat(h.specularPower, f.specularPower);
    effect->SetVector(h.specular, &specular);
  }
  if (Gradient(s)) {
    effect->SetVector(h.diffuse2, &colour2);
    effect->SetFloat(h.effect1, f.fillAngle);
  }
  if (device) {
    device->SetSamplerState(0, D3DSAMP_ADDRESSU, s.addressU);
    device->SetSamplerState(0, D3DSAMP_ADDRESSV, s.addressV);
    device->SetSamplerState(0, D3DSAMP_BORDERCOLOR, s.borderColour);
  }
  if (f.reflectivity != 0.0f) effect->SetFloat(h.reflectivity, f.reflectivity);
}

}  // namespace player::runtime
