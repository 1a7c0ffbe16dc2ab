// A recording device with a video-memory budget, picture files written on the
// spot, a private cache folder, settings store and log.
#pragma once

#include <gtest/gtest.h>

#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "platform/core/clock.h"
#include "platform/core/text.h"
#include "platform/gfx/recording/recording_device.h"
#include "platform/registry/registry_fixture.h"
#include "player/runtime/base/player_state.h"
#include "player/runtime/textures/texture_cache.h"

namespace texture_test {

// The cache folder of the whole run, set before anything reads it.
inline const std::string& CacheHome() {
  // The lambda runs once per process because its result is a function-local static, so every test
  // in the run shares one cache folder. mkdtemp creates the directory with a unique suffix in
  // place of XXXXXX. SetUp asks for it first, so XDG_CACHE_HOME points there before any texture is
  // loaded.
  static const std::string path = [] {
    char tmpl[] = "/tmp/prismadel-textures-XXXXXX";
    const std::string p = ::mkdtemp(tmpl);
    ::setenv("XDG_CACHE_HOME", p.c_str(), 1);
    return p;
  }();
  return path;
}

// A 24-bit BMP; without pixels only its header (enough to be refused for its
// size before anything is decoded).
inline std::string Bmp(uint32_t width, uint32_t height, bool pixels = true) {
  // Each BMP pixel row is padded to a multiple of 4 bytes. For example, width 5 gives 15 bytes,
  // rounded up to 16, while width 2000 gives 6000, which is already aligned.
  const uint32_t row = (width * 3 + 3) & ~3u;
  const uint32_t dataSize = pixels ? row * height : 0;
  // 54 bytes hold the 14-byte file header and the 40-byte info header, zeroed until the fields
  // below fill them.
  std::string b(54, '\0');
  auto put32 = [&](size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) b[at + i] = static_cast<char>(v >> (8 * i));
  };
  b[0] = 'B';
  b[1] = 'M';
  // Standard BMP header offsets: 2 is the file size, 10 the pixel data start, 14 the info header
  // size, 18 and 22 the width and height, 26 the planes, 28 the bits per pixel and 34 the image
  // size.
  put32(2, 54 + dataSize);
  put32(10, 54);
  put32(14, 40);
  put32(18, width);
  put32(22, height);
  b[26] = 1;
  b[28] = 24;
  put32(34, dataSize);
  // Every pixel byte is 0x40. When pixels is false nothing is appended, yet the header still
  // states the full width and height.
  b.append(dataSize, '\x40');
  return b;
}

class TextureTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_FALSE(CacheHome().empty());
    char tmpl[] = "/tmp/prismadel-pictures-XXXXXX";
    folder_ = ::mkdtemp(tmpl);
    // Global player state is reset so settings and logs from an earlier test cannot leak in. The
    // log path is placed in this test's own folder, so LogLines reads only this test's output.
    player::runtime::Player() = player::runtime::PlayerState();
    player::runtime::Player().logPath = folder_ + "/Result.log";
    ::setenv("TZ", "UTC", 1);
    ::tzset();
    // Time-dependent code reads clock_ from here on; TearDown restores the default by passing
    // nullptr.
    platform::SetClockForTesting(&clock_);
    platform::gfx::Device::Settings settings;
    // Each test gets a new recording device built from default settings.
    device_ = platform::gfx::ComPtr<platform::gfx::RecordingDevice>::Attach(new platform::gfx::RecordingDevice(settings));
  }
  void TearDown() override {
    // The texture cache is emptied while the device that made its textures still exists, and only
    // then is the device dropped.
    player::runtime::ReleaseAllTextures();
    device_ = nullptr;
    platform::SetClockForTesting(nullptr);
    ::unsetenv("TZ");
    ::tzset();
    player::runtime::Player() = player::runtime::PlayerState();
    std::filesystem::remove_all(folder_);
  }

  // Intermediate folders are created, so names like "pics/p1.bmp" work. The UTF-16 path is
  // returned because the cache calls take that form.
  std::u16string Write(const std::string& name, const std::string& bytes) {
    const std::string path = folder_ + "/" + name;
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    std::ofstream(path, std::ios::binary) << bytes;
    return platform::Utf8ToUtf16(path);
  }
  // With no argument the result ends in a slash, which is the form compared against, e.g.
  // one->folder == Folder("pics/").
  std::u16string Folder(const std::string& sub = "") { return platform::Utf8ToUtf16(folder_ + "/" + sub); }
  // The log file is reread on every call. A log removed by ClearLog yields an empty vector.
  std::vector<std::string> LogLines() {
    std::ifstream in(player::runtime::Player().logPath);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
  }
  void ClearLog() { std::filesystem::remove(player::runtime::Player().logPath); }
  static scene_model::CdxDataTexture FileSource(const std::u16string& path) {
    scene_model::CdxDataTexture t;
    t.SetSourceFile(path);
    return t;
  }
  static scene_model::CdxDataTexture FolderSource(const std::u16string& path) {
    scene_model::CdxDataTexture t;
    t.SetSourceFolder(path);
    return t;
  }
  platform::gfx::Device* Device() { return device_.Get(); }

  std::string folder_;
  TempRegistryRoot store_;
  // The manual clock starts at 1700000000 seconds; tests that need another time call Set or
  // Advance.
  platform::ManualClock clock_{1700000000};
  platform::gfx::ComPtr<platform::gfx::RecordingDevice> device_;
};

}  // namespace texture_test
