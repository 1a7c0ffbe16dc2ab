#include "foundation/registry_watcher.h"

#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "platform/core/text.h"
#include "platform/registry/registry.h"

extern char** environ;

namespace fs = std::filesystem;
using nsTolvar::CThreadEventWatcher;

namespace {

constexpr char16_t kSettings[] = u"Software\\Vexmora\\Prismadel\\Settings";

// Writes a DWORD value below HKEY_CURRENT_USER, from another process when the
// settings tool is built (the real case: the player and the options library
// write the studio's settings), else from this one.
void WriteDword(const std::string& key, const std::string& name, uint32_t value) {
#ifdef PRISMADEL_REG_TOOL
  char data[32];
  std::snprintf(data, sizeof data, "dword:%08x", value);
  const std::string fullKey = "HKCU\\" + key;
  const char* argv[] = {PRISMADEL_REG_TOOL, "set", fullKey.c_str(), name.c_str(), data, nullptr};
  pid_t pid;
  ASSERT_EQ(posix_spawn(&pid, argv[0], nullptr, nullptr, const_cast<char**>(argv), environ), 0);
  int status = 0;
  ASSERT_EQ(waitpid(pid, &status, 0), pid);
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
#else
  HKEY k;
  ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, platform::Utf8ToUtf16(key).c_str(), 0, nullptr, 0, KEY_WRITE,
                            nullptr, &k, nullptr),
            0);
  ASSERT_EQ(RegSetValueExW(k, platform::Utf8ToUtf16(name).c_str(), 0, REG_DWORD,
                           reinterpret_cast<const uint8_t*>(&value), sizeof value),
            0);
  RegCloseKey(k);
#endif
}

class RegistryWatcherTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string tmpl = (fs::temp_directory_path() / "watcher-XXXXXX").string();
    ASSERT_NE(mkdtemp(tmpl.data()), nullptr);
    root_ = tmpl;
    setenv("PRISMADEL_REGISTRY_ROOT", root_.c_str(), 1);
    handle_ = std::make_shared<platform::PostHandle>(&queue_);
  }
  void TearDown() override { fs::remove_all(root_); }

  // The next message, which must be the settings-changed one.
  void ExpectChangeMessage() {
    platform::QueuePostTarget::Message m{};
    ASSERT_TRUE(queue_.Wait(m, 20000)) << "no message";
    EXPECT_EQ(m.msg, 0x800Fu);
    EXPECT_EQ(m.wParam, 1u);
    EXPECT_EQ(m.lParam, 0);
  }

  fs::path root_;
  platform::QueuePostTarget queue_;
  std::shared_ptr<platform::PostHandle> handle_;
};

TEST_F(RegistryWatcherTest, ChangesOfTheKeyPostButValuesInSubKeysDoNot) {
  const std::string key = "Software\\Vexmora\\Prismadel\\Settings";
  CThreadEventWatcher watcher;
  // The key does not exist yet (a first run): it is created and watched.
  ASSERT_EQ(watcher.AddWatch(handle_, kSettings), S_OK);
  watcher.Start();

  WriteDword(key, "DisplayCaps", 7);
  ExpectChangeMessage();

  WriteDword(key + "\\Sub", "Inner", 1);  // a new sub-key is a change of the key
  ExpectChangeMessage();
  WriteDword(key + "\\Sub", "Inner", 2);  // a value below it is not
  // A second watch is refused and the first goes on working.
  EXPECT_EQ(watcher.AddWatch(handle_, kSettings), nsTolvar::E_WATCHER_ALREADY_WATCHING);
  WriteDword(key, "DisplayCaps", 8);
  ExpectChangeMessage();

  watcher.Stop(false);
  EXPECT_EQ(queue_.Size(), 0u);
}

TEST_F(RegistryWatcherTest, StopBeforeAnyChangePostsNothingAndStartResumes) {
  CThreadEventWatcher watcher;
  ASSERT_EQ(watcher.AddWatch(handle_, kSettings), S_OK);
  watcher.Start();
  watcher.Stop(false);
  EXPECT_EQ(queue_.Size(), 0u);
  watcher.Start();
  WriteDword("Software\\Vexmora\\Prismadel\\Settings", "A", 1);
  ExpectChangeMessage();
}

TEST_F(RegistryWatcherTest, WatchAddedAfterStartIsPickedUp) {
  CThreadEventWatcher watcher;
  watcher.Start();
  ASSERT_EQ(watcher.AddWatch(handle_, kSettings), S_OK);
  WriteDword("Software\\Vexmora\\Prismadel\\Settings", "A", 1);
  ExpectChangeMessage();
}

TEST_F(RegistryWatcherTest, RefusedWatches) {
  CThreadEventWatcher watcher;
  EXPECT_EQ(watcher.AddWatch(nullptr, kSettings), E_HANDLE);
  EXPECT_EQ(watcher.AddWatch(handle_, u"Software\\bad\u0001name"), HRESULT_FROM_WIN32(ERROR_INVALID_PARAMETER));
  EXPECT_EQ(watcher.AddWatch(handle_, kSettings), S_OK);  // the refusals left no watch behind
}

TEST_F(RegistryWatcherTest, StopWithDeleteOnExitFreesTheWatcher) {
  auto* watcher = new CThreadEventWatcher();
  ASSERT_EQ(watcher->AddWatch(handle_, kSettings), S_OK);
  watcher->Start();
  watcher->Stop(true);  // the worker deletes it (the leak checker sees it otherwise)
  (new CThreadEventWatcher())->Stop(true);  // no worker: deleted at once
}

}  // namespace
