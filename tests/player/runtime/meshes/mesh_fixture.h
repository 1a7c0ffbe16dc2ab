// A recording device, a clean mesh list and quality setting for each test, and
// helpers that read a built mesh back.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "platform/gfx/recording/recording_device.h"
#include "player/runtime/base/player_state.h"
#include "player/runtime/meshes/built_mesh.h"
#include "player/runtime/meshes/mesh_assembly.h"

class MeshTest : public ::testing::Test {
 public:
  MeshTest() : device_(gfx::ComPtr<gfx::RecordingDevice>::Attach(new gfx::RecordingDevice(gfx::Device::Settings{}))) {
    Player() = PlayerState{};
    ReleaseAllMeshes();
  }
  ~MeshTest() override { ReleaseAllMeshes(); }
  gfx::Device* Device() const { return device_.Get(); }

  static std::vector<MeshVertex> Vertices(const BuiltMesh& m) {
    std::vector<MeshVertex> v(m.mesh->GetNumVertices());
    EXPECT_EQ(m.mesh->GetNumBytesPerVertex(), sizeof(MeshVertex));
    std::memcpy(v.data(), m.mesh->VertexData().data(), v.size() * sizeof(MeshVertex));
    return v;
  }
  static std::vector<DWORD> Indices(const BuiltMesh& m) {
    std::vector<DWORD> i(size_t{m.mesh->GetNumFaces()} * 3);
    for (size_t k = 0; k < i.size(); ++k) i[k] = m.mesh->Index(k);
    return i;
  }
  static std::vector<D3DXATTRIBUTERANGE> Table(const BuiltMesh& m) {
    DWORD size = 0;
    m.mesh->GetAttributeTable(nullptr, &size);
    std::vector<D3DXATTRIBUTERANGE> t(size);
    m.mesh->GetAttributeTable(t.data(), &size);
    return t;
  }
  static D3DXVECTOR3 Position(const MeshVertex& v) { return {v.x, v.y, v.z}; }
  static D3DXVECTOR3 Normal(const MeshVertex& v) { return {v.nx, v.ny, v.nz}; }

 private:
  gfx::ComPtr<gfx::RecordingDevice> device_;
};
