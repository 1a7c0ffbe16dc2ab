// Drawing mesh subsets: which faces each subset draws (with and without an
// attribute table), re-upload after a change, and the pixels of one subset.
#include <cstring>

#include "gl_fixture.h"
#include "platform/gfx/device/effect.h"
#include "platform/gfx/meshes/mesh.h"
#include "platform/gfx/recording/recording_device.h"

namespace platform::gfx::test {
namespace {

// Eight floats, 32 bytes: position, normal and one texture coordinate, the layout of the mesh's
// FVF and the stride the recorded draws carry.
struct Vertex {
  float x, y, z, nx, ny, nz, u, v;
};

// Two quads side by side (left: faces 0-1, right: faces 2-3) in clip space.
ComPtr<Mesh> TwoQuads(Device* device, const DWORD attributes[4], bool wideIndices = false) {
  ComPtr<Mesh> mesh;
  // Four faces over eight vertices; the flag sets the index width, which the index loop below must
  // match.
  EXPECT_EQ(D3DXCreateMeshFVF(4, 8, wideIndices ? D3DXMESH_32BIT : 0, 0x112, device, mesh.ReleaseAndGetAddressOf()), S_OK);
  Vertex* v = nullptr;
  mesh->LockVertexBuffer(0, reinterpret_cast<void**>(&v));
  // The left quad spans clip x -1..0 and the right one 0..1, so on the 64-wide frame pixel column
  // 10 falls in the left quad and column 50 in the right.
  const float xs[2][2] = {{-1.0f, 0.0f}, {0.0f, 1.0f}};
  for (int q = 0; q < 2; ++q) {
    const float x0 = xs[q][0], x1 = xs[q][1];
    // Corners go top-left, top-right, bottom-right, bottom-left, at depth 0.5 with the normal
    // toward -z, so faces 0,1,2 and 0,2,3 cover the quad.
    v[q * 4 + 0] = {x0, 1, 0.5f, 0, 0, -1, 0, 0};
    v[q * 4 + 1] = {x1, 1, 0.5f, 0, 0, -1, 1, 0};
    v[q * 4 + 2] = {x1, -1, 0.5f, 0, 0, -1, 1, 1};
    v[q * 4 + 3] = {x0, -1, 0.5f, 0, 0, -1, 0, 1};
  }
  mesh->UnlockVertexBuffer();
  void* i = nullptr;
  mesh->LockIndexBuffer(0, &i);
  // Quad q uses vertices 4q..4q+3, so faces 2-3 begin at index 6.
  const uint16_t indices[12] = {0, 1, 2, 0, 2, 3, 4, 5, 6, 4, 6, 7};
  for (int k = 0; k < 12; ++k) {
    // Each index is written at the width the mesh stores; 16-bit writes into a 32-bit buffer would
    // put the wrong values at each position.
    if (wideIndices) {
      static_cast<uint32_t*>(i)[k] = indices[k];
    } else {
      static_cast<uint16_t*>(i)[k] = indices[k];
    }
  }
  mesh->UnlockIndexBuffer();
  DWORD* a = nullptr;
  mesh->LockAttributeBuffer(0, &a);
  // One attribute per face: the caller's array must hold four.
  std::memcpy(a, attributes, 4 * sizeof(DWORD));
  mesh->UnlockAttributeBuffer();
  return mesh;
}

class MeshRecording : public ::testing::Test {
 protected:
  void SetUp() override {
    device_ = ComPtr<RecordingDevice>::Attach(new RecordingDevice(Device::Settings{}));
    program_ = device_->CreateProgram("T_CA", "", "", nullptr);
    // The device holds a pointer to params_, so the tests can change values between draws without
    // setting the program again.
    device_->SetProgram(program_.Get(), &params_);
  }
  ComPtr<RecordingDevice> device_;
  ComPtr<ShaderProgram> program_;
  std::vector<ProgramParam> params_;
};

TEST_F(MeshRecording, SubsetsWithoutTableGroupFacesByAttribute) {
  // Regrouping places subset 0 (faces 1 and 3) first, at indices 0..5, and subset 1 (faces 0 and
  // 2) at 6..11.
  const DWORD attributes[4] = {1, 0, 1, 0};  // interleaved: each subset needs regrouping
  ComPtr<Mesh> mesh = TwoQuads(device_.Get(), attributes);
  ASSERT_EQ(mesh->DrawSubset(0), S_OK);
  ASSERT_EQ(mesh->DrawSubset(1), S_OK);
  // An unknown subset returns S_OK but records no draw, which is why only two calls are expected.
  ASSERT_EQ(mesh->DrawSubset(7), S_OK);  // no such subset: nothing drawn
  const auto draws = device_->CallsNamed("DrawIndexed");
  ASSERT_EQ(draws.size(), 2u);
  EXPECT_EQ(draws[0].a, 32u);  // stride of position, normal, texture coordinate
  EXPECT_EQ(draws[0].b, 0u);   // first index
  EXPECT_EQ(draws[0].c, 2u);   // faces
  EXPECT_EQ(draws[1].b, 6u);
  EXPECT_EQ(draws[1].c, 2u);
}

TEST_F(MeshRecording, KeptValuesShowWhatEachDrawWasGiven) {
  const DWORD attributes[4] = {0, 0, 1, 1};
  ComPtr<Mesh> mesh = TwoQuads(device_.Get(), attributes);
  params_.resize(1);
  params_[0].name = "g_rgbaOjectDiffuse";
  params_[0].type = ParamType::Float4;
  // With kept values each draw records the parameters it saw: 0.5 for subset 0, 1.5 for subset 1.
  device_->KeepValues(true);
  for (DWORD subset = 0; subset < 2; ++subset) {
    params_[0].f[0] = float(subset) + 0.5f;
    ASSERT_EQ(mesh->DrawSubset(subset), S_OK);
  }
  const auto draws = device_->CallsNamed("DrawIndexed");
  ASSERT_EQ(draws.size(), 2u);
  EXPECT_EQ(device_->ValueOf(draws[0], "g_rgbaOjectDiffuse")->f[0], 0.5f);
  EXPECT_EQ(device_->ValueOf(draws[1], "g_rgbaOjectDiffuse")->f[0], 1.5f);
  EXPECT_EQ(device_->ValueOf(draws[1], "g_nothing"), nullptr);
}

TEST_F(MeshRecording, AttributeTableRangesAreDrawnAsTheyStand) {
  const DWORD attributes[4] = {0, 0, 3, 3};
  ComPtr<Mesh> mesh = TwoQuads(device_.Get(), attributes);
  // The second entry gives attribute 3 faces 2-3, so its draw starts at index 2 * 3 = 6 with two
  // faces, without regrouping.
  const D3DXATTRIBUTERANGE table[2] = {{0, 0, 2, 0, 4}, {3, 2, 2, 4, 4}};
  ASSERT_EQ(mesh->SetAttributeTable(table, 2), S_OK);
  ASSERT_EQ(mesh->DrawSubset(3), S_OK);
  const auto draws = device_->CallsNamed("DrawIndexed");
  ASSERT_EQ(draws.size(), 1u);
  EXPECT_EQ(draws[0].b, 6u);
  EXPECT_EQ(draws[0].c, 2u);
}

TEST_F(MeshRecording, CopiesFollowChangesAndMeshesWithoutDeviceFail) {
  const DWORD attributes[4] = {0, 0, 0, 0};
  ComPtr<Mesh> mesh = TwoQuads(device_.Get(), attributes);
  ASSERT_EQ(mesh->DrawSubset(0), S_OK);
  // The cache pointer stands for the uploaded copy: the same pointer means no new upload.
  const RefCounted* first = mesh->gpuCache.Get();
  ASSERT_EQ(mesh->DrawSubset(0), S_OK);
  EXPECT_EQ(mesh->gpuCache.Get(), first);  // unchanged mesh: the same copy
  void* data = nullptr;
  // A lock and unlock with no writes still counts as a change and makes the next draw upload
  // again.
  mesh->LockVertexBuffer(0, &data);
  mesh->UnlockVertexBuffer();
  ASSERT_EQ(mesh->DrawSubset(0), S_OK);
  EXPECT_NE(mesh->gpuCache.Get(), first);
  // The mesh is built without a device, so drawing it fails.
  ComPtr<Mesh> loose = TwoQuads(nullptr, attributes);
  EXPECT_EQ(loose->DrawSubset(0), D3DERR_INVALIDCALL);
}

class MeshPixels : public GlFixture {};

TEST_F(MeshPixels, OneSubsetDrawsOnlyItsFaces) {
  ComPtr<Effect> effect;
  ASSERT_EQ(CreateEffectFromResource(device_.Get(), 116, 0, nullptr, effect.ReleaseAndGetAddressOf()), S_OK);
  D3DXMATRIX identity;
  D3DXMatrixIdentity(&identity);
  effect->SetMatrix("g_mWorldViewProjection", &identity);
  const D3DXVECTOR4 green(0, 1, 0, 1);
  effect->SetVector("g_rgbaOjectDiffuse", &green);
  const DWORD attributes[4] = {0, 0, 1, 1};
  for (const bool wide : {false, true}) {
    ComPtr<Mesh> mesh = TwoQuads(device_.Get(), attributes, wide);
    ASSERT_EQ(mesh->Has32BitIndices(), wide);
    // Clearing to opaque black means any pixel the subset does not cover reads 0x000000 exactly.
    device_->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF000000, 1.0f, 0);
    effect->SetTechnique("T_CA");
    UINT passes = 0;
    effect->Begin(&passes, 0);
    effect->BeginPass(0);
    ASSERT_EQ(mesh->DrawSubset(1), S_OK);
    effect->EndPass();
    effect->End();
    ReadFrame();
    // Subset 1 is faces 2-3, the right quad: (10, 24) stays black and (50, 24) is green for both
    // index widths.
    EXPECT_TRUE(Near(10, 24, 0x000000, 0)) << (wide ? "32-bit" : "16-bit");
    EXPECT_TRUE(Near(50, 24, 0x00FF00, 0)) << (wide ? "32-bit" : "16-bit");
  }
}

}  // namespace
}  // namespace platform::gfx::test
