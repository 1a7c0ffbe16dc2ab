#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <thread>

#include "foundation/settings.h"
#include "platform/core/resources.h"
#include "platform/gfx/device/device_types.h"
#include "platform/net/http_get.h"
#include "platform/net/loopback_http_server.h"
#include "player/runtime/media/download_cache.h"
#include "player/runtime/media/media_utils.h"
#include "texture_fixture.h"

using namespace player::runtime;
using namespace scene_model;
using namespace texture_test;
using testing_net::LoopbackHttpServer;
using testing_net::Route;

namespace {

// Index of the first log line (from `from` on) that holds every one of `parts`; -1 if none.
int FindLine(const std::vector<std::string>& lines, std::initializer_list<const char*> parts, int from = 0) {
  for (int i = from; i < static_cast<int>(lines.size()); ++i) {
    if (std::all_of(parts.begin(), parts.end(), [&](const char* p) { return lines[i].find(p) != std::string::npos; })) {
      return i;
    }
  }
  return -1;
}

}  // namespace

TEST(ErrorPictures, ChosenByFailure) {
  const std::u16string existing = u"/proc/self/status";
  const std::u16string missing = u"/no/such/picture.png";
  struct Case {
    HRESULT failure;
    std::u16string path;
    uint16_t picture;
  } cases[] = {
      {E_ACCESSDENIED, u"", kPictureAccessDenied},
      {HR_FILE_NOT_FOUND, u"", kPictureNotFound},
      {D3DXERR_INVALIDDATA, missing, kPictureNotFound},
      {D3DXERR_INVALIDDATA, existing, kPictureLoadFailed},
      {D3DXERR_INVALIDDATA, u"", kPictureLoadFailed},
      {E_OUTOFMEMORY, u"", kPictureOutOfMemory},
      {MakeHr(0x80070008u), u"", kPictureOutOfMemory},
      {D3DERR_OUTOFVIDEOMEMORY, existing, kPictureOutOfMemory},
      {MakeHr(0x800710D2u), u"", kPictureEmptyFolder},
      {E_FAIL, u"", kPictureLoadFailed},
  };
  for (const Case& c : cases) EXPECT_EQ(ErrorPictureFor(c.failure, c.path), c.picture) << std::hex << c.failure;
}

TEST_F(TextureTest, SharedEntriesAndErrorPictures) {
  const std::u16string a = Write("a.bmp", Bmp(8, 4));
  CdxTexture* first = nullptr;
  CdxTexture* second = nullptr;
  ASSERT_EQ(AcquireTexture(&first, Device(), FileSource(a)), S_OK);
  ASSERT_EQ(AcquireTexture(&second, Device(), FileSource(a)), S_OK);
  EXPECT_EQ(first, second);
  EXPECT_EQ(TextureCacheSize(), 1u);
  ASSERT_TRUE(first->texture);
  EXPECT_EQ(first->texture->Width(), 8u);
  EXPECT_FLOAT_EQ(first->aspect, 2.0f);
  EXPECT_FALSE(first->hasAlpha);

  // A missing file and a damaged one show built-in pictures; each gets an entry.
  CdxTexture* missing = nullptr;
  EXPECT_EQ(AcquireTexture(&missing, Device(), FileSource(Folder("gone.png"))), S_FALSE);
  ASSERT_TRUE(missing && missing->texture);
  EXPECT_EQ(missing->texture->Width(), 48u);
  EXPECT_NE(FindLine(LogLines(), {"WFILENOPE ", "CdxTexture::LoadFromFile", "gone.png\" (thrown)"}), -1);
  CdxTexture* damaged = nullptr;
  EXPECT_EQ(AcquireTexture(&damaged, Device(), FileSource(Write("bad.png", "not a picture"))), S_FALSE);
  ASSERT_TRUE(damaged && damaged->texture);
  EXPECT_EQ(damaged->texture->Width(), 48u);
  EXPECT_TRUE(damaged->hasAlpha);  // the built-in pictures have transparent corners
  EXPECT_EQ(TextureCacheSize(), 3u);

  // The record's other sources.
  CdxTexture* none = nullptr;
  CdxDataTexture album;
  album.SetAlbumSource(3);
  EXPECT_EQ(AcquireTexture(&none, Device(), album), E_NOTIMPL);
  CdxDataTexture embedded;
  embedded.AssignSource(SourceKind::Embedded, Guid(), 0, u"not in any map");
  EXPECT_EQ(AcquireTexture(&none, Device(), embedded), E_POINTER);
  EXPECT_EQ(AcquireTexture(&none, nullptr, FileSource(a)), E_POINTER);
  EXPECT_EQ(CreateEmbeddedTexture(4, Device(), &none, nullptr), E_POINTER);
  EXPECT_EQ(CreateEmbeddedTexture(0, Device(), &none, "abcd"), E_INVALIDARG);
  const std::u16string empty;
  EXPECT_EQ(CreateFileTexture(&empty, &none, Device()), MakeHr(0x800700E8u));

  const void* png = nullptr;
  uint32_t size = 0;
  ASSERT_EQ(LoadPngResource(kPictureLoadFailed, &png, &size), S_OK);
  ASSERT_EQ(CreateEmbeddedTexture(size, Device(), &none, png), S_OK);
  EXPECT_EQ(none->texture->Width(), 48u);
  EXPECT_TRUE(none->path.empty());

  ReleaseAllTextures();
  EXPECT_EQ(TextureCacheSize(), 0u);
}

TEST_F(TextureTest, FolderSourcesShareOneShuffledList) {
  for (const char* name : {"p1.bmp", "p2.bmp", "p3.bmp"}) Write(std::string("pics/") + name, Bmp(4, 4));
  Write("pics/notes.txt", "no picture");
  std::filesystem::create_directories(folder_ + "/pics/sub.bmp");
  std::filesystem::create_directories(folder_ + "/empty/inner");
  Write("empty/readme.txt", "none");

  CdxTexture* one = nullptr;
  CdxTexture* two = nullptr;
  ASSERT_EQ(AcquireTexture(&one, Device(), FolderSource(Folder("pics"))), S_OK);
  ASSERT_EQ(AcquireTexture(&two, Device(), FolderSource(Folder("pics"))), S_OK);
  ASSERT_NE(one, two);
  EXPECT_EQ(one->folder, Folder("pics/"));
  std::vector<std::u16string> shown = {one->path, two->path};
  ASSERT_EQ(LoadNextFolderPicture(Device(), one), S_OK);
  shown.push_back(one->path);
  ASSERT_EQ(LoadNextFolderPicture(Device(), two), S_OK);
  shown.push_back(two->path);
  // Both entries step one cursor through the three pictures.
  EXPECT_NE(shown[0], shown[1]);
  EXPECT_NE(shown[1], shown[2]);
  EXPECT_NE(shown[0], shown[2]);
  EXPECT_EQ(shown[3], shown[0]);

  // A picture still in use stays.
  one->AddPendingUse();
  one->AddPendingUse();
  const std::u16string before = one->path;
  EXPECT_EQ(LoadNextFolderPicture(Device(), one), S_FALSE);
  EXPECT_EQ(one->path, before);
  EXPECT_EQ(one->PendingUses(), 1u);

  CdxTexture* empty = nullptr;
  EXPECT_EQ(AcquireTexture(&empty, Device(), FolderSource(Folder("empty"))), S_FALSE);
  ASSERT_TRUE(empty && empty->texture);
  EXPECT_EQ(empty->texture->Width(), 48u);
}

TEST_F(TextureTest, VideoMemoryLadder) {
  // A big picture is first asked for at half its size.
  Device()->SetVideoMemoryBudget(8u << 20);
  CdxTexture* big = nullptr;
  EXPECT_EQ(AcquireTexture(&big, Device(), FileSource(Write("big.bmp", Bmp(2000, 1500, false)))), S_FALSE);
  std::vector<std::string> lines = LogLines();
  const int half = FindLine(lines, {"DOUTVMEM  ", "big.bmp\", 2000x1500 (half.1)"});
  ASSERT_NE(half, -1);
  EXPECT_NE(FindLine(lines, {"big.bmp\", 1000x750 (FAILED)"}, half), -1);  // decoding the cut file fails
  ReleaseAllTextures();
  ClearLog();

  // A smaller one halves the largest full-size picture of the cache first, but
  // never the one being loaded, and the ladder ends.
  Device()->SetVideoMemoryBudget(uint64_t{Device()->Memory()->Used()} + 200 * 1024);
  CdxTexture* small = nullptr;
  ASSERT_EQ(AcquireTexture(&small, Device(), FileSource(Write("small.bmp", Bmp(64, 64)))), S_OK);
  EXPECT_EQ(small->loadedSize, small->naturalSize);
  CdxTexture* wide = nullptr;
  EXPECT_EQ(AcquireTexture(&wide, Device(), FileSource(Write("wide.bmp", Bmp(600, 400, false)))), S_FALSE);
  lines = LogLines();
  int at = 0;
  for (const char* step : {"600x400 (compress)", "CdxTexture::Compress \"", "600x400 (retry)", "600x400 (compress)",
                           "600x400 (half.2)", "300x200 (compress)", "300x200 (FAILED)"}) {
    at = FindLine(lines, {step}, at);
    ASSERT_NE(at, -1) << step;
    ++at;
  }
  EXPECT_NE(FindLine(lines, {"CdxTexture::Compress \"", "small.bmp"}), -1);
  EXPECT_EQ(std::count_if(lines.begin(), lines.end(),
                          [](const std::string& l) { return l.find("CdxTexture::Compress") != std::string::npos; }),
            1);
  EXPECT_EQ(small->texture->Width(), 32u);
  EXPECT_NE(small->loadedSize, small->naturalSize);

  // The memory picture is loaded once and stands in for later shortages.
  EXPECT_EQ(SharedMemoryErrorTexture(), wide);
  const size_t entries = TextureCacheSize();
  CdxTexture* other = nullptr;
  EXPECT_EQ(AcquireTexture(&other, Device(), FileSource(Write("other.bmp", Bmp(600, 400, false)))), S_FALSE);
  EXPECT_EQ(other, wide);
  EXPECT_EQ(TextureCacheSize(), entries);
}

TEST_F(TextureTest, DownloadsExpireAtLocalMidnight) {
  LoopbackHttpServer server;
  server.Set("/pic.bmp", Route{200, Bmp(8, 8), {}});
  const std::u16string url = server.Url16("/pic.bmp");
  CdxDataTexture source;
  source.SetSourceUrl(url);
  std::u16string base;
  ASSERT_EQ(DownloadCache::BaseName(url, base), S_OK);
  auto expiry = [&] {
    uint8_t b[8] = {};
    DWORD size = 8;
    EXPECT_EQ(nsTolvar::ReadSettingBinary(HKEY_CURRENT_USER, false, u"Vexmora", u"Prismadel", u"Downloads",
                                          (base + u"-0001.tex.tte").c_str(), b, &size),
              S_OK);
    int64_t v = 0;
    for (int i = 7; i >= 0; --i) v = (v << 8) | b[i];
    return v;
  };

  const int64_t lateEvening = 1700006370;  // 2023-11-14 23:59:30 UTC
  clock_.Set(lateEvening);
  CdxTexture* entry = nullptr;
  ASSERT_EQ(AcquireTexture(&entry, Device(), source), S_OK);
  EXPECT_EQ(entry->texture->Width(), 8u);
  EXPECT_EQ(expiry(), lateEvening + 30);

  ReleaseAllTextures();
  ASSERT_EQ(AcquireTexture(&entry, Device(), source), S_OK);
  EXPECT_EQ(server.RequestCount(), 1);  // still fresh

  clock_.Advance(30);  // midnight
  ReleaseAllTextures();
  ASSERT_EQ(AcquireTexture(&entry, Device(), source), S_OK);
  EXPECT_EQ(server.RequestCount(), 2);
  EXPECT_EQ(expiry(), lateEvening + 30 + 86400);

  // No copy and no download: nothing is made. The rest of this build takes
  // the failure without asking again; the next build tries again.
  CdxDataTexture dead;
  dead.SetSourceUrl(server.Url16("/missing.bmp"));
  const size_t entries = TextureCacheSize();
  const int asked = server.RequestCount();
  for (int use = 0; use < 3; ++use) {
    EXPECT_EQ(AcquireTexture(&entry, Device(), dead), E_UNEXPECTED);
    EXPECT_EQ(entry, nullptr);
  }
  EXPECT_EQ(TextureCacheSize(), entries);
  EXPECT_EQ(server.RequestCount(), asked + 1);
  EXPECT_NE(FindLine(LogLines(), {"0x800700E8", "Picture::Download FAILED download", "missing.bmp"}), -1);
  ReleaseAllTextures();
  EXPECT_EQ(AcquireTexture(&entry, Device(), dead), E_UNEXPECTED);
  EXPECT_EQ(server.RequestCount(), asked + 2);
}

TEST_F(TextureTest, DeadAddressesShareOneLimitForTheWholeBuild) {
  LoopbackHttpServer server;
  Route silent;
  silent.silent = true;
  constexpr int kAddresses = 20;
  for (int n = 0; n < kAddresses; ++n) server.Set("/dead" + std::to_string(n) + ".bmp", silent);
  {
    const SceneDownloadTime build;
    for (int n = 0; n < kAddresses; ++n) {
      CdxDataTexture dead;
      dead.SetSourceUrl(server.Url16("/dead" + std::to_string(n) + ".bmp"));
      CdxTexture* entry = nullptr;
      EXPECT_EQ(AcquireTexture(&entry, Device(), dead), E_UNEXPECTED) << n;
    }
  }
  // Each silent server is given up after a few seconds; once the build's time
  // is spent the rest are taken as failed without being asked.
  EXPECT_GE(server.RequestCount(), 1);
  EXPECT_LE(server.RequestCount(), static_cast<int>(kSceneDownloadSeconds / 2) + 1);
  EXPECT_NE(FindLine(LogLines(), {"0x80072EE2", "Picture::Download FAILED download", "dead19.bmp"}), -1);
  ReleaseAllTextures();
}

namespace {
std::atomic<bool> g_quitAsked{false};
bool QuitAsked() { return g_quitAsked.load(); }
}  // namespace

// The player's download abort (the hook a quit or the input that ends the run
// raises) cuts a picture's download where it stands: called while the body
// trickles in, the download ends with the abort's status, not the one of the
// scene build's low-speed limit three seconds on, nor a finished transfer;
// nothing is left in the cache in the picture's name.
TEST_F(TextureTest, TheAbortCutsAPictureDownloadMidTransfer) {
  LoopbackHttpServer server;
  Route trickle{200, Bmp(64, 64), {}};
  trickle.slowMsPerByte = 5;
  server.Set("/trickle.bmp", trickle);
  const std::u16string url = server.Url16("/trickle.bmp");
  CdxDataTexture source;
  source.SetSourceUrl(url);

  platform::net::SetAbortHook(&QuitAsked);
  std::thread quit([&] {
    while (server.RequestCount() == 0) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    // The head and the first bytes of the body are there by then.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    g_quitAsked = true;
  });
  CdxTexture* entry = nullptr;
  {
    const SceneDownloadTime build;
    EXPECT_EQ(AcquireTexture(&entry, Device(), source), E_UNEXPECTED);
  }
  quit.join();
  platform::net::SetAbortHook(nullptr);
  g_quitAsked = false;
  EXPECT_EQ(entry, nullptr);
  EXPECT_EQ(server.RequestCount(), 1);
  EXPECT_NE(FindLine(LogLines(), {"0x80072EF1", "Picture::Download FAILED download", "trickle.bmp"}), -1);
  std::u16string base;
  ASSERT_EQ(DownloadCache::BaseName(url, base), S_OK);
  const std::string name = platform::Utf16ToUtf8(base);
  for (const auto& file : std::filesystem::directory_iterator(
           platform::Utf16ToUtf8(DownloadCache::TempFolder() + DownloadCache::RelativeDataPath()))) {
    EXPECT_EQ(file.path().filename().string().find(name), std::string::npos) << file.path();
  }
}
