// Whether the system's message bus answers: a listener on its socket does, a
// missing socket and one a bus left behind when it went do not, and an
// address in the environment is taken as given.
#include "platform/core/session_bus.h"

#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <optional>
#include <string>

namespace {

namespace fs = std::filesystem;

// A socket bound at `path`, listening or not; closed with the object.
class BoundSocket {
 public:
  BoundSocket(const std::string& path, bool listening) {
    fd_ = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::strncpy(address.sun_path, path.c_str(), sizeof address.sun_path - 1);
    EXPECT_EQ(::bind(fd_, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0) << path;
    if (listening) {
      EXPECT_EQ(::listen(fd_, 1), 0);
    }
  }
  ~BoundSocket() { ::close(fd_); }

 private:
  int fd_ = -1;
};

TEST(SystemBus, AnswersOnlyWhenSomethingListensOrAnAddressIsGiven) {
  const fs::path dir = fs::temp_directory_path() / ("bus-test-" + std::to_string(::getpid()));
  fs::create_directories(dir);
  const std::string path = (dir / "socket").string();
  const char* given = std::getenv("DBUS_SYSTEM_BUS_ADDRESS");
  const std::string saved = given ? given : "";
  ::unsetenv("DBUS_SYSTEM_BUS_ADDRESS");
  struct Case {
    const char* what;
    bool socket, listening, address, outOfReach;
  };
  for (const Case& c : {Case{"no socket", false, false, false, true},
                        Case{"a socket left behind", true, false, false, true},
                        Case{"a listener", true, true, false, false},
                        Case{"an address given, no socket", false, false, true, false}}) {
    fs::remove(path);
    if (c.address) ::setenv("DBUS_SYSTEM_BUS_ADDRESS", ("unix:path=" + path).c_str(), 1);
    {
      std::optional<BoundSocket> bound;
      if (c.socket) bound.emplace(path, c.listening);
      EXPECT_EQ(platform::SystemBusOutOfReach(path.c_str()), c.outOfReach) << c.what;
      EXPECT_EQ(platform::LocalSocketAnswers(path.c_str()), c.listening) << c.what;
    }
    ::unsetenv("DBUS_SYSTEM_BUS_ADDRESS");
  }
  if (given) ::setenv("DBUS_SYSTEM_BUS_ADDRESS", saved.c_str(), 1);
  fs::remove_all(dir);
}

}  // namespace
