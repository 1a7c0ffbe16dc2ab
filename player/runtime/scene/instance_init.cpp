#include "player/runtime/scene/instance_init.h"

#include "platform/core/text.h"
#include "player/runtime/base/diagnostic_log.h"
#include "player/runtime/base/font_cache.h"
#include "player/runtime/base/frame_clock.h"
#include "player/runtime/scene/motion_timeline.h"
#include "player/runtime/base/player_state.h"
#include "player/runtime/base/screen_geometry.h"
#include "player/runtime/base/text_instance.h"
#include "player/runtime/base/value_ranges.h"

namespace player::runtime {

using namespace scene_model;

namespace {

// Opaque white with no specular highlight: the material of a subset that brings none.
constexpr Rgba kDefaultMeshDiffuse{1.0f, 1.0f, 1.0f, 1.0f};

uint32_t RepackColour(uint32_t argb) {
  uint32_t out = 0;
  for (int shift = 24; shift >= 0; shift -= 8) {
    const float c = float((argb >> shift) & 0xFF) / 255.0f;
    const uint32_t v = c >= 1.0f ? 255u : c <= 0.0f ? 0u : uint32_t(c * 255.0f + 0.5f);
    out |= v << shift;
  }
  return out;
}

}  // namespace

HRESULT CreateMaterialStates(CdxObjectInstance& I) {
  if (!I.builtMesh) return MakeHr(0x80070006u);
  const HRESULT hr = HrGuard([&] {
    const uint16_t count = I.builtMesh->subsetCount > 0 ? I.builtMesh->subsetCount : 1;
    I.materialStates = std::make_unique<CdxMaterialState[]>(count);
    I.materialCount = count;
    for (uint16_t i = 0; i < count; ++i) SetMaterialColourFromMesh(I.materialStates[i], kDefaultMeshDiffuse, 0.0f);
    I.values.subsetsDrawn = 0xFFFF;
    I.SetModified();
    RefreshSubsetsToDraw(I);
  });
  if (FAILED(hr)) {
    I.materialStates.reset();
    I.materialCount = 0;
    I.Clear(true);
    ResetInstanceRuntime(I);
    return E_UNEXPECTED;
  }
  return S_OK;
}

HRESULT SetSubsetMaterial(CdxObjectInstance& I, uint16_t key, CdxDataMaterial* material, platform::gfx::Device* device) {
  if (!I.materialStates || I.materialCount == 0 || !material) return HRESULT(ERROR_NO_DATA);
  return HrGuard([&]() -> HRESULT {
    SharedAlbumState* album = I.sharedInstanceData ? &I.sharedInstanceData->ownAlbum : nullptr;
    if (key == kOwnMaterialKey) {
      for (uint16_t i = 0; i < I.materialCount; ++i) {
        InitMaterialState(I.materialStates[i], material, device, I.aspect, true, album);
        I.transparent |= IsMaterialTransparent(I.materialStates[i]);
      }
      return S_OK;
    }
    if (key >= I.materialCount) return TYPE_E_OUTOFBOUNDS;
    const uint32_t index = I.builtMesh ? I.builtMesh->AttributeOf(key) : key;
    if (index >= I.materialCount) return TYPE_E_OUTOFBOUNDS;
    CdxMaterialState& state = I.materialStates[index];
    InitMaterialState(state, material, device, I.aspect, false);
    I.transparent |= IsMaterialTransparent(state);
    return S_OK;
  }, E_UNEXPECTED);
}

HRESULT InitObjectInstance(CdxObjectInstance& I, const CdxDataObject& object, platform::gfx::Device* device) {
  return HrGuard([&] {
    static_cast<CdxDataObject&>(I) = object;
    RefreshFrameSettings(I);

    DrawInstancePosition(I);
    DrawInstanceScale(I);
    DrawInstanceAspect(I);
    DrawInstanceSpin(I);
    DrawInstanceOrientation(I);
    DrawMainMotionValues(I);
    BuildMotionOrientation(I);
    RefreshSubsetsToDraw(I);

    const RangeTriple& origin = I.values.originOffset;
    const float z = RandomInRange(origin[2]);
    const float y = RandomInRange(origin[1]);
    const float x = RandomInRange(origin[0]);
    const float m = Screen().smallerSide;
    D3DXMatrixTranslation(&I.originOffsetMatrix, x * m, y * m, z * m);
    SanitizeMotionMatrices(I);

    const ObjectValues& v = I.values;
    I.paddings = {v.overlayPadding[0] * 2, v.overlayPadding[1] * 2, v.textPadding[0][0] * 2, v.textPadding[0][1] * 2,
                  v.textPadding[1][0] * 2, v.textPadding[1][1] * 2, v.textPadding[2][0] * 2, v.textPadding[2][1] * 2};
    for (int i = 0; i < 3; ++i) I.textColours[i] = RepackColour(v.textColour[i]);

    I.transparent = 0;
    SetSubsetMaterial(I, kOwnMaterialKey, &I.ownMaterial, device);
    for (auto& [key, material] : I.subsetMaterials) {
      if (material) SetSubsetMaterial(I, key, material.get(), device);
    }

    RuntimeServices& services = Services();
    if (v.overlayAlbumId != kNoOverlayAlbum) {
      I.overlayAlbum = services.findStoryAlbum ? services.findStoryAlbum(v.overlayAlbumId) : nullptr;
      if (!I.overlayAlbum && Player().logOn) {
        WriteLog(HRESULT_FROM_WIN32(ERROR_NOT_FOUND), "Object \"%s\": no story album %u for its overlay",
                 platform::Utf16ToUtf8(I.name), unsigned(v.overlayAlbumId));
      }
      if (I.overlayAlbum) {
        if (services.nextStoryText) I.overlayText = services.nextStoryText(I.overlayAlbum);
        if (services.storyAlbumHasTimeFields && services.storyAlbumHasTimeFields(I.overlayAlbum)) {
          TheFrameClock().wallClockNeeded = true;
        }
      }
    } else if (I.HasOwnText()) {
      CdxTextInstance* text = nullptr;
      if (SUCCEEDED(CreateTextInstance(&text, I.OwnText()))) {
        I.overlayText = text;
        if (text->text.FieldFlags() & kTextHasTimeField) TheFrameClock().wallClockNeeded = true;
      }
    }

    for (int i = 0; i < 3; ++i) {
      const CdxDataFont& f = static_cast<const CdxDataObject&>(I).fonts[i];
      if (!f.FaceName().empty() || (f.Style() & 0xFFFF) != 0 || f.Size() != 1.0f) {
        FontCacheEntry* entry = nullptr;
        I.fontEntries[i] = SUCCEEDED(GetOrCreateFont(f, &entry, device)) ? entry : nullptr;
      }
    }
  });
}

}  // namespace player::runtime
