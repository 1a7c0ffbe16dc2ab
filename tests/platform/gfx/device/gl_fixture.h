// A 64x48 OpenGL device on a headless EGL context, and pixel helpers.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/gfx/backend/device_backend.h"  // own programs and back-buffer sizes
#include "platform/gfx/device/device.h"
#include "platform/gfx/gl/context.h"

namespace platform::gfx::test {

struct Bgra {
  int b, g, r, a;
};

class GlFixture : public ::testing::Test {
 protected:
  static constexpr UINT kWidth = 64, kHeight = 48;

  void SetUp() override { Start(); }
  // A new context and a kWidth x kHeight device on it.
  void Start(UINT samples = 0) {
    std::string error;
    context_ = CreateHeadlessContext(&error);
    ASSERT_TRUE(context_) << error;
    Device::Settings settings;
    settings.width = kWidth;
    settings.height = kHeight;
    settings.samples = samples;
    ASSERT_EQ(CreateGlDevice(settings, device_.ReleaseAndGetAddressOf()), S_OK);
  }
  void TearDown() override {
    device_.Reset();
    context_.reset();
  }

  // The frame as the movie capture reads it: BGRA, row 0 the top row.
  void ReadFrame() {
    ComPtr<Surface> target, copy;
    ASSERT_EQ(device_->GetRenderTarget(0, target.ReleaseAndGetAddressOf()), S_OK);
    ASSERT_EQ(device_->CreateOffscreenPlainSurface(device_->BackBufferWidth(), device_->BackBufferHeight(),
                                                   D3DFMT_X8R8G8B8, D3DPOOL_SYSTEMMEM,
                                                   copy.ReleaseAndGetAddressOf()),
              S_OK);
    ASSERT_EQ(device_->GetRenderTargetData(target.Get(), copy.Get()), S_OK);
    D3DLOCKED_RECT locked;
    ASSERT_EQ(copy->LockRect(&locked, nullptr, D3DLOCK_READONLY), S_OK);
    pitch_ = locked.Pitch;
    const auto* bytes = static_cast<const uint8_t*>(locked.pBits);
    frame_.assign(bytes, bytes + size_t(pitch_) * device_->BackBufferHeight());
    copy->UnlockRect();
  }
  Bgra Pixel(int x, int y) const {
    const uint8_t* p = frame_.data() + size_t(y) * size_t(pitch_) + size_t(x) * 4;
    return {p[0], p[1], p[2], p[3]};
  }
  // Pixel (x, y) is within `tolerance` of the packed colour 0xAARRGGBB (alpha ignored).
  ::testing::AssertionResult Near(int x, int y, D3DCOLOR expected, int tolerance = 2) const {
    const Bgra p = Pixel(x, y);
    const int r = int((expected >> 16) & 0xFF), g = int((expected >> 8) & 0xFF), b = int(expected & 0xFF);
    if (std::abs(p.r - r) <= tolerance && std::abs(p.g - g) <= tolerance && std::abs(p.b - b) <= tolerance) {
      return ::testing::AssertionSuccess();
    }
    return ::testing::AssertionFailure() << "pixel (" << x << ", " << y << ") is r=" << p.r << " g=" << p.g
                                         << " b=" << p.b << ", expected r=" << r << " g=" << g << " b=" << b;
  }

  std::unique_ptr<GlContext> context_;
  ComPtr<Device> device_;
  std::vector<uint8_t> frame_;
  int32_t pitch_ = 0;
};

}  // namespace platform::gfx::test
