// The shapes of the catalogue, built through the player's mesh builder.
#include "tools/render-scene/shape_row.h"

#include <fmt/format.h>

#include <cstdint>
#include <vector>

#include "platform/gfx/effect.h"
#include "player/runtime/mesh_builder.h"
#include "player/runtime/player_state.h"

namespace render_scene {

namespace {

// Shape code, and its variable where the default would show less.
struct ShapeSpec {
  uint32_t code;
  float variable = -1;
};

const std::vector<std::vector<ShapeSpec>> kRows = {
    {{0x10000000}, {0x10001001}, {0x10001003}, {0x10001004}, {0x10001005}, {0x10001006}, {0x11000005},
     {0x11000005, 1.5f}},
    {{0x10000006}, {0x10000105}, {0x10000204}, {0x10000305}, {0x11000001}, {0x11000002}, {0x11000006},
     {0x11000003}},
    {{0x11000004}, {0x10000605}, {0x10000706}, {0x10001104}, {0x10001002}, {0x10000608}, {0x10000703},
     {0x1000070C}},
    {{0x1}, {0x5}, {0x6}, {0x101}, {0x102}, {0x103}, {0x104}, {0x605}},
    {{0x25A}, {0x45A}, {0x2B4}, {0x4B4}, {0x704}, {0x705}, {0x0}, {0x618}},
};

const D3DXVECTOR4 kPalette[] = {
    {0.85f, 0.25f, 0.2f, 1}, {0.2f, 0.55f, 0.9f, 1},  {0.95f, 0.8f, 0.2f, 1},
    {0.3f, 0.8f, 0.35f, 1},  {0.75f, 0.35f, 0.85f, 1}, {0.95f, 0.55f, 0.15f, 1},
    {0.85f, 0.85f, 0.85f, 1},
};

}  // namespace

HRESULT DrawShapeRows(gfx::Device* device, std::string* error) {
  gfx::ComPtr<gfx::Effect> effect;
  if (FAILED(gfx::CreateEffectFromResource(device, 116, D3DXFX_NOT_CLONEABLE, nullptr,
                                           effect.ReleaseAndGetAddressOf()))) {
    *error = "the effect does not compile (see the log above)";
    return E_FAIL;
  }
  Player().QualityResolution = 5;
  struct Placed {
    BuiltMesh* mesh;
    D3DXMATRIX world;
  };
  std::vector<Placed> placed;
  for (size_t r = 0; r < kRows.size(); ++r) {
    for (size_t c = 0; c < kRows[r].size(); ++c) {
      CdxDataMesh record;
      record.SetShape(Guid{}, kRows[r][c].code);
      if (kRows[r][c].variable >= 0) record.SetVariable(kRows[r][c].variable);
      BuiltMesh* mesh = nullptr;
      const HRESULT hr = BuildMesh(&mesh, device, record, 0);
      if (FAILED(hr)) {
        *error = fmt::format("shape 0x{:X} was not built (0x{:08X})", kRows[r][c].code, static_cast<uint32_t>(hr));
        ReleaseAllMeshes();
        return hr;
      }
      // Solids are turned to show their top and a side; flat shapes face the viewer.
      D3DXMATRIX spin, move;
      if (kRows[r][c].code >= 0x10000000) {
        D3DXMATRIX yaw, pitch;
        D3DXMatrixRotationY(&yaw, 0.5f);
        D3DXMatrixRotationX(&pitch, -0.45f);
        spin = yaw * pitch;
      } else {
        D3DXMatrixIdentity(&spin);
      }
      D3DXMatrixTranslation(&move, (float(c) - 3.5f) * 1.25f, (2.0f - float(r)) * 1.25f, 0);
      placed.push_back({mesh, spin * move});
    }
  }

  const UINT w = device->BackBufferWidth(), h = device->BackBufferHeight();
  D3DXMATRIX view, projection;
  const D3DXVECTOR3 eye(0, 0, -9.5f), at(0, 0, 0), up(0, 1, 0);
  D3DXMatrixLookAtLH(&view, &eye, &at, &up);
  D3DXMatrixPerspectiveFovLH(&projection, 0.7853982f, float(w) / float(h), 0.1f, 100.0f);
  effect->SetMatrix("g_mView", &view);
  D3DXVECTOR3 light(-6, 8, -10), lightByView;
  D3DXVec3TransformCoord(&lightByView, &light, &view);
  const D3DXVECTOR4 lightVector(lightByView.x, lightByView.y, lightByView.z, 1), white(1, 1, 1, 1),
      ambient(0.3f, 0.3f, 0.35f, 1);
  effect->SetVector("g_vLightByView", &lightVector);
  effect->SetVector("g_rgbaLightDiffuse", &white);
  effect->SetVector("g_rgbaLightAmbient", &ambient);
  effect->SetVector("g_rgbaObjectSpecular", &white);
  effect->SetFloat("g_fObjectSpecularPower", 40.0f);
  effect->SetFloat("g_fReflectivity", 0.0f);

  device->BeginScene();
  device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF101828, 1.0f, 0);
  for (const Placed& p : placed) {
    const D3DXMATRIX wvp = p.world * view * projection;
    effect->SetMatrix("g_mWorld", &p.world);
    effect->SetMatrix("g_mWorldViewProjection", &wvp);
    effect->SetTechnique("T_CS");
    for (uint16_t s = 0; s < p.mesh->subsetCount; ++s) {
      effect->SetVector("g_rgbaOjectDiffuse", &kPalette[s % std::size(kPalette)]);
      effect->CommitChanges();
      UINT passes = 0;
      effect->Begin(&passes, 0);
      for (UINT pass = 0; pass < passes; ++pass) {
        effect->BeginPass(pass);
        p.mesh->mesh->DrawSubset(MapSubsetToAttribute(*p.mesh, s));
        effect->EndPass();
      }
      effect->End();
    }
  }
  device->EndScene();
  ReleaseAllMeshes();
  return device->Present();
}

}  // namespace render_scene
