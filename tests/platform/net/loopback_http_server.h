// A small HTTP/1.1 server on 127.0.0.1 for tests: fixed routes, one connection
// at a time (or each on its own thread, for clients that ask side by side), and the faults downloads must survive (a body cut short, a slow
// body, an announced body far above any cap, redirects, a server that never
// answers).
#pragma once

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <stdlib.h>

#include <atomic>
#include <chrono>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace testing_net {

struct Route {
  int status = 200;
  std::string body;
  std::vector<std::string> headers;  // extra "Name: value" lines
  // Content-Length announced; -1: the body's size, -2: none (the body ends
  // when the connection closes).
  long long contentLength = -1;
  // Stop after this many body bytes and close (-1: send it all).
  long long cutAfter = -1;
  // Pause between single bytes; 0: send at once.
  int slowMsPerByte = 0;
  // Read the request and never answer: the connection stays open until the
  // client closes it or the server stops.
  bool silent = false;
};

class LoopbackHttpServer {
 public:
  enum class Serving { OneAtATime, SideBySide };
  explicit LoopbackHttpServer(Serving serving = Serving::OneAtATime) : serving_(serving) {
    // A proxy from the environment would carry the requests elsewhere.
    for (const char* var : {"http_proxy", "https_proxy", "all_proxy", "HTTP_PROXY", "HTTPS_PROXY", "ALL_PROXY"}) {
      ::unsetenv(var);
    }
    listen_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    addr.sin_port = 0;
    ::bind(listen_, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
    ::listen(listen_, 16);
    socklen_t len = sizeof addr;
    ::getsockname(listen_, reinterpret_cast<sockaddr*>(&addr), &len);
    port_ = ntohs(addr.sin_port);
    thread_ = std::thread([this] { Run(); });
  }
  ~LoopbackHttpServer() {
    stop_ = true;
    thread_.join();
    for (std::thread& t : connections_) t.join();
    ::close(listen_);
  }

  void Set(const std::string& path, Route route) {
    std::lock_guard<std::mutex> lock(mutex_);
    routes_[path] = std::move(route);
  }
  std::string Url(const std::string& path) const {
    return "http://127.0.0.1:" + std::to_string(port_) + path;
  }
  std::u16string Url16(const std::string& path) const {
    const std::string u = Url(path);
    return std::u16string(u.begin(), u.end());
  }
  // The request heads received so far, in order.
  std::vector<std::string> Requests() {
    std::lock_guard<std::mutex> lock(mutex_);
    return requests_;
  }
  int RequestCount() {
    std::lock_guard<std::mutex> lock(mutex_);
    return static_cast<int>(requests_.size());
  }
  // Connections served to their end (the response sent, or the client gone).
  int FinishedCount() const { return finished_.load(); }

 private:
  void Run() {
    while (!stop_) {
      pollfd p{listen_, POLLIN, 0};
      if (::poll(&p, 1, 50) <= 0) continue;
      const int fd = ::accept4(listen_, nullptr, nullptr, SOCK_CLOEXEC);
      if (fd < 0) continue;
      if (serving_ == Serving::SideBySide) {
        connections_.emplace_back([this, fd] { ServeAndClose(fd); });
      } else {
        ServeAndClose(fd);
      }
    }
  }

  void ServeAndClose(int fd) {
    Serve(fd);
    ::close(fd);
    ++finished_;
  }

  bool SendAll(int fd, const char* data, size_t size) {
    while (size > 0) {
      const ssize_t n = ::send(fd, data, size, MSG_NOSIGNAL);
      if (n <= 0) return false;
      data += n;
      size -= static_cast<size_t>(n);
    }
    return true;
  }

  void Serve(int fd) {
    std::string head;
    char buf[4096];
    while (head.find("\r\n\r\n") == std::string::npos) {
      pollfd p{fd, POLLIN, 0};
      if (stop_ || ::poll(&p, 1, 2000) <= 0) return;
      const ssize_t n = ::recv(fd, buf, sizeof buf, 0);
      if (n <= 0) return;
      head.append(buf, static_cast<size_t>(n));
    }
    const size_t sp1 = head.find(' ');
    const size_t sp2 = head.find(' ', sp1 + 1);
    const std::string path = head.substr(sp1 + 1, sp2 - sp1 - 1);
    Route route;
    {
      std::lock_guard<std::mutex> lock(mutex_);
      requests_.push_back(head);
      auto it = routes_.find(path);
      if (it != routes_.end()) {
        route = it->second;
      } else {
        route.status = 404;
        route.body = "<html><body>Not Found</body></html>";
      }
    }
    if (route.silent) {
      while (!stop_) {
        pollfd p{fd, POLLIN, 0};
        if (::poll(&p, 1, 50) > 0 && ::recv(fd, buf, sizeof buf, 0) <= 0) return;
      }
      return;
    }
    std::string out = "HTTP/1.1 " + std::to_string(route.status) + " X\r\nConnection: close\r\n";
    for (const std::string& h : route.headers) out += h + "\r\n";
    if (route.contentLength == -1) out += "Content-Length: " + std::to_string(route.body.size()) + "\r\n";
    if (route.contentLength >= 0) out += "Content-Length: " + std::to_string(route.contentLength) + "\r\n";
    out += "\r\n";
    if (!SendAll(fd, out.data(), out.size())) return;
    size_t n = route.body.size();
    if (route.cutAfter >= 0 && static_cast<size_t>(route.cutAfter) < n) n = static_cast<size_t>(route.cutAfter);
    if (route.slowMsPerByte == 0) {
      SendAll(fd, route.body.data(), n);
      return;
    }
    for (size_t i = 0; i < n && !stop_; ++i) {
      if (!SendAll(fd, route.body.data() + i, 1)) return;
      std::this_thread::sleep_for(std::chrono::milliseconds(route.slowMsPerByte));
    }
  }

  const Serving serving_;
  int listen_ = -1;
  int port_ = 0;
  std::atomic<bool> stop_{false};
  std::atomic<int> finished_{0};
  std::mutex mutex_;
  std::map<std::string, Route> routes_;
  std::vector<std::string> requests_;
  std::thread thread_;
  std::vector<std::thread> connections_;  // SideBySide: touched by the accepting thread, then the destructor
};

}  // namespace testing_net
