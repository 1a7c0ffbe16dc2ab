// Several processes share one store: what one writes the others read, are
// told about, and never see half-written.
#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <thread>

#include "platform/registry/key_change_notifier.h"
#include "registry_fixture.h"

using namespace platform::registry;

namespace {

constexpr const char16_t* kKey = u"Software\\Vexmora\\Prismadel\\Shared";

// Runs `body` in a forked child, which ends with _exit (no test machinery).
template <typename F>
pid_t Fork(F body) {
  const pid_t pid = fork();
  if (pid == 0) {
    body();
    _exit(0);
  }
  return pid;
}

int WaitExit(pid_t pid) {
  int status = 0;
  waitpid(pid, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

}  // namespace

TEST_F(RegistryTest, ValueWrittenByAnotherProcessIsReadAndNotified) {
  HKEY key = Create(HKEY_CURRENT_USER, kKey);
  std::unique_ptr<KeyChangeNotifier> notifier;
  ASSERT_EQ(KeyChangeNotifier::Open(key, nullptr, notifier), 0);

  const pid_t child = Fork([] {
    HKEY k;
    if (RegOpenKeyExW(HKEY_CURRENT_USER, kKey, 0, KEY_SET_VALUE, &k) != 0) _exit(1);
    DWORD v = 42;
    _exit(RegSetValueExW(k, u"FromChild", 0, REG_DWORD, reinterpret_cast<uint8_t*>(&v), 4) ? 2 : 0);
  });
  ASSERT_EQ(WaitExit(child), 0);

  pollfd p{notifier->fd(), POLLIN, 0};
  ASSERT_EQ(poll(&p, 1, 10000), 1);
  EXPECT_TRUE(notifier->ConsumeEvents());
  EXPECT_FALSE(notifier->ConsumeEvents());  // one batch, one notification
  EXPECT_EQ(GetDword(key, u"FromChild"), 42u);
  RegCloseKey(key);
}

// A writer killed at any moment leaves either the old or the new value: the
// reader checks every value it sees while the writer runs and after its death.
TEST_F(RegistryTest, KilledWriterNeverLeavesATornValue) {
  constexpr size_t kSize = 256 * 1024;
  HKEY key = Create(HKEY_CURRENT_USER, kKey);
  const std::string first(kSize, 'A');
  ASSERT_EQ(RegSetValueExW(key, u"Blob", 0, REG_BINARY, reinterpret_cast<const uint8_t*>(first.data()),
                           kSize), 0);

  int ready[2];
  ASSERT_EQ(pipe(ready), 0);
  const pid_t writer = Fork([&] {
    HKEY k;
    if (RegOpenKeyExW(HKEY_CURRENT_USER, kKey, 0, KEY_SET_VALUE, &k) != 0) _exit(1);
    std::string data(kSize, 'B');
    for (unsigned i = 0;; ++i) {
      std::fill(data.begin(), data.end(), static_cast<char>('B' + i % 20));
      RegSetValueExW(k, u"Blob", 0, REG_BINARY, reinterpret_cast<const uint8_t*>(data.data()), kSize);
      if (i == 3) (void)!write(ready[1], "x", 1);
    }
  });
  close(ready[1]);
  char c;
  ASSERT_EQ(read(ready[0], &c, 1), 1);  // the writer is well into its loop
  close(ready[0]);

  auto checkWhole = [&] {
    std::string got(kSize + 16, '\0');
    DWORD size = static_cast<DWORD>(got.size());
    ASSERT_EQ(RegQueryValueExW(key, u"blob", nullptr, nullptr, reinterpret_cast<uint8_t*>(got.data()), &size), 0);
    ASSERT_EQ(size, kSize);
    got.resize(size);
    EXPECT_EQ(got.find_first_not_of(got[0]), std::string::npos) << "torn value";
  };
  for (int i = 0; i < 20; ++i) checkWhole();
  kill(writer, SIGKILL);
  EXPECT_EQ(WaitExit(writer), 128 + SIGKILL);
  checkWhole();
  // The next write of the value clears what dead writers left beside it; a
  // young file may be a live writer's, a locked one is, and another user's
  // file is not this one's to remove.
  const std::string folder = root_ + "/HKCU/software/vexmora/prismadel/shared/";
  const std::string stale = folder + ".blob.v.0badf00d.tmp", fresh = folder + ".blob.v.00c0ffee.tmp",
                    held = folder + ".blob.v.0000beef.tmp", foreign = folder + ".blob.v.0000f00d.tmp";
  for (const std::string& path : {stale, fresh, held, foreign}) std::ofstream(path) << "left";
  const timespec hourAgo[2] = {{time(nullptr) - 3600, 0}, {time(nullptr) - 3600, 0}};
  for (const std::string& path : {stale, held, foreign}) ASSERT_EQ(utimensat(AT_FDCWD, path.c_str(), hourAgo, 0), 0);
  const int heldFd = open(held.c_str(), O_RDONLY | O_CLOEXEC);
  ASSERT_GE(heldFd, 0);
  ASSERT_EQ(flock(heldFd, LOCK_EX | LOCK_NB), 0);
  const bool canGiveAway = geteuid() == 0 && chown(foreign.c_str(), 65534, 65534) == 0;
  // A writer lists a folder's leftovers at most every few seconds; the killed
  // writer's last listing must be out of date before the next write looks.
  std::this_thread::sleep_for(std::chrono::seconds(6));
  ASSERT_EQ(RegSetValueExW(key, u"Blob", 0, REG_BINARY, reinterpret_cast<const uint8_t*>(first.data()), kSize), 0);
  EXPECT_FALSE(std::filesystem::exists(stale));
  EXPECT_TRUE(std::filesystem::exists(fresh));
  EXPECT_TRUE(std::filesystem::exists(held));
  if (canGiveAway) {
    EXPECT_TRUE(std::filesystem::exists(foreign));
  }
  close(heldFd);
  RegCloseKey(key);
  if (!canGiveAway) GTEST_SKIP() << "another user's file needs root to make";
}

#ifdef PRISMADEL_REG_TOOL
TEST_F(RegistryTest, CommandLineToolShowsWhatWasWritten) {
  HKEY key = Create(HKEY_CURRENT_USER, u"Software\\Vexmora\\Prismadel\\Settings");
  ASSERT_EQ(SetDword(key, u"QualityResolution", 7), 0);
  ASSERT_EQ(SetText(key, u"Folder", u"/opt/p"), 0);
  RegCloseKey(key);

  auto run = [](const std::string& args) {
    std::string out;
    FILE* f = popen((std::string(PRISMADEL_REG_TOOL) + " " + args + " 2>&1").c_str(), "r");
    if (!f) return out;
    char buf[4096];
    size_t n;
    while ((n = fread(buf, 1, sizeof buf, f)) > 0) out.append(buf, n);
    out += "exit=" + std::to_string(WEXITSTATUS(pclose(f)));
    return out;
  };
  const std::string dump = run("dump HKCU");
  EXPECT_NE(dump.find("[HKEY_CURRENT_USER\\Software\\Vexmora\\Prismadel\\Settings]\n"
                      "\"Folder\"=\"/opt/p\"\n"
                      "\"QualityResolution\"=dword:00000007\n"), std::string::npos) << dump;
  EXPECT_EQ(run("get 'HKCU\\Software\\Vexmora\\Prismadel\\Settings' qualityresolution"),
            "\"QualityResolution\"=dword:00000007\nexit=0");
  EXPECT_EQ(run("set 'HKCU\\Software\\Vexmora\\Prismadel\\Settings' Mode dword:0000000a"), "exit=0");
  EXPECT_EQ(run("set 'HKLM\\Software\\X' Mode 'hex:0,1'").substr(0, 6), "prisma");  // bad hex is refused
  HKEY settings;
  ASSERT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, u"Software\\Vexmora\\Prismadel\\Settings", 0, KEY_READ, &settings), 0);
  EXPECT_EQ(GetDword(settings, u"Mode"), 10u);
  EXPECT_EQ(run("delete 'HKCU\\Software\\Vexmora\\Prismadel\\Settings' Mode"), "exit=0");
  LONG err;
  GetDword(settings, u"Mode", &err);
  EXPECT_EQ(err, LONG(ERROR_FILE_NOT_FOUND));
  EXPECT_NE(run("get 'HKCU\\Software\\Vexmora\\Prismadel\\Settings' Mode").find("exit=1"), std::string::npos);
  RegCloseKey(settings);

  // Failures say why in words; a value file that cannot be read is reported,
  // the default value is shown, and a whole root is only deleted with --force.
  EXPECT_EQ(run("get 'HKCU\\Software\\Absent' X"),
            "prismadel-reg: cannot open HKCU\\Software\\Absent: no such key or value (error 2)\nexit=1");
  EXPECT_EQ(run("set 'HKCU\\Software\\Vexmora\\Prismadel\\Settings' @ '\"dflt\"'"), "exit=0");
  const std::string folder = root_ + "/HKCU/software/vexmora/prismadel/settings/";
  std::ofstream(folder + "broken.v") << "\"Broken\"=dword:zz\n";
  const std::string damaged = run("dump 'HKCU\\Software\\Vexmora\\Prismadel\\Settings'");
  EXPECT_NE(damaged.find("@=\"dflt\"\n"), std::string::npos) << damaged;
  EXPECT_NE(damaged.find(folder + "broken.v in [HKEY_CURRENT_USER\\Software\\Vexmora\\Prismadel\\Settings]"
                         " cannot be read: damaged value file"), std::string::npos) << damaged;
  EXPECT_NE(damaged.find("exit=1"), std::string::npos) << damaged;
  EXPECT_EQ(run("delete HKCU"), "prismadel-reg: deleting all of HKEY_CURRENT_USER needs --force\nexit=2");
  EXPECT_TRUE(std::filesystem::exists(folder + "broken.v"));
  EXPECT_EQ(run("delete --force HKCU"), "exit=0");
  EXPECT_EQ(run("dump HKCU"), "[HKEY_CURRENT_USER]\n\nexit=0");
}
#endif
