#include "player/runtime/drawing/object_drawing.h"

#include <algorithm>
#include <climits>
#include <cmath>

#include "platform/gfx/device/sprite.h"
#include "platform/gfx/text/text_layout.h"
#include "player/runtime/base/font_cache.h"
#include "player/runtime/base/screen_geometry.h"
#include "player/runtime/base/text_instance.h"
#include "player/runtime/drawing/runtime_device.h"
#include "player/runtime/scene/material_state.h"
#include "player/runtime/scene/motion_timeline.h"
#include "player/runtime/scene/object_instance.h"
#include "player/runtime/scene/scene_instance.h"

namespace player::runtime {

using namespace scene_model;

namespace {

constexpr DWORD kSpriteFlags = 0x130;    // alpha blend, sort by texture, no texture reference
constexpr DWORD kTextFlags = 0x50;       // word break, expand tabs

// Whole pixels of a position: truncation, saturated so huge values stay in range.
int64_t Trunc(float v) {
  if (!(v == v)) return 0;
  if (v >= 1e15f) return int64_t(1e15);
  if (v <= -1e15f) return -int64_t(1e15);
  return int64_t(v);
}

int32_t ToInt(int64_t v) { return int32_t(std::clamp<int64_t>(v, INT_MIN / 2, INT_MAX / 2)); }

ID3DXFont* FontOf(const CdxObjectInstance& I, int part) {
  FontCacheEntry* entry = I.fontEntries[size_t(part)];
  return entry ? entry->font.Get() : nullptr;
}

const char16_t* PartText(CdxTextInstance& text, int part) {
  switch (part) {
    case 0: return text.GetTitleText();
    case 1: return text.GetBodyText();
    default: return text.GetFooterText();
  }
}

float PartHeight(const CdxTextInstance& text, int part) {
  return part == 0 ? text.titleHeight : part == 1 ? text.bodyHeight : text.footerHeight;
}

DWORD Alignment(const CdxObjectInstance& I, int part) { return I.values.textAlignment[size_t(part)] & 3; }

}  // namespace

void AnimateObjectMaterial(uint16_t subset, CdxObjectInstance& I, platform::gfx::Device* device) {
  if (subset >= I.materialCount || !I.materialStates) return;
  AnimateMaterialState(I.materialStates[subset], device);
}

void BindObjectMaterial(uint16_t subset, CdxObjectInstance& I, platform::gfx::Device* device) {
  if (subset >= I.materialCount || !I.materialStates) return;
  BindMaterialState(I.materialStates[subset], device, TheRuntimeDevice().effect.Get(), TheRuntimeDevice().handles);
}

D3DXVECTOR4 GetObjectDiffuseColor(const CdxObjectInstance& I) {
  if (I.materialCount == 0 || !I.materialStates) return D3DXVECTOR4(1.0f, 1.0f, 1.0f, 1.0f);
  const Rgba& c = I.materialStates[0].colour1Out;
  return D3DXVECTOR4(c[0], c[1], c[2], c[3]);
}

void AdvanceObjectAlbumPictures(CdxObjectInstance& I, platform::gfx::Device* device) {
  if (!I.materialStates) return;
  for (uint16_t i = 0; i < I.materialCount; ++i) AdvanceAlbumPicture(I.materialStates[i], device);
}

void DrawObject(CdxObjectInstance& I, platform::gfx::Device* device) {
  RuntimeDevice& rd = TheRuntimeDevice();
  platform::gfx::Effect* effect = rd.effect.Get();
  if (!I.builtMesh || !I.builtMesh->mesh || !effect || !device) return;
  D3DXMATRIX world, viewProjection, wvp;
  ComposeWorldMatrix(I, &world);
  const ScreenGeometry& screen = Screen();
  D3DXMatrixMultiply(&viewProjection, &screen.view, &screen.projection);
  D3DXMatrixMultiply(&wvp, &world, &viewProjection);
  effect->SetMatrix(rd.handles.world, &world);
  effect->SetMatrix(rd.handles.worldViewProjection, &wvp);
  ApplyObjectRenderStates(I, device);

  ID3DXMesh* mesh = I.builtMesh->mesh;
  for (uint32_t i = 0; i < I.subsetsToDraw && !I.hiddenNow; ++i) {
    const uint32_t id = I.builtMesh->AttributeOf(i);
    AnimateObjectMaterial(uint16_t(id), I, device);
    BindObjectMaterial(uint16_t(id), I, device);
    // A technique the effect lacks was logged at device creation; drawing the
    // subset with the previous subset's technique would show a wrong surface.
    if (id < I.materialCount && !HasTechnique(I.materialStates[id].technique)) continue;
    effect->CommitChanges();
    UINT passes = 0;
    if (FAILED(effect->Begin(&passes, 0))) continue;
    for (UINT p = 0; p < passes; ++p) {
      // A technique that did not compile draws nothing (and was logged).
      if (FAILED(effect->BeginPass(p))) continue;
      mesh->DrawSubset(id);
      effect->EndPass();
    }
    effect->End();
  }

  if (I.cullChanged == 1) {
    device->SetRenderState(D3DRS_CULLMODE, D3DCULL_CCW);
    I.cullChanged = 0;
  }
  const uint32_t flags = I.values.objectFlags;
  if (flags != kObjectFlagsDefault && (flags & (kObjectFlagDots | kObjectFlagWireframe))) {
    device->SetRenderState(D3DRS_FILLMODE, D3DFILL_SOLID);
  }
}

void MeasureObjectOverlay(CdxObjectInstance& I) {
  CdxTextInstance* text = I.overlayText;
  if (!text) return;
  // Built afresh: a new text can be taken before this frame's scale matrix is.
  D3DXMATRIX size;
  BuildScaleMatrix(I, I.scale, &size);
  const float w = size.m[0][0], h = size.m[1][1];
  const auto& pad = I.paddings;  // doubled: overlay, title, body, footer (x, y)
  platform::gfx::Sprite* sprite = TheRuntimeDevice().sprite.Get();
  if (sprite) sprite->Begin(kSpriteFlags);
  float widths[3] = {}, heights[3] = {};
  for (int part = 0; part < 3; ++part) {
    ID3DXFont* font = FontOf(I, part);
    const char16_t* line = PartText(*text, part);
    if (!font || !line || !*line) continue;
    RECT rect{0, 0, ToInt(Trunc(w - pad[0] - pad[size_t(2 + 2 * part)])), INT_MAX};
    if (rect.right < 0) rect.right = 0;
    font->DrawTextW(sprite, line, -1, &rect, Alignment(I, part) | kTextFlags | DT_CALCRECT, 0xFFFFFFFFu);
    widths[part] = float(rect.right - rect.left);
    heights[part] = float(rect.bottom - rect.top);
  }
  if (sprite) sprite->End();
  text->titleWidth = widths[0];
  text->titleHeight = heights[0];
  text->bodyWidth = widths[1];
  text->bodyHeight = heights[1];
  text->footerWidth = widths[2];
  text->footerHeight = heights[2];
  text->UpdateBlockSize();

  float V = pad[1];
  for (int part = 0; part < 3; ++part) {
    if (heights[part] > 0.0f) V += pad[size_t(3 + 2 * part)];
  }
  const float T = text->blockHeight;
  const float objX = I.values.overlayPadding[0], objY = I.values.overlayPadding[1];
  const float centre = (h - T - V - pad[1]) * 0.5f;
  const float bottom = h - T - V + objY;
  bool known = true;
  float start = 0, rest = 0;
  switch (I.values.overlayIntroMode) {
    case 0: start = rest = objY; break;
    case 1: start = rest = centre; break;
    case 0x10000: start = -T - V; rest = objY; break;
    case 0x10001: start = -T - V; rest = bottom; break;
    case 0x10002: start = -T - V; rest = centre; break;
    case 0x20000: start = h; rest = objY; break;
    case 0x20001: start = h; rest = bottom; break;
    case 0x20002: start = h; rest = centre; break;
    default: known = false; break;
  }
  if (known) {
    I.overlayStartOffset = std::array<float, 2>{objX, start};
    I.overlayRestOffset = std::array<float, 2>{objX, rest};
  }
  const uint32_t outro = I.values.overlayOutroMode;
  if (outro == 0) {
    I.overlayEndOffset = I.overlayRestOffset;
  } else if (outro == 1) {
    I.overlayEndOffset = std::array<float, 2>{objX, (h - T) * 0.5f};
  } else if (outro >= 0x10000 && outro <= 0x10002) {
    I.overlayEndOffset = std::array<float, 2>{objX, h};
  } else if (outro >= 0x20000 && outro <= 0x20002) {
    I.overlayEndOffset = std::array<float, 2>{objX, -T - V};
  }
}

bool ClampViewport(D3DVIEWPORT9* vp, int64_t x, int64_t y, int64_t width, int64_t height, UINT backWidth,
                   UINT backHeight) {
  const int64_t x0 = std::clamp<int64_t>(x, 0, backWidth), y0 = std::clamp<int64_t>(y, 0, backHeight);
  const int64_t x1 = std::clamp<int64_t>(x + std::max<int64_t>(width, 0), 0, backWidth);
  const int64_t y1 = std::clamp<int64_t>(y + std::max<int64_t>(height, 0), 0, backHeight);
  vp->X = DWORD(x0);
  vp->Y = DWORD(y0);
  vp->Width = DWORD(std::max<int64_t>(x1 - x0, 0));
  vp->Height = DWORD(std::max<int64_t>(y1 - y0, 0));
  return vp->Width > 0 && vp->Height > 0;
}

void DrawObjectOverlay(CdxObjectInstance& I, platform::gfx::Device* device) {
  CdxTextInstance* text = I.overlayText;
  if (!text || I.overlayPhase < 2 || I.hiddenNow || !device) return;
  const float w = I.scaleMatrix.m[0][0], h = I.scaleMatrix.m[1][1];
  const float px = I.placementMatrix.m[3][0], py = I.placementMatrix.m[3][1];
  const UINT backWidth = device->BackBufferWidth(), backHeight = device->BackBufferHeight();

  D3DVIEWPORT9 saved;
  device->GetViewport(&saved);
  const int64_t L = Trunc(px - w / 2 + 1), T = Trunc(Screen().H - py - h / 2 + 1);
  const int64_t W = Trunc(w) + 1, Hh = Trunc(h) + 1;
  D3DVIEWPORT9 overlay = saved;
  // The rectangle may lie partly or wholly off the back buffer (objects move
  // off screen); a viewport is never set beyond it.
  if (!ClampViewport(&overlay, std::max<int64_t>(L, 0), std::max<int64_t>(T, 0), W, Hh, backWidth, backHeight)) {
    return;
  }
  device->SetViewport(&overlay);

  const auto& pad2 = I.paddings;
  const int64_t x0 = L + Trunc(I.overlayOffset[0]);
  const int64_t right = x0 - Trunc(pad2[0]) + W;
  int64_t boxTop = T + Trunc(I.overlayOffset[1]);
  const int64_t overlayTop = overlay.Y, overlayBottom = int64_t(overlay.Y) + overlay.Height;
  platform::gfx::Sprite* sprite = TheRuntimeDevice().sprite.Get();
  bool spriteBegun = false;
  for (int part = 0; part < 3; ++part) {
    const float partHeight = PartHeight(*text, part);
    const int64_t boxHeight = Trunc(partHeight + pad2[size_t(3 + 2 * part)]);
    const float padX = I.values.textPadding[size_t(part)][0], padY = I.values.textPadding[size_t(part)][1];
    CdxObjectInstance* linked = I.linkedInstances[size_t(part)];
    if (linked && partHeight > 0.0f) {
      const int64_t vx = x0 < 0 ? 0 : x0;
      const int64_t vw = x0 < 0 ? right : right - x0;
      const int64_t vy = std::max(boxTop, overlayTop);
      int64_t vh = boxHeight - std::max<int64_t>(0, overlayTop - boxTop);
      vh = std::max<int64_t>(0, std::min(vh, overlayBottom - vy));
      D3DVIEWPORT9 partViewport = saved;
      if (vh > 0 && ClampViewport(&partViewport, vx, vy, vw, vh, backWidth, backHeight)) {
        device->SetViewport(&partViewport);
        DrawObject(*linked, device);
        device->SetViewport(&overlay);
      }
    }
    if (sprite && !spriteBegun) {
      sprite->Begin(kSpriteFlags);
      spriteBegun = true;
    }
    ID3DXFont* font = FontOf(I, part);
    const char16_t* line = PartText(*text, part);
    if (font && line && *line) {
      RECT rect{ToInt(x0 + Trunc(padX)), ToInt(boxTop + Trunc(padY)), ToInt(right - Trunc(padX)),
                ToInt(boxTop + boxHeight - Trunc(padY))};
      font->DrawTextW(sprite, line, -1, &rect, Alignment(I, part) | kTextFlags, I.textColours[size_t(part)]);
    }
    boxTop += boxHeight;
  }
  if (spriteBegun) sprite->End();
  device->SetViewport(&saved);
}

void AnimateSceneFrame(CdxSceneInstance& scene, platform::gfx::Device* device) {
  RuntimeDevice& rd = TheRuntimeDevice();
  if (!scene.lights.empty() && scene.lights.front()) {
    CdxObjectInstance& light = *scene.lights.front();
    EvaluateObjectMotion(light, device);
    D3DXMATRIX world, byView;
    ComposeWorldMatrix(light, &world);
    D3DXMatrixMultiply(&byView, &world, &Screen().view);
    const D3DXVECTOR4 position(byView.m[3][0], byView.m[3][1], byView.m[3][2], byView.m[3][3]);
    AnimateObjectMaterial(0, light, device);
    const D3DXVECTOR4 colour = GetObjectDiffuseColor(light);
    if (rd.effect) {
      rd.effect->SetVector(rd.handles.lightByView, &position);
      rd.effect->SetVector(rd.handles.lightDiffuse, &colour);
    }
  }
  constexpr size_t kAhead = 8;
  for (const auto* list : {&scene.referenced, &scene.drawn}) {
    const size_t n = list->size();
    for (size_t i = 0; i < n; ++i) {
      if (i + kAhead < n) PrefetchInstance((*list)[i + kAhead]);
      if (i + kAhead / 2 < n) PrefetchMaterialStates((*list)[i + kAhead / 2]);
      AdvanceObjectAlbumPictures(*(*list)[i], device);
      EvaluateObjectMotion(*(*list)[i], device);
    }
  }
}

void DrawSceneObjects(CdxSceneInstance& scene, platform::gfx::Device* device, D3DCOLOR background) {
  if (TheRuntimeDevice().drawingOrderFlags & 7) SortSceneObjects(&scene.drawn, 0);
  UpdateGlobalFlicker();
  uint32_t highest = 0;
  // Nothing is drawn between the frame's clear and the depth clear before the
  // first object when that object's layer is above 0: one clear does both.
  const uint32_t first = scene.drawn.empty() ? 0 : scene.drawn.front()->values.objectFlags & kObjectLayerMask;
  device->Clear(0, nullptr, first > 0 ? D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER : D3DCLEAR_TARGET, background, 1.0f, 0);
  highest = first;
  for (CdxObjectInstance* instance : scene.drawn) {
    const uint32_t layer = instance->values.objectFlags & kObjectLayerMask;
    if (layer > highest) {
      device->Clear(0, nullptr, D3DCLEAR_ZBUFFER, 0, 1.0f, 0);
      highest = layer;
    }
    DrawObject(*instance, device);
    DrawObjectOverlay(*instance, device);
  }
}

}  // namespace player::runtime
