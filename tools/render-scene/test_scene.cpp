// The test scene, drawn with the player's effect the way the renderer draws objects.
#include "platform/core/angles.h"
#include "tools/render-scene/test_scene.h"

#include <cmath>
#include <cstring>
#include <vector>

#include "platform/core/logfont.h"
#include "platform/gfx/device/effect.h"
#include "platform/gfx/meshes/mesh.h"
#include "platform/gfx/meshes/mesh_ops.h"
#include "platform/gfx/pictures/texture_loader.h"
#include "platform/gfx/text/text3d.h"

namespace render_scene {

namespace {

using platform::gfx::ComPtr;

// Matches kTexturedFvf field for field: position, normal and one texture coordinate pair, eight
// floats per vertex.
struct TexturedVertex {
  float x, y, z, nx, ny, nz, u, v;
};

constexpr DWORD kTexturedFvf = D3DFVF_XYZ | D3DFVF_NORMAL | D3DFVF_TEX1;

// A mesh of textured quads, each given by its four corners (clockwise seen from its front).
ComPtr<platform::gfx::Mesh> QuadMesh(platform::gfx::Device* device, const std::vector<std::array<TexturedVertex, 4>>& quads) {
  ComPtr<platform::gfx::Mesh> mesh;
  // Each quad needs four vertices and two triangles. Indices are 16-bit, so the quad count must
  // stay under 16384 for q * 4 to fit in a uint16_t.
  if (FAILED(D3DXCreateMeshFVF(DWORD(quads.size() * 2), DWORD(quads.size() * 4), 0, kTexturedFvf, device,
                               mesh.ReleaseAndGetAddressOf()))) {
    return nullptr;
  }
  TexturedVertex* v = nullptr;
  mesh->LockVertexBuffer(0, reinterpret_cast<void**>(&v));
  for (size_t q = 0; q < quads.size(); ++q) std::memcpy(v + q * 4, quads[q].data(), sizeof(TexturedVertex) * 4);
  mesh->UnlockVertexBuffer();
  uint16_t* i = nullptr;
  mesh->LockIndexBuffer(0, reinterpret_cast<void**>(&i));
  for (size_t q = 0; q < quads.size(); ++q) {
    const uint16_t b = uint16_t(q * 4);
    // Triangles (0,1,2) and (0,2,3) keep the corners in the order given, so both halves face the
    // same way as the quad.
    const uint16_t face[6] = {b, uint16_t(b + 1), uint16_t(b + 2), b, uint16_t(b + 2), uint16_t(b + 3)};
    std::memcpy(i + q * 6, face, sizeof face);
  }
  mesh->UnlockIndexBuffer();
  return mesh;
}

// A 10 by 10 square at y 0 facing up. Texture coordinates run from 0 to 5, so the picture spans
// the floor five times in each direction.
ComPtr<platform::gfx::Mesh> Floor(platform::gfx::Device* device) {
  const float s = 5.0f, t = 5.0f;
  return QuadMesh(device, {{{{-s, 0, s, 0, 1, 0, 0, 0}, {s, 0, s, 0, 1, 0, t, 0}, {s, 0, -s, 0, 1, 0, t, t},
                             {-s, 0, -s, 0, 1, 0, 0, t}}}});
}

// A unit cube centred on the origin, one picture per face.
ComPtr<platform::gfx::Mesh> Box(platform::gfx::Device* device) {
  std::vector<std::array<TexturedVertex, 4>> quads;
  const float h = 0.5f;
  // Each face: normal n, and two axes (right, up) seen from outside.
  const float faces[6][9] = {{0, 0, -1, 1, 0, 0, 0, 1, 0}, {0, 0, 1, -1, 0, 0, 0, 1, 0}, {1, 0, 0, 0, 0, 1, 0, 1, 0},
                             {-1, 0, 0, 0, 0, -1, 0, 1, 0}, {0, 1, 0, 1, 0, 0, 0, 0, 1}, {0, -1, 0, 1, 0, 0, 0, 0, -1}};
  for (const auto& f : faces) {
    // Corner (a, b) is the face centre n, plus a times right and b times up, all halved. For
    // example, on the front face (n = 0,0,-1), corner (-1, 1) lands at (-0.5, 0.5, -0.5).
    auto corner = [&](float a, float b, float u, float v) {
      return TexturedVertex{h * (f[0] + a * f[3] + b * f[6]), h * (f[1] + a * f[4] + b * f[7]),
                            h * (f[2] + a * f[5] + b * f[8]), f[0], f[1], f[2], u, v};
    };
    // Top-left, top-right, bottom-right, then bottom-left, with u growing to the right and v
    // growing downward over the face.
    quads.push_back({corner(-1, 1, 0, 0), corner(1, 1, 1, 0), corner(1, -1, 1, 1), corner(-1, -1, 0, 1)});
  }
  return QuadMesh(device, quads);
}

// A checkerboard of two colours, 8 x 8 squares.
ComPtr<platform::gfx::Texture> Checker(platform::gfx::Device* device, D3DCOLOR a, D3DCOLOR b) {
  ComPtr<platform::gfx::Texture> t;
  // Level 0 is 64 by 64 in 32-bit ARGB, held in the managed pool.
  if (FAILED(device->CreateTexture(64, 64, 0, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, t.ReleaseAndGetAddressOf()))) {
    return nullptr;
  }
  D3DLOCKED_RECT locked;
  t->LockRect(0, &locked, nullptr, 0);
  for (int y = 0; y < 64; ++y) {
    // Rows are stepped by Pitch, which can be wider than 64 * 4 bytes.
    auto* row = reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(locked.pBits) + y * locked.Pitch);
    // Square parity picks the colour: the square at x=8, y=0 gives (1 + 0) % 2 = 1, so it gets a,
    // while the corner square at 0,0 gets b.
    for (int x = 0; x < 64; ++x) row[x] = ((x / 8 + y / 8) % 2) ? a : b;
  }
  t->UnlockRect(0);
  return t;
}

// Fill callback for D3DXFillCubeTexture; it maps each direction component from -1..1 to 0..1, so
// direction (1,0,0) becomes (1, 0.5, 0.5).
void Rainbow(D3DXVECTOR4* out, const D3DXVECTOR3* d, const D3DXVECTOR3*, void*) {
  *out = D3DXVECTOR4(d->x * 0.5f + 0.5f, d->y * 0.5f + 0.5f, d->z * 0.5f + 0.5f, 1.0f);
}

// Holds what Painter::Draw sets for each object. A null texture skips SetTexture, so the effect
// keeps whatever texture it held before.
struct Material {
  const char* technique;
  D3DXVECTOR4 colour;
  platform::gfx::BaseTexture* texture = nullptr;
  float reflectivity = 0.0f;
  float specularPower = 40.0f;
  float textureScale = 1.0f;
};

class Painter {
 public:
  Painter(platform::gfx::Device* device, platform::gfx::Effect* effect, const D3DXMATRIX& view, const D3DXMATRIX& projection)
      : device_(device), effect_(effect), view_(view), projection_(projection) {}

  // Sets the matrices and material on the shared effect, commits them, and then draws subset 0
  // once for each pass of the technique. A null mesh draws nothing.
  void Draw(platform::gfx::Mesh* mesh, const D3DXMATRIX& world, const Material& m) {
    if (!mesh) return;
    // Row-vector order: world first, then view, then projection.
    const D3DXMATRIX wvp = world * view_ * projection_;
    effect_->SetMatrix("g_mWorld", &world);
    effect_->SetMatrix("g_mWorldViewProjection", &wvp);
    effect_->SetTechnique(m.technique);
    effect_->SetVector("g_rgbaOjectDiffuse", &m.colour);
    const D3DXVECTOR4 specular(1, 1, 1, 1);
    effect_->SetVector("g_rgbaObjectSpecular", &specular);
    effect_->SetFloat("g_fObjectSpecularPower", m.specularPower);
    effect_->SetFloat("g_fReflectivity", m.reflectivity);
    if (m.texture) effect_->SetTexture("g_tObjectTexture", m.texture);
    const float offset[2] = {0, 0}, scale[2] = {m.textureScale, m.textureScale};
    // Eight bytes holds the two floats of each array.
    effect_->SetValue("g_vTextureOffset", offset, 8);
    effect_->SetValue("g_vTextureScale", scale, 8);
    effect_->CommitChanges();
    UINT passes = 0;
    effect_->Begin(&passes, 0);
    for (UINT p = 0; p < passes; ++p) {
      effect_->BeginPass(p);
      mesh->DrawSubset(0);
      effect_->EndPass();
    }
    effect_->End();
  }

 private:
  platform::gfx::Device* device_;
  platform::gfx::Effect* effect_;
  D3DXMATRIX view_, projection_;
};

}  // namespace

// Creates every resource before the scene begins and returns E_FAIL with a message at the first
// one that fails; the ComPtrs release everything when the function returns.
HRESULT DrawTestScene(platform::gfx::Device* device, std::string* error) {
  ComPtr<platform::gfx::Effect> effect;
  if (FAILED(platform::gfx::CreateEffectFromResource(device, 116, D3DXFX_NOT_CLONEABLE, nullptr, effect.ReleaseAndGetAddressOf()))) {
    *error = "the effect does not compile (see the log above)";
    return E_FAIL;
  }
  ComPtr<platform::gfx::CubeTexture> cube;
  // One mip level, 64 texels per face, filled by Rainbow; if either step fails, no frame is drawn.
  if (FAILED(D3DXCreateCubeTexture(device, 64, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, cube.ReleaseAndGetAddressOf())) ||
      FAILED(D3DXFillCubeTexture(cube.Get(), Rainbow, nullptr))) {
    *error = "no reflection cube";
    return E_FAIL;
  }
  ComPtr<platform::gfx::Mesh> torus, text;
  D3DXCreateTorus(device, 0.35f, 1.0f, 24, 48, torus.ReleaseAndGetAddressOf());
  platform::LogFont font;
  // A negative LOGFONT height asks for a character height of 32 rather than a cell height.
  font.lfHeight = -32;
  font.lfWeight = 700;
  font.SetFaceName(u"Arial");
  // Deviation 0.01 and extrusion depth 0.5.
  if (FAILED(D3DXCreateTextW(device, font, u"Hello, World", 0.01f, 0.5f, text.ReleaseAndGetAddressOf()))) {
    *error = "no 3D text (is an Arial-compatible font installed?)";
    return E_FAIL;
  }
  ComPtr<platform::gfx::Mesh> floor = Floor(device), box = Box(device);
  ComPtr<platform::gfx::Texture> tiles = Checker(device, 0xFFE0E0E0, 0xFF406080);
  ComPtr<platform::gfx::Texture> crate = Checker(device, 0xFFD08030, 0xFF803010);
  // The torus is checked here because its HRESULT is dropped; ReleaseAndGetAddressOf empties the
  // pointer first, so a failed create leaves it null.
  if (!torus || !floor || !box || !tiles || !crate) {
    *error = "a shape could not be made";
    return E_FAIL;
  }

  const UINT w = device->BackBufferWidth(), h = device->BackBufferHeight();
  D3DXMATRIX view, projection;
  const D3DXVECTOR3 eye(0.0f, 2.6f, -7.5f), at(0.0f, 1.0f, 0.0f), up(0.0f, 1.0f, 0.0f);
  D3DXMatrixLookAtLH(&view, &eye, &at, &up);
  D3DXMatrixPerspectiveFovLH(&projection, platform::kPiF / 4, float(w) / float(h), 0.1f, 100.0f);
  effect->SetMatrix("g_mView", &view);
  // The light's position in view space: its world position times the view matrix.
  D3DXVECTOR3 light(-4.0f, 6.0f, -5.0f), lightByView;
  D3DXVec3TransformCoord(&lightByView, &light, &view);
  const D3DXVECTOR4 lightVector(lightByView.x, lightByView.y, lightByView.z, 1.0f);
  effect->SetVector("g_vLightByView", &lightVector);
  const D3DXVECTOR4 white(1, 1, 1, 1), ambient(0.25f, 0.25f, 0.3f, 1.0f);
  effect->SetVector("g_rgbaLightDiffuse", &white);
  effect->SetVector("g_rgbaLightAmbient", &ambient);
  // The reflection cube, its size and the mip setting are set once and shared by every draw below.
  effect->SetTexture("g_tObjectReflection", cube.Get());
  effect->SetFloat("g_fReflectionSize", 1.5f);
  effect->SetInt("g_iSamplerFilterMip", 0);

  // Linear minification, magnification and mip filtering on sampler 0, set before the scene
  // begins.
  device->SetSamplerState(0, D3DSAMP_MINFILTER, D3DTEXF_LINEAR);
  device->SetSamplerState(0, D3DSAMP_MAGFILTER, D3DTEXF_LINEAR);
  device->SetSamplerState(0, D3DSAMP_MIPFILTER, D3DTEXF_LINEAR);
  device->BeginScene();
  device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF101828, 1.0f, 0);
  // Painter copies view and projection, so later changes to these locals would not reach it.
  Painter painter(device, effect.Get(), view, projection);
  D3DXMATRIX world, a, b;

  D3DXMatrixIdentity(&world);
  painter.Draw(floor.Get(), world, {"T_TD", D3DXVECTOR4(1, 1, 1, 1), tiles.Get(), 0.0f, 40.0f, 1.0f});

  D3DXMatrixRotationX(&a, 1.1f);
  D3DXMatrixTranslation(&b, -1.6f, 1.4f, 0.5f);
  // Rotation comes before translation, so the torus turns about its own centre before it is moved.
  world = a * b;
  // The only draw here with nonzero reflectivity (0.6).
  painter.Draw(torus.Get(), world, {"T_CS_R", D3DXVECTOR4(0.8f, 0.25f, 0.2f, 1.0f), nullptr, 0.6f, 30.0f, 1.0f});

  D3DXMatrixRotationY(&a, 0.6f);
  // The box is one unit tall and centred on its origin, so at y 0.5 its bottom rests on the floor
  // at y 0.
  D3DXMatrixTranslation(&b, 1.7f, 0.5f, 0.3f);
  world = a * b;
  painter.Draw(box.Get(), world, {"T_TS", D3DXVECTOR4(1, 1, 1, 1), crate.Get(), 0.0f, 20.0f, 1.0f});

  D3DXMatrixScaling(&a, 0.75f, 0.75f, 0.75f);
  D3DXMatrixTranslation(&b, -2.6f, 2.9f, 1.5f);
  world = a * b;
  // The Material fields follow its declaration: technique, colour, texture, reflectivity, specular
  // power and texture scale.
  painter.Draw(text.Get(), world, {"T_CS", D3DXVECTOR4(0.95f, 0.8f, 0.2f, 1.0f), nullptr, 0.0f, 60.0f, 1.0f});

  device->EndScene();
  // The caller gets Present's result only after the scene has ended.
  return device->Present();
}

}  // namespace render_scene
