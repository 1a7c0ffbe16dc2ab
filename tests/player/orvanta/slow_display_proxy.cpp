// slow_display_proxy NUMBER DELAY_MS [UPSTREAM_NUMBER [TURN_AWAY]]: an X
// display :NUMBER (the socket /tmp/.X11-unix/XNUMBER) that takes each
// connection at once and answers it late, as a server on a loaded machine
// does: what the server UPSTREAM_NUMBER says goes to the client only DELAY_MS
// after the connection was taken, then as it comes. Without UPSTREAM_NUMBER it
// never answers. The first TURN_AWAY connections are closed at once, as a
// server starting up or too busy turns one away.
// Prints "ready" once it listens; ends when its standard input closes.
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>

namespace {

int Listen(const std::string& path) {
  const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  std::snprintf(address.sun_path, sizeof address.sun_path, "%s", path.c_str());
  ::unlink(path.c_str());
  if (fd < 0 || ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 || ::listen(fd, 16) != 0) {
    std::perror("slow_display_proxy: listen");
    std::exit(1);
  }
  return fd;
}

int Connect(const std::string& path) {
  const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  std::snprintf(address.sun_path, sizeof address.sun_path, "%s", path.c_str());
  if (fd >= 0 && ::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0) return fd;
  if (fd >= 0) ::close(fd);
  return -1;
}

bool WriteAll(int fd, const char* data, ssize_t size) {
  while (size > 0) {
    const ssize_t n = ::write(fd, data, size_t(size));
    if (n <= 0) return false;
    data += n, size -= n;
  }
  return true;
}

// Copies `from` to `to` until either ends, nothing before `notBefore`.
void Relay(int from, int to, std::chrono::steady_clock::time_point notBefore) {
  char buffer[65536];
  for (;;) {
    const ssize_t n = ::read(from, buffer, sizeof buffer);
    if (n <= 0) break;
    std::this_thread::sleep_until(notBefore);
    if (!WriteAll(to, buffer, n)) break;
  }
  ::shutdown(to, SHUT_WR);
  ::shutdown(from, SHUT_RD);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: slow_display_proxy NUMBER DELAY_MS [UPSTREAM_NUMBER [TURN_AWAY]]\n");
    return 2;
  }
  const std::string path = std::string("/tmp/.X11-unix/X") + argv[1];
  const auto delay = std::chrono::milliseconds(std::atoi(argv[2]));
  const std::string upstream = argc > 3 ? std::string("/tmp/.X11-unix/X") + argv[3] : "";
  int turnAway = argc > 4 ? std::atoi(argv[4]) : 0;
  ::mkdir("/tmp/.X11-unix", 01777);
  const int listener = Listen(path);
  std::printf("ready\n");
  std::fflush(stdout);
  for (;;) {
    pollfd fds[2] = {{listener, POLLIN, 0}, {STDIN_FILENO, POLLIN, 0}};
    if (::poll(fds, 2, -1) < 0) continue;
    if (fds[1].revents) {
      char c;
      if (::read(STDIN_FILENO, &c, 1) <= 0) break;
    }
    if (!(fds[0].revents & POLLIN)) continue;
    const int client = ::accept4(listener, nullptr, nullptr, SOCK_CLOEXEC);
    if (client < 0) continue;
    if (turnAway > 0) {
      --turnAway;
      ::close(client);
      continue;
    }
    const auto answerAt = std::chrono::steady_clock::now() + delay;
    if (upstream.empty()) continue;  // taken, never answered (kept open until the end)
    const int server = Connect(upstream);
    if (server < 0) {
      ::close(client);
      continue;
    }
    std::thread([client, server] { Relay(client, server, {}); }).detach();
    std::thread([client, server, answerAt] { Relay(server, client, answerAt); }).detach();
  }
  ::unlink(path.c_str());
  return 0;
}
