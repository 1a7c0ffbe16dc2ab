// slow_display_proxy NUMBER DELAY_MS [UPSTREAM_NUMBER [TURN_AWAY [READ_LATE_MS]]]:
// an X display :NUMBER (the socket /tmp/.X11-unix/XNUMBER) that takes each
// connection at once and answers it late, as a server on a loaded machine
// does: what the server UPSTREAM_NUMBER says goes to the client only DELAY_MS
// after the connection was taken, then as it comes. Without UPSTREAM_NUMBER it
// never answers. The first TURN_AWAY connections are closed at once, as a
// server starting up or too busy turns one away; "+K" turns away the K-th
// connection alone (counted from 1).
// READ_LATE_MS: the server reads late, as a busy one does: it is connected to
// at once, but a client's first request (the connection's set-up) and its end
// reach it only READ_LATE_MS after the client sent them. The proxy then says
// "open N" whenever the number of connections whose end has not yet reached
// the server changes.
// Says "taken N" as it takes the N-th connection, so a test can tell which of
// a client's connections is waiting for its answer.
// Prints "ready" once it listens; ends when its standard input closes.
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <mutex>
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

std::mutex g_openLock;
int g_open = 0;

void SayOpen(int delta) {
  const std::lock_guard lock(g_openLock);
  g_open += delta;
  std::printf("open %d\n", g_open);
  std::fflush(stdout);
}

// Copies `from` to `to` until either ends, nothing before `notBefore`. With
// `late` the first piece and the end go only that long after they came.
void Relay(int from, int to, std::chrono::steady_clock::time_point notBefore,
           std::chrono::milliseconds late = std::chrono::milliseconds(0)) {
  char buffer[65536];
  bool first = true;
  for (;;) {
    const ssize_t n = ::read(from, buffer, sizeof buffer);
    if (n <= 0) break;
    std::this_thread::sleep_until(notBefore);
    if (first) std::this_thread::sleep_for(late);
    first = false;
    if (!WriteAll(to, buffer, n)) break;
  }
  std::this_thread::sleep_for(late);
  ::shutdown(to, SHUT_WR);
  ::shutdown(from, SHUT_RD);
  if (late.count() > 0) SayOpen(-1);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: slow_display_proxy NUMBER DELAY_MS [UPSTREAM_NUMBER [TURN_AWAY [READ_LATE_MS]]]\n");
    return 2;
  }
  const std::string path = std::string("/tmp/.X11-unix/X") + argv[1];
  const auto delay = std::chrono::milliseconds(std::atoi(argv[2]));
  const std::string upstream = argc > 3 ? std::string("/tmp/.X11-unix/X") + argv[3] : "";
  const bool onlyOne = argc > 4 && argv[4][0] == '+';
  int turnAway = argc > 4 ? std::atoi(argv[4] + (onlyOne ? 1 : 0)) : 0;
  const auto readLate = std::chrono::milliseconds(argc > 5 ? std::atoi(argv[5]) : 0);
  int taken = 0;
  // A client that has gone while the server's answer to it was on its way
  // ends that relay (the write fails), not the whole display.
  std::signal(SIGPIPE, SIG_IGN);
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
    ++taken;
    std::printf("taken %d\n", taken);
    std::fflush(stdout);
    if (onlyOne ? taken == turnAway : turnAway > 0) {
      if (!onlyOne) --turnAway;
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
    if (readLate.count() > 0) SayOpen(1);
    std::thread([client, server, readLate] { Relay(client, server, {}, readLate); }).detach();
    std::thread([client, server, answerAt] { Relay(server, client, answerAt); }).detach();
  }
  ::unlink(path.c_str());
  return 0;
}
