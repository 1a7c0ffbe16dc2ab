// libmendrix.so in child processes, as each kind of host loads it: one call, two
// calls, no display, a display that does not answer, a host with its own wxApp.
#include <dlfcn.h>
#include <gtest/gtest.h>
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "options_library/options_client.h"
#include "platform/core/process.h"

namespace fs = std::filesystem;

namespace {

struct Outcome {
  int exitCode = -1;
  std::string output;
};

// The child's DISPLAY: spawned children inherit this process's variables first.
class DisplayFor {
 public:
  explicit DisplayFor(const std::string& display) : saved_(std::getenv("DISPLAY") ? std::getenv("DISPLAY") : "") {
    if (display.empty()) ::unsetenv("DISPLAY");
    else ::setenv("DISPLAY", display.c_str(), 1);
  }
  ~DisplayFor() { ::setenv("DISPLAY", saved_.c_str(), 1); }

 private:
  std::string saved_;
};

// Reads the host's output until its end, waiting at most `readLimitMs` for
// each piece; `ended` tells whether the end came.
Outcome RunHost(const char* hostVariable, const std::vector<std::string>& calls, const std::string& display,
                const std::vector<std::string>& env, int readLimitMs = 60000, bool* ended = nullptr) {
  DisplayFor scoped(display);
  platform::SpawnOptions options;
  options.argv.push_back(std::getenv(hostVariable));
  for (const std::string& c : calls) options.argv.push_back(c);
  options.pipeStdout = true;
  options.env = env;
  platform::ChildProcess child;
  Outcome outcome;
  if (FAILED(platform::SpawnProcess(options, child))) return outcome;
  char buffer[4096];
  if (ended) *ended = false;
  for (;;) {
    pollfd p{child.StdoutFd(), POLLIN, 0};
    if (::poll(&p, 1, readLimitMs) <= 0) break;
    const ssize_t n = ::read(child.StdoutFd(), buffer, sizeof buffer);
    if (n <= 0) {
      if (ended) *ended = n == 0;
      break;
    }
    outcome.output.append(buffer, static_cast<size_t>(n));
  }
  outcome.exitCode = child.Wait(60000);
  if (outcome.exitCode == -2) {
    child.Kill(9);
    child.Wait();
  }
  return outcome;
}

class LibraryHosts : public ::testing::Test {
 protected:
  void SetUp() override {
    root_ = fs::path(::testing::TempDir()) / ("mendrix_hosts_" + std::to_string(::getpid()));
    fs::remove_all(root_);
    fs::create_directories(root_);
    base_ = {"PRISMADEL_REGISTRY_ROOT=" + (root_ / "registry").string(),
             "XDG_CONFIG_HOME=" + (root_ / "config").string(), "XDG_CACHE_HOME=" + (root_ / "cache").string(),
             "XDG_DATA_HOME=" + (root_ / "data").string(), "PRISMADEL_COMMON_DATA=" + (root_ / "common").string(),
             "MENDRIX_AUTOCLOSE_MS=400", "NO_AT_BRIDGE=1"};
  }
  void TearDown() override { fs::remove_all(root_); }
  fs::path root_;
  std::vector<std::string> base_;
};

const std::string kDisplay = std::getenv("DISPLAY") ? std::getenv("DISPLAY") : "";

// An X display number whose TCP port takes connections and never answers them.
class SilentDisplay {
 public:
  SilentDisplay() {
    for (int n = 40; n < 100 && display_.empty(); ++n) {
      const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
      sockaddr_in address{};
      address.sin_family = AF_INET;
      address.sin_port = htons(static_cast<uint16_t>(6000 + n));
      address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
      if (::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 && ::listen(fd, 8) == 0) {
        fd_ = fd;
        display_ = "127.0.0.1:" + std::to_string(n);
      } else {
        ::close(fd);
      }
    }
  }
  ~SilentDisplay() {
    if (fd_ >= 0) ::close(fd_);
  }
  const std::string& name() const { return display_; }

 private:
  int fd_ = -1;
  std::string display_;
};

}  // namespace

TEST_F(LibraryHosts, EachHostGetsItsResultsAndEndsNormally) {
  struct Case {
    const char* name;
    const char* host;
    std::vector<std::string> calls;
    std::string display;
    std::string expected;
  };
  // A cancelled dialog gives 1; E_FAIL (0x80004005) for an unknown code needs no display;
  // 0x80070578 says there is no display, on every call, without ending the host;
  // 0x800705B4 that one took the connection and did not answer (asked once, for 30 s).
  // The output holds the host's standard error too: the library and the toolkit
  // it starts write nothing there (the host says what failed, once).
  std::vector<Case> cases = {
      {"one call", "MENDRIX_TEST_HOST", {"999", "1103"}, kDisplay,
       "result 999 0x00000000\nresult 1103 0x00000001\n"},
      {"two calls", "MENDRIX_TEST_HOST", {"999", "1103", "1104"}, kDisplay,
       "result 999 0x00000000\nresult 1103 0x00000001\nresult 1104 0x00000001\n"},
      {"launcher form", "MENDRIX_TEST_HOST", {"E:1100", "1104"}, kDisplay,
       "result E:1100 0x00000000\nresult 1104 0x00000001\n"},
      {"no display", "MENDRIX_TEST_HOST", {"999", "5000", "1100", "1103"}, "",
       "result 999 0x00000000\nresult 5000 0x80004005\nresult 1100 0x80070578\nresult 1103 0x80070578\n"},
      {"display that does not answer", "MENDRIX_TEST_HOST", {"999", "1100"}, ":4711",
       "result 999 0x00000000\nresult 1100 0x80070578\n"},
      {"host with its own application", "MENDRIX_TEST_HOST_APP", {"1103", "1000"}, kDisplay,
       "result 1103 0x00000001\nresult 1000 0x00000001\n"},
  };
  ASSERT_FALSE(kDisplay.empty()) << "runs under xvfb-run";
  SilentDisplay silent;
  ASSERT_FALSE(silent.name().empty());
  cases.push_back({"display that takes the connection but never answers", "MENDRIX_TEST_HOST", {"999", "1100", "1103"},
                   silent.name(), "result 999 0x00000000\nresult 1100 0x800705B4\nresult 1103 0x800705B4\n"});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Outcome outcome = RunHost(c.host, c.calls, c.display, base_);
    EXPECT_EQ(outcome.exitCode, 0);
    EXPECT_EQ(outcome.output, c.expected);
  }
}

// "Select as my screen saver" ends by opening the screen-saver settings, a
// window the user may keep open for as long as they like: it gets none of the
// host's output, so a caller reading the host through a pipe sees its end as
// soon as the host ends. Were the settings given the host's output, the read
// would wait for them (a minute here) and give up without the end.
TEST_F(LibraryHosts, TheSettingsOpenedBySelectionDoNotHoldTheCallersOutput) {
  ASSERT_FALSE(kDisplay.empty()) << "runs under xvfb-run";
  const fs::path bin = root_ / "bin", home = root_ / "home", pidFile = root_ / "settings.pid";
  fs::create_directories(bin);
  fs::create_directories(home);
  std::ofstream(bin / "xscreensaver") << "#!/bin/sh\nexit 0\n";
  std::ofstream(bin / "xscreensaver-settings")
      << "#!/bin/sh\necho $$ >'" << pidFile.string() << ".new' && mv '" << pidFile.string() << ".new' '"
      << pidFile.string() << "'\necho settings on standard output\necho settings on standard error >&2\n"
      << "exec sleep 60\n";
  fs::permissions(bin / "xscreensaver", fs::perms::owner_all);
  fs::permissions(bin / "xscreensaver-settings", fs::perms::owner_all);
  std::vector<std::string> env = base_;
  env.push_back("PATH=" + bin.string() + ":" + (std::getenv("PATH") ? std::getenv("PATH") : "/usr/bin:/bin"));
  env.push_back("HOME=" + home.string());
  bool ended = false;
  const Outcome outcome = RunHost("MENDRIX_TEST_HOST", {"X:/opt/prismadel/bin/orvanta"}, kDisplay, env, 20000, &ended);
  // The settings were started (they are ended here, by their own id).
  pid_t settings = 0;
  for (int i = 0; i < 2000 && settings <= 0; ++i) {
    std::ifstream(pidFile) >> settings;
    if (settings <= 0) ::usleep(10 * 1000);
  }
  if (settings > 0) ::kill(settings, SIGTERM);
  EXPECT_GT(settings, 0) << "the selection did not open the settings";
  EXPECT_TRUE(ended) << "the host's output stayed open after it ended";
  EXPECT_EQ(outcome.exitCode, 0);
  EXPECT_EQ(outcome.output, "result X:/opt/prismadel/bin/orvanta 0x00000000\n");
}

// A host killed while its display check waits on a display that never answers
// leaves no process behind: the check's child ends with it.
TEST_F(LibraryHosts, AKilledHostLeavesNoDisplayCheckBehind) {
  SilentDisplay silent;
  ASSERT_FALSE(silent.name().empty());
  // Orphans come to this process, so the check's child can be seen to end.
  ASSERT_EQ(::prctl(PR_SET_CHILD_SUBREAPER, 1), 0);
  DisplayFor scoped(silent.name());
  platform::SpawnOptions options;
  options.argv = {std::getenv("MENDRIX_TEST_HOST"), "999", "1100"};
  options.env = base_;
  platform::ChildProcess host;
  ASSERT_EQ(platform::SpawnProcess(options, host), S_OK);
  const std::string children =
      "/proc/" + std::to_string(host.Pid()) + "/task/" + std::to_string(host.Pid()) + "/children";
  pid_t check = 0;
  for (int i = 0; i < 1000 && check <= 0; ++i) {
    std::ifstream(children) >> check;
    if (check <= 0) ::usleep(10 * 1000);
  }
  ASSERT_GT(check, 0) << "the host started no display check";
  host.Kill(SIGKILL);
  host.Wait();
  bool ended = false;
  for (int i = 0; i < 1000 && !ended; ++i) {
    int status = 0;
    ended = ::waitpid(check, &status, WNOHANG) == check;
    if (!ended) ::usleep(10 * 1000);
  }
  EXPECT_TRUE(ended) << "the display check outlived its host";
  if (!ended) {
    ::kill(check, SIGKILL);
    ::waitpid(check, nullptr, 0);
  }
  ::prctl(PR_SET_CHILD_SUBREAPER, 0);
}

TEST(OptionsClient, MissingLibraryIsAClearResultAndMessage) {
  const fs::path empty = fs::path(::testing::TempDir()) / ("mendrix_none_" + std::to_string(::getpid()));
  fs::create_directories(empty);
  mendrix::client::Entries entries;
  std::string message;
  EXPECT_EQ(mendrix::client::LoadFrom({empty.string()}, &entries, &message), mendrix::client::kLibraryMissing);
  EXPECT_NE(message.find("libmendrix.so"), std::string::npos);
  EXPECT_NE(message.find(empty.string()), std::string::npos);
  EXPECT_EQ(entries.DoOption, nullptr);

  // A library cut short by a broken copy is passed over with its reason, not
  // mapped (which would end the player with a bus error).
  std::ifstream in(fs::path(std::getenv("MENDRIX_TEST_LIBDIR")) / "libmendrix.so", std::ios::binary);
  const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  ASSERT_GT(bytes.size(), 1000u);
  std::ofstream(empty / "libmendrix.so", std::ios::binary)
      .write(bytes.data(), static_cast<std::streamsize>(bytes.size() / 3));
  message.clear();
  // Also when folders after it hold nothing: the damaged library's reason is the one given.
  EXPECT_EQ(mendrix::client::LoadFrom({empty.string(), (empty / "none").string()}, &entries, &message),
            mendrix::client::kLibraryMissing);
  EXPECT_NE(message.find("cut short"), std::string::npos) << message;
  EXPECT_EQ(entries.DoOption, nullptr);
  fs::remove_all(empty);
}

TEST(OptionsClient, EveryEntryPointAnswersNullAndEmptyTextsWithoutAWindow) {
  // The library reads its folders on first use: keep it out of the real home.
  const fs::path root = fs::path(::testing::TempDir()) / ("mendrix_exports_" + std::to_string(::getpid()));
  fs::remove_all(root);
  for (const char* name : {"PRISMADEL_REGISTRY_ROOT", "XDG_CACHE_HOME", "XDG_DATA_HOME", "XDG_CONFIG_HOME"}) {
    ::setenv(name, (root / name).c_str(), 1);
  }
  mendrix::client::Entries e;
  std::string message;
  ASSERT_EQ(mendrix::client::LoadFrom({std::getenv("MENDRIX_TEST_LIBDIR")}, &e, &message), S_OK) << message;
  const int kFail = static_cast<int>(0x80004005u), kInvalid = static_cast<int>(0x80070057u);
  EXPECT_EQ(e.DoOption(2), kFail);
  EXPECT_EQ(e.DoOption(1010), kInvalid);  // no hint id
  EXPECT_EQ(e.DoOptionN(1010, -1), kInvalid);
  EXPECT_EQ(e.DoOptionS(2002, nullptr, nullptr, nullptr), kInvalid);
  EXPECT_EQ(e.DoOptionS(3000, nullptr, "", nullptr), kInvalid);
  EXPECT_EQ(e.DoOptionS(3000, "", "", ""), kFail);  // nothing to open
  EXPECT_EQ(e.DoOptionS(5000, "", nullptr, ""), kFail);
  for (const char* line : {static_cast<const char*>(nullptr), "", "0", "abc", "4294968396"}) {
    e.DoOptionExtW(nullptr, nullptr, line, 0);  // does nothing
  }
  EXPECT_FALSE(e.EnsureCreateProcess(nullptr, false));
  EXPECT_FALSE(e.EnsureCreateProcess("", false));
  EXPECT_FALSE(e.EnsureCreateProcess("/no/such/orvanta /c", false));
  EXPECT_FALSE(e.EnsureShellExecute(nullptr, nullptr, nullptr));
  EXPECT_FALSE(e.EnsureShellExecute("open", "", ""));
  char out[512] = "x";
  EXPECT_EQ(e.GetPreviewDatFileName(nullptr, 512, nullptr), static_cast<int32_t>(0x80004003u));
  EXPECT_EQ(e.GetPreviewDatFileName(out, 0, nullptr), kInvalid);
  EXPECT_EQ(e.GetPreviewDatFileName(out, 512, ""), kInvalid);
  EXPECT_EQ(e.GetPreviewDatFileName(out, 512, "../escape"), kInvalid);
  EXPECT_STREQ(out, "");
  ASSERT_EQ(e.GetPreviewDatFileName(out, 512, nullptr), S_OK);
  EXPECT_EQ(std::string(out), (root / "XDG_CACHE_HOME" / "Vexmora" / "Prismadel" / "Preview.dat").string());
  // The player's hand-over (RunOptionsHandOver) of an unknown code: marks the
  // host as one without its own application (999), then E_FAIL.
  e.DoOption(999);
  EXPECT_EQ(e.DoOption(5000), kFail);
  EXPECT_EQ(e.DoOptionS(2002, nullptr, nullptr, nullptr), kInvalid);
  fs::remove_all(root);
}

TEST(OptionsClient, OnlyTheEntryPointsAreExported) {
  const std::string path = std::string(std::getenv("MENDRIX_TEST_LIBDIR")) + "/libmendrix.so";
  void* handle = ::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  ASSERT_NE(handle, nullptr) << ::dlerror();
  EXPECT_NE(::dlsym(handle, "DoOption"), nullptr);
  // The library's own copies of the foundation, the model and wx glue stay inside.
  for (const char* hidden : {"_ZN7mendrix5StateEv", "_ZN8platform15ModuleResourcesEv", "InitMendrixXmlResource",
                             "_ZN7mendrix18DispatchOptionCodeEiPKDsS1_S1_iRNS_8OptionUiE"}) {
    EXPECT_EQ(::dlsym(handle, hidden), nullptr) << hidden;
  }
  ::dlclose(handle);  // stays loaded (nodelete); the handle count only drops
}

TEST(OptionsClient, SearchesBesideTheProgramFirst) {
  const std::vector<std::string> folders = mendrix::client::SearchFolders();
  ASSERT_GE(folders.size(), 2u);
  EXPECT_EQ(folders[1], folders[0] + "/../lib/prismadel");
}
