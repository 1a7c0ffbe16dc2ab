// A fresh scene runtime for tests: a recording device, an 800 x 600 screen, a
// fixed random seed, hand-made meshes in place of built ones, and helpers to
// evaluate an instance at a scene time.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "platform/core/crt_rand.h"
#include "platform/gfx/recording/recording_device.h"
#include "player/runtime/base/font_cache.h"
#include "player/runtime/base/frame_clock.h"
#include "player/runtime/base/player_state.h"
#include "player/runtime/base/screen_geometry.h"
#include "player/runtime/base/text_instance.h"
#include "player/runtime/scene/motion_timeline.h"
#include "player/runtime/scene/object_instance.h"
#include "player/runtime/scene/scene_instance.h"

namespace runtime_test {

// A mesh of `subsets` one-triangle subsets with an attribute table.
inline std::unique_ptr<player::runtime::InstanceMesh> MakeMesh(platform::gfx::Device* device, uint16_t subsets) {
  auto out = std::make_unique<player::runtime::InstanceMesh>();
  const DWORD faces = subsets > 0 ? subsets : 1;
  ID3DXMesh* mesh = nullptr;
  EXPECT_EQ(D3DXCreateMeshFVF(faces, faces * 3, 0, 0x002, device, &mesh), S_OK);
  if (subsets > 0) {
    std::vector<D3DXATTRIBUTERANGE> table(subsets);
    for (uint16_t i = 0; i < subsets; ++i) {
      table[i].AttribId = i;
      table[i].FaceStart = i;
      table[i].FaceCount = 1;
      table[i].VertexStart = i * 3u;
      table[i].VertexCount = 3;
    }
    mesh->SetAttributeTable(table.data(), DWORD(table.size()));
  }
  out->mesh = mesh;
  out->subsetCount = subsets;
  return out;
}

class RuntimeTest : public ::testing::Test {
 protected:
  void SetUp() override {
    device_ = platform::gfx::ComPtr<platform::gfx::RecordingDevice>::Attach(new platform::gfx::RecordingDevice(platform::gfx::Device::Settings{}));
    player::runtime::SetScreenGeometry(800, 600, D3DFMT_X8R8G8B8);
    player::runtime::Player() = player::runtime::PlayerState{};
    player::runtime::TheFrameClock() = player::runtime::FrameClock{};
    player::runtime::GlobalFlickerLevel() = 0.5f;
    platform::CrtSrand(1);
    mesh_ = MakeMesh(device_.Get(), 1);
    player::runtime::Services() = player::runtime::RuntimeServices{};
    player::runtime::Services().buildMesh = [this](scene_model::CdxDataObject&, platform::gfx::Device*, const player::runtime::InstanceMesh** out) {
      *out = mesh_.get();
      return S_OK;
    };
  }
  void TearDown() override {
    player::runtime::ReleaseAllSceneInstances();
    player::runtime::ReleaseAllObjectInstances();
    player::runtime::ReleaseAllTextInstances();
    player::runtime::ReleaseAllFonts();
    player::runtime::Services() = player::runtime::RuntimeServices{};
    for (auto& m : meshes_) m->mesh->Release();
    if (mesh_ && mesh_->mesh) mesh_->mesh->Release();
  }

  // An instance of `object` on the current mesh, set up as a build would.
  player::runtime::CdxObjectInstance* Build(const scene_model::CdxDataObject& object) {
    if (!scene_) {
      EXPECT_EQ(player::runtime::CreateSceneInstance(&scene_), S_OK);
    }
    player::runtime::CdxObjectInstance* instance = nullptr;
    EXPECT_EQ(player::runtime::BuildObjectInstance(scene_, &instance, device_.Get(), object, 0, nullptr), S_OK);
    return instance;
  }
  void At(player::runtime::CdxObjectInstance* instance, float T) {
    player::runtime::SetFrameClock(T);
    player::runtime::EvaluateObjectMotion(*instance, device_.Get());
  }
  // Translation of the placement relative to the rest placement, in world units.
  static D3DXVECTOR3 Offset(const player::runtime::CdxObjectInstance& I) {
    const player::runtime::ScreenGeometry& g = player::runtime::Screen();
    return D3DXVECTOR3(I.placementMatrix.m[3][0] - (I.position[0] * g.W - 0.5f),
                       I.placementMatrix.m[3][1] - (I.position[1] * g.H + 0.5f),
                       I.placementMatrix.m[3][2] - I.position[2] * g.D);
  }
  static bool Finite(const D3DXMATRIX& m) {
    for (int r = 0; r < 4; ++r) {
      for (int c = 0; c < 4; ++c) {
        if (!std::isfinite(m.m[r][c])) return false;
      }
    }
    return true;
  }
  static bool WorldFinite(const player::runtime::CdxObjectInstance& I) {
    D3DXMATRIX w;
    player::runtime::ComposeWorldMatrix(I, &w);
    return Finite(w);
  }
  static void Single(scene_model::ValueRange& r, float v) { r = scene_model::ValueRange::Of(v, v); }

  platform::gfx::ComPtr<platform::gfx::RecordingDevice> device_;
  std::unique_ptr<player::runtime::InstanceMesh> mesh_;
  std::vector<std::unique_ptr<player::runtime::InstanceMesh>> meshes_;
  player::runtime::CdxSceneInstance* scene_ = nullptr;
};

}  // namespace runtime_test
