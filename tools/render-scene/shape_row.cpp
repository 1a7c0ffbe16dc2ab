// The shapes of the catalogue, built through the player's mesh builder.
#include "platform/core/angles.h"
#include "tools/render-scene/shape_row.h"

#include <fmt/format.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/gfx/device/effect.h"
#include "player/runtime/base/player_state.h"
#include "player/runtime/meshes/mesh_builder.h"
#include "scene_model/embedded_data_map.h"

using namespace player::runtime;
using namespace scene_model;

namespace render_scene {

namespace {

// Shape code, and its variable where the default would show less.
struct ShapeSpec {
  // Passed unchanged to SetShape; codes at or above 0x10000000 get the tilted placement in
  // DrawShapeRows, and lower codes stay unrotated.
  uint32_t code;
  // Any negative value means SetVariable is never called, so the record keeps its own default;
  // only a value of 0 or more is applied.
  float variable = -1;
};

// Five rows of eight, placed by row index r and column c; the grid is centred for eight columns
// and five rows, so a longer row would run off past the right-hand edge.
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

// A little house as Wavefront text, to stand for an imported mesh: walls
// (a box 2 wide, 1.5 deep, 1 high) and a roof, in two groups.
const char kHouseObj[] =
    "v -1 0 -0.75\nv 1 0 -0.75\nv 1 1 -0.75\nv -1 1 -0.75\n"
    "v -1 0 0.75\nv 1 0 0.75\nv 1 1 0.75\nv -1 1 0.75\nv -1 1.8 0\nv 1 1.8 0\n"
    "g walls\nf 1 2 3 4\nf 6 5 8 7\nf 5 1 4 8\nf 2 6 7 3\nf 5 6 2 1\n"
    "g roof\nf 4 3 10 9\nf 7 8 9 10\nf 8 4 9\nf 3 7 10\n";

// The last row: 3D text, two symbol glyphs and the house.
enum class Extra { Text, Glyph, Mesh };
// kind picks how the record is filled; code is read only for Text and Glyph, and x is the
// horizontal position on the bottom row at y -3.75.
struct ExtraSpec {
  Extra kind;
  uint32_t code;
  float x;
};
// Text uses kShapeText3D plus a string and font, glyphs use their code as a shape, and the Mesh
// entry ignores its code of 0 and reads house.obj from the embedded map instead.
const ExtraSpec kExtras[] = {{Extra::Text, kShapeText3D, -2.6f},
                             {Extra::Glyph, 0xF1000122, 0.6f},
                             {Extra::Glyph, 0xF1000434, 1.85f},
                             {Extra::Mesh, 0, 3.6f}};

// Subset s is drawn in kPalette[s % 7], so an eighth subset repeats the first colour.
const D3DXVECTOR4 kPalette[] = {
    {0.85f, 0.25f, 0.2f, 1}, {0.2f, 0.55f, 0.9f, 1},  {0.95f, 0.8f, 0.2f, 1},
    {0.3f, 0.8f, 0.35f, 1},  {0.75f, 0.35f, 0.85f, 1}, {0.95f, 0.55f, 0.15f, 1},
    {0.85f, 0.85f, 0.85f, 1},
};

}  // namespace

// Builds every mesh first, pairing each with its world matrix in placed. Then it sets the shared
// camera and light on the effect and draws all of them in one scene. ReleaseAllMeshes runs on the
// failure path as well as after drawing.
HRESULT DrawShapeRows(platform::gfx::Device* device, std::string* error) {
  platform::gfx::ComPtr<platform::gfx::Effect> effect;
  if (FAILED(platform::gfx::CreateEffectFromResource(device, 116, D3DXFX_NOT_CLONEABLE, nullptr,
                                           effect.ReleaseAndGetAddressOf()))) {
    *error = "the effect does not compile (see the log above)";
    return E_FAIL;
  }
  // Written to the shared player state before the first BuildMesh call, so every mesh built below
  // sees the same value.
  Player().QualityResolution = 5;
  struct Placed {
    BuiltMesh* mesh;
    D3DXMATRIX world;
  };
  std::vector<Placed> placed;
  // Records which item failed and its HRESULT as eight hex digits, releases whatever was built so
  // far, and passes hr back so the caller gets the builder's own code.
  auto fail = [&](const std::string& what, HRESULT hr) {
    *error = fmt::format("{} was not built (0x{:08X})", what, static_cast<uint32_t>(hr));
    ReleaseAllMeshes();
    return hr;
  };
  for (size_t r = 0; r < kRows.size(); ++r) {
    for (size_t c = 0; c < kRows[r].size(); ++c) {
      CdxDataMesh record;
      record.SetShape(Guid{}, kRows[r][c].code);
      if (kRows[r][c].variable >= 0) record.SetVariable(kRows[r][c].variable);
      BuiltMesh* mesh = nullptr;
      const HRESULT hr = BuildMesh(&mesh, device, record, 0);
      if (FAILED(hr)) return fail(fmt::format("shape 0x{:X}", kRows[r][c].code), hr);
      // Solids are turned to show their top and a side; flat shapes face the viewer.
      D3DXMATRIX spin, move;
      if (kRows[r][c].code >= 0x10000000) {
        D3DXMATRIX yaw, pitch;
        D3DXMatrixRotationY(&yaw, 0.5f);
        D3DXMatrixRotationX(&pitch, -0.45f);
        // D3DX multiplies row vectors left to right, so the mesh turns 0.5 rad about Y first and
        // then tilts -0.45 rad about X.
        spin = yaw * pitch;
      } else {
        D3DXMatrixIdentity(&spin);
      }
      // Columns centre on 3.5 and rows on 2.5, 1.25 apart: c=0 gives x -4.375 and c=7 gives 4.375,
      // while r=0 gives y 3.125 and r=4 gives -1.875.
      D3DXMatrixTranslation(&move, (float(c) - 3.5f) * 1.25f, (2.5f - float(r)) * 1.25f, 0);
      // spin comes before move, so each mesh turns about its own origin before it is shifted into
      // its cell.
      placed.push_back({mesh, spin * move});
    }
  }
  EmbeddedDataMap embedded;
  EmbeddedDataEntry house;
  // end - 1 drops the array's terminating zero, so the data holds only the text, and size is its
  // byte count.
  house.data = std::make_shared<std::vector<uint8_t>>(std::begin(kHouseObj), std::end(kHouseObj) - 1);
  house.size = static_cast<uint32_t>(house.data->size());
  house.status = S_OK;
  // The map is a local of this function, so it is still alive when BuildMesh reads house.obj from
  // it below.
  embedded.Put(u"house.obj", house);
  for (const ExtraSpec& e : kExtras) {
    CdxDataMesh record;
    if (e.kind == Extra::Mesh) {
      record.SetMap(&embedded);
      // The mesh comes from the embedded map under the name stored above, not from a shape code.
      record.AssignSource(SourceKind::Embedded, Guid{}, 0, u"house.obj");
    } else {
      record.SetShape(Guid{}, e.code);
      if (e.kind == Extra::Text) {
        const std::u16string text = u"Text 3D", face = u"DejaVu Serif";
        record.SetText(&text);
        record.font.Set(&face, 700, false, 1.0f);
      }
    }
    BuiltMesh* mesh = nullptr;
    const HRESULT hr = BuildMesh(&mesh, device, record, 0);
    if (FAILED(hr)) return fail(e.kind == Extra::Mesh ? "the imported mesh" : fmt::format("text 0x{:X}", e.code), hr);
    // An object's size is measured in its mesh's extent (a line of text).
    const float fit = mesh->extentIsUnit ? 1.1f : 0.9f / std::max(mesh->extent[1], 0.001f);
    D3DXMATRIX scale, spin, move;
    D3DXMatrixScaling(&scale, fit, fit, fit);
    // The house turns -0.5 rad and glyphs -0.25 rad; text faces the camera.
    D3DXMatrixRotationY(&spin, e.kind == Extra::Mesh ? -0.5f : e.kind == Extra::Glyph ? -0.25f : 0.0f);
    D3DXMatrixTranslation(&move, e.x, -3.75f, 0);
    placed.push_back({mesh, scale * spin * move});
  }

  const UINT w = device->BackBufferWidth(), h = device->BackBufferHeight();
  D3DXMATRIX view, projection;
  const D3DXVECTOR3 eye(0, 0, -11.0f), at(0, 0, 0), up(0, 1, 0);
  D3DXMatrixLookAtLH(&view, &eye, &at, &up);
  // A 45 degree vertical field of view at the back buffer's aspect ratio.
  D3DXMatrixPerspectiveFovLH(&projection, platform::kPiF / 4, float(w) / float(h), 0.1f, 100.0f);
  effect->SetMatrix("g_mView", &view);
  D3DXVECTOR3 light(-6, 8, -10), lightByView;
  // The effect takes the light in view space, so the light is transformed by the view matrix once
  // the camera is set.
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
    // World changes with each object, while view and projection are shared, so the product is
    // rebuilt each time.
    const D3DXMATRIX wvp = p.world * view * projection;
    effect->SetMatrix("g_mWorld", &p.world);
    effect->SetMatrix("g_mWorldViewProjection", &wvp);
    effect->SetTechnique("T_CS");
    for (uint16_t s = 0; s < p.mesh->subsetCount; ++s) {
      // Each subset gets its own colour, and CommitChanges pushes it to the effect before Begin,
      // so every subset's passes draw with its colour.
      effect->SetVector("g_rgbaOjectDiffuse", &kPalette[s % std::size(kPalette)]);
      effect->CommitChanges();
      UINT passes = 0;
      effect->Begin(&passes, 0);
      for (UINT pass = 0; pass < passes; ++pass) {
        effect->BeginPass(pass);
        // The subset index is mapped to the mesh's attribute id rather than passed straight to
        // DrawSubset.
        p.mesh->mesh->DrawSubset(MapSubsetToAttribute(*p.mesh, s));
        effect->EndPass();
      }
      effect->End();
    }
  }
  device->EndScene();
  // The meshes are released once every draw call is recorded, before Present.
  ReleaseAllMeshes();
  return device->Present();
}

}  // namespace render_scene
