// The framework's start skips libdbus's launch of dbus-launch only where it
// cannot succeed: with dbus-launch installed it still runs, and the bus address
// is left as it was found. A process of its own: the video starts once per process.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "platform/gfx/framework/framework.h"

namespace platform::gfx::test {
namespace {

TEST(FrameworkSessionBus, LaunchRunsWhereDbusLaunchIsInstalledAndTheAddressStays) {
  const std::filesystem::path dir =
      std::filesystem::temp_directory_path() / ("session-bus-test-" + std::to_string(getpid()));
  std::filesystem::create_directories(dir);
  const std::string launcher = (dir / "dbus-launch").string(), ran = (dir / "ran").string();
  std::ofstream(launcher) << "#!/bin/sh\ntouch '" << ran << "'\nexit 1\n";
  ASSERT_EQ(chmod(launcher.c_str(), 0755), 0);
  const char* path = std::getenv("PATH");
  setenv("PATH", (dir.string() + ":" + (path ? path : "/usr/bin:/bin")).c_str(), 1);
  setenv("DBUS_SESSION_BUS_ADDRESS", "", 1);  // empty: libdbus looks for the bus as if unset
  unsetenv("XDG_RUNTIME_DIR");

  Framework fw;
  ASSERT_EQ(fw.Init(), S_OK);
  EXPECT_TRUE(std::filesystem::exists(ran)) << "dbus-launch was not run";
  ASSERT_NE(std::getenv("DBUS_SESSION_BUS_ADDRESS"), nullptr);
  EXPECT_EQ(std::string(std::getenv("DBUS_SESSION_BUS_ADDRESS")), "");
  fw.Shutdown();
  std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace platform::gfx::test
