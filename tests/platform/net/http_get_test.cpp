/*
 * Tests HttpGet against a LoopbackHttpServer on 127.0.0.1. Each test sets routes, fetches through
 * Get, which collects the body through the sink and reads the status, and then checks the HRESULT.
 * The cases cover redirects with and without following, scheme refusal (also after a redirect),
 * transfers that are cut, slow or oversized under the Short limits, a port where nothing listens,
 * failing or empty sinks, and the abort hook set through SetAbortHook.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "platform/net/http_get.h"
#include "platform/net/loopback_http_server.h"

using namespace platform::net;
using testing_net::LoopbackHttpServer;
using testing_net::Route;

namespace {

struct Outcome {
  HRESULT hr;
  long status;
  std::string body;
};

Outcome Get(const std::string& url, HttpLimits limits = {}, bool follow = true) {
  HttpRequest request;
  request.url = url;
  request.userAgent = "tester/1";
  request.followRedirects = follow;
  request.limits = limits;
  Outcome o{S_OK, 0, {}};
  // The sink appends every chunk and returns S_OK, so the transfer continues; o.hr is then
  // overwritten by HttpGet's result.
  o.hr = HttpGet(
      request,
      [&](long, const char* data, size_t size) {
        o.body.append(data, size);
        return S_OK;
      },
      &o.status);
  return o;
}

// At 100 ms per byte the /slow route sends about 10 bytes/s, below 100 bytes/s for 1 s, so it
// times out. The 64 KiB cap lies below both the 200 KiB unannounced body and the 1 GiB announced
// length.
HttpLimits Short() {
  HttpLimits l;
  l.connectTimeoutSeconds = 2;
  l.lowSpeedBytesPerSecond = 100;
  l.lowSpeedSeconds = 1;
  l.totalTimeoutSeconds = 10;
  l.maxBodyBytes = 64 * 1024;
  return l;
}

}  // namespace

TEST(HttpGet, BodyStatusAndRedirects) {
  LoopbackHttpServer server;
  server.Set("/ok", Route{200, "hello", {}});
  server.Set("/moved", Route{302, "", {"Location: /ok"}});
  server.Set("/empty", Route{200, "", {}});

  Outcome ok = Get(server.Url("/ok"));
  EXPECT_EQ(ok.hr, S_OK);
  EXPECT_EQ(ok.status, 200);
  EXPECT_EQ(ok.body, "hello");
  EXPECT_NE(server.Requests().back().find("User-Agent: tester/1"), std::string::npos);

  Outcome missing = Get(server.Url("/nothing"));
  EXPECT_EQ(missing.hr, S_OK);  // the status is the caller's to judge
  EXPECT_EQ(missing.status, 404);

  Outcome moved = Get(server.Url("/moved"));
  EXPECT_EQ(moved.hr, S_OK);
  EXPECT_EQ(moved.status, 200);
  EXPECT_EQ(moved.body, "hello");

  Outcome stay = Get(server.Url("/moved"), {}, false);
  EXPECT_EQ(stay.hr, S_OK);
  EXPECT_EQ(stay.status, 302);

  Outcome empty = Get(server.Url("/empty"));
  EXPECT_EQ(empty.hr, S_OK);
  EXPECT_TRUE(empty.body.empty());
}

TEST(HttpGet, RefusesOtherSchemesAlsoOnRedirect) {
  LoopbackHttpServer server;
  server.Set("/to-file", Route{302, "", {"Location: file:///etc/passwd"}});
  server.Set("/to-ftp", Route{301, "", {"Location: ftp://127.0.0.1/x"}});
  const HRESULT scheme = HRESULT_FROM_WIN32(ERROR_INTERNET_UNRECOGNIZED_SCHEME);
  for (const std::string& url : {server.Url("/to-file"), server.Url("/to-ftp"), std::string("file:///etc/passwd"),
                                  std::string("ftp://127.0.0.1/")}) {
    Outcome o = Get(url);
    EXPECT_EQ(o.hr, scheme) << url;
    EXPECT_TRUE(o.body.empty()) << url;
  }
}

TEST(HttpGet, BrokenSlowAndOversizedTransfersFail) {
  LoopbackHttpServer server;
  const std::string big(200 * 1024, 'x');
  // /cut announces 5000 bytes but closes after 1000. /huge-announced announces 1 << 30 bytes while
  // sending 4. /huge-unannounced, at -2, sends no Content-Length, so the cap must be enforced
  // while the body is read.
  server.Set("/cut", Route{200, std::string(5000, 'a'), {}, -1, 1000});
  server.Set("/slow", Route{200, std::string(400, 's'), {}, -1, -1, 100});
  server.Set("/huge-announced", Route{200, "tiny", {}, 1LL << 30, 4});
  server.Set("/huge-unannounced", Route{200, big, {}, -2});
  struct Case {
    const char* path;
    uint32_t error;
  } cases[] = {
      {"/cut", ERROR_INTERNET_CONNECTION_RESET},
      {"/slow", ERROR_INTERNET_TIMEOUT},
      {"/huge-announced", ERROR_FILE_TOO_LARGE},
      {"/huge-unannounced", ERROR_FILE_TOO_LARGE},
  };
  for (const Case& c : cases) {
    Outcome o = Get(server.Url(c.path), Short());
    EXPECT_EQ(o.hr, HRESULT_FROM_WIN32(c.error)) << c.path;
    // Whatever the error, the body collected never grows past the cap.
    EXPECT_LE(o.body.size(), Short().maxBodyBytes) << c.path;
  }
}

TEST(HttpGet, DeadAddressAndSinkFailure) {
  // A port that was just free: nothing listens there.
  int port;
  {
    LoopbackHttpServer probe;
    port = std::stoi(probe.Url("").substr(17));
  }
  Outcome dead = Get("http://127.0.0.1:" + std::to_string(port) + "/", Short());
  EXPECT_EQ(dead.hr, HRESULT_FROM_WIN32(ERROR_INTERNET_CANNOT_CONNECT));

  LoopbackHttpServer server;
  server.Set("/ok", Route{200, "hello", {}});
  HttpRequest request;
  request.url = server.Url("/ok");
  long status = 0;
  // The sink's own error is returned unchanged; a default-constructed BodySink gives E_POINTER.
  EXPECT_EQ(HttpGet(request, [](long, const char*, size_t) { return E_ACCESSDENIED; }, &status), E_ACCESSDENIED);
  EXPECT_EQ(HttpGet(request, BodySink(), &status), E_POINTER);
}

namespace {
// The flag is shared between the test thread and the quit thread, hence atomic.
std::atomic<bool> g_abort{false};
bool AbortNow() { return g_abort.load(); }
}  // namespace

TEST(HttpGet, AbortHookEndsAWaitingTransfer) {
  LoopbackHttpServer server;
  // /silent reads the request and never answers; /trickle sends 100000 bytes at 40 ms each.
  server.Set("/silent", Route{200, "", {}, -1, -1, 0, true});
  server.Set("/trickle", Route{200, std::string(100000, 't'), {}, -1, -1, 40});
  // Limits far beyond the test's run: only the hook can end these transfers.
  HttpLimits patient;
  patient.lowSpeedBytesPerSecond = 1;
  patient.lowSpeedSeconds = 600;
  SetAbortHook(&AbortNow);
  for (const char* path : {"/silent", "/trickle"}) {
    g_abort = false;
    const int before = server.RequestCount();
    // The quit thread waits until the server has logged this request, so the abort lands during
    // the transfer, not before it.
    std::thread quit([&] {
      while (server.RequestCount() == before) std::this_thread::sleep_for(std::chrono::milliseconds(10));
      g_abort = true;
    });
    const Outcome o = Get(server.Url(path), patient);
    quit.join();
    EXPECT_EQ(o.hr, HRESULT_FROM_WIN32(ERROR_INTERNET_OPERATION_CANCELLED)) << path;
  }
  // Once the flag is up no transfer starts.
  const int before = server.RequestCount();
  // With the flag still raised, the call is cancelled and the server sees no new request.
  EXPECT_EQ(Get(server.Url("/trickle"), patient).hr, HRESULT_FROM_WIN32(ERROR_INTERNET_OPERATION_CANCELLED));
  EXPECT_EQ(server.RequestCount(), before);
  // The hook and the flag are reset so that later tests run without them.
  SetAbortHook(nullptr);
  g_abort = false;
}
