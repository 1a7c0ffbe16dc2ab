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

// Every test starts with a fresh recording device, a reset player state and an empty mesh list.
// The destructor empties the list again so no entries carry over into the next test.
class MeshTest : public ::testing::Test {
 public:
  MeshTest() : device_(platform::gfx::ComPtr<platform::gfx::RecordingDevice>::Attach(new platform::gfx::RecordingDevice(platform::gfx::Device::Settings{}))) {
    player::runtime::Player() = player::runtime::PlayerState{};
    player::runtime::ReleaseAllMeshes();
  }
  ~MeshTest() override { player::runtime::ReleaseAllMeshes(); }
  platform::gfx::Device* Device() const { return device_.Get(); }

  static std::vector<player::runtime::MeshVertex> Vertices(const player::runtime::BuiltMesh& m) {
    std::vector<player::runtime::MeshVertex> v(m.mesh->GetNumVertices());
    // The raw copy is only meaningful when the stride equals sizeof(MeshVertex), so a mismatch is
    // reported.
    EXPECT_EQ(m.mesh->GetNumBytesPerVertex(), sizeof(player::runtime::MeshVertex));
    std::memcpy(v.data(), m.mesh->VertexData().data(), v.size() * sizeof(player::runtime::MeshVertex));
    return v;
  }
  static std::vector<DWORD> Indices(const player::runtime::BuiltMesh& m) {
    std::vector<DWORD> i(size_t{m.mesh->GetNumFaces()} * 3);
    for (size_t k = 0; k < i.size(); ++k) i[k] = m.mesh->Index(k);
    return i;
  }
  static std::vector<D3DXATTRIBUTERANGE> Table(const player::runtime::BuiltMesh& m) {
    DWORD size = 0;
    // The first call, with a null buffer, only reports the range count. The second call fills a
    // vector of that size.
    m.mesh->GetAttributeTable(nullptr, &size);
    std::vector<D3DXATTRIBUTERANGE> t(size);
    m.mesh->GetAttributeTable(t.data(), &size);
    return t;
  }
  static D3DXVECTOR3 Position(const player::runtime::MeshVertex& v) { return {v.x, v.y, v.z}; }
  static D3DXVECTOR3 Normal(const player::runtime::MeshVertex& v) { return {v.nx, v.ny, v.nz}; }

 private:
  platform::gfx::ComPtr<platform::gfx::RecordingDevice> device_;
};
