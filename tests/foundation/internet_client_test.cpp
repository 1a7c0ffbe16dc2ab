/*
 * Tests InternetClient against a loopback HTTP server whose routes fix, per path, a status, a
 * body, extra headers and further delivery settings. They check how the User-Agent and
 * Accept-Language values are built, downloads into memory, and downloads into a file that must
 * leave the existing file untouched unless the whole body arrived. They also check how that file
 * is replaced and that an abort callback polled during the transfer ends it. TempFolder gives a
 * test its own directory, removed when the test ends, and ShortLimits shrinks the client's limits
 * so the failing routes end within seconds.
 */
#include <gtest/gtest.h>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <ctime>
#include <stdlib.h>
#include <thread>

#include <fstream>
#include <sstream>

#include "foundation/internet_client.h"
#include "platform/core/text.h"
#include "platform/net/loopback_http_server.h"

using namespace nsTolvar;
using testing_net::LoopbackHttpServer;
using testing_net::Route;

namespace {

// The result the tests expect when a transfer gives no usable body: an empty 200 body, a 404, a
// 500, or a redirect that is not followed.
constexpr HRESULT kNoData = MakeHr(0x800700E8u);

// mkdtemp replaces the XXXXXX with a unique suffix and creates the directory. The destructor
// deletes it with everything in it through the shell's rm -rf.
class TempFolder {
 public:
  TempFolder() {
    char tmpl[] = "/tmp/prismadel-inet-XXXXXX";
    path_ = ::mkdtemp(tmpl);
  }
  ~TempFolder() { std::system(("rm -rf '" + path_ + "'").c_str()); }
  std::string File(const std::string& name) const { return path_ + "/" + name; }
  // Skips every name starting with '.', which drops "." and ".." as well as any hidden file. The
  // test that must see hidden temporaries lists the folder itself.
  std::vector<std::string> Names() const {
    std::vector<std::string> names;
    if (DIR* d = ::opendir(path_.c_str())) {
      while (dirent* e = ::readdir(d)) {
        if (e->d_name[0] != '.') names.push_back(e->d_name);
      }
      ::closedir(d);
    }
    return names;
  }

 private:
  std::string path_;
};

// Reads the whole file as bytes. A missing file gives an empty string, which never equals the
// contents the tests expect.
std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

void WriteFile(const std::string& path, const std::string& text) { std::ofstream(path, std::ios::binary) << text; }

// A 2 s connect timeout, a transfer slower than 100 bytes per second for 1 s, and a 64 KiB cap on
// the body bound how long the slow, cut and huge routes can run.
void ShortLimits(InternetClient& client) {
  client.Limits().connectTimeoutSeconds = 2;
  client.Limits().lowSpeedBytesPerSecond = 100;
  client.Limits().lowSpeedSeconds = 1;
  client.Limits().maxBodyBytes = 64 * 1024;
}

}  // namespace

// The agent must start with the product name, the version and " (", end with ')', and stay shorter
// than kUserAgentUnits.
TEST(InternetClient, UserAgentAndLanguage) {
  InternetClient client(u"2.1.1");
  const std::string agent = platform::Utf16ToUtf8(client.UserAgent());
  EXPECT_EQ(agent.rfind("Vexmora_Prismadel/2.1.1 (", 0), 0u) << agent;
  EXPECT_EQ(agent.back(), ')');
  EXPECT_LT(client.UserAgent().size(), InternetClient::kUserAgentUnits);
  EXPECT_EQ(InternetClient::BuildUserAgent(nullptr).rfind(u"Vexmora_Prismadel/ (", 0), 0u);
  // Blanks of the version become underscores as in the rest of the product part.
  EXPECT_EQ(InternetClient::BuildUserAgent(u"2 beta").rfind(u"Vexmora_Prismadel/2_beta (", 0), 0u);
  // A 3000-unit version is cut, so the agent stops at exactly kUserAgentUnits - 1 units.
  std::u16string longVersion(3000, u'9');
  EXPECT_EQ(InternetClient::BuildUserAgent(longVersion.c_str()).size(), InternetClient::kUserAgentUnits - 1);

  // An underscore before the territory becomes a hyphen, and the encoding and the @modifier are
  // dropped. C, POSIX, empty, C.UTF-8 and a value holding CR LF all give "en", so no control
  // characters reach the header.
  struct Case {
    const char* locale;
    const char* header;
  } cases[] = {
      {"en_GB.UTF-8", "Accept-Language: en-GB"}, {"de_AT.UTF-8@euro", "Accept-Language: de-AT"},
      {"fr", "Accept-Language: fr"},             {"C", "Accept-Language: en"},
      {"POSIX", "Accept-Language: en"},          {"", "Accept-Language: en"},
      {"C.UTF-8", "Accept-Language: en"},        {"x\r\nEvil: 1", "Accept-Language: en"},
  };
  for (const Case& c : cases) EXPECT_EQ(InternetClient::AcceptLanguageFor(c.locale), c.header) << c.locale;
}

// LC_ALL is set before the client is built and the request is sent, and the header must carry
// pt-BR. It is unset right after, so the later calls do not depend on it.
TEST(InternetClient, DownloadIntoMemory) {
  LoopbackHttpServer server;
  server.Set("/info", Route{200, "some text", {}});
  server.Set("/empty", Route{200, "", {}});
  server.Set("/cut", Route{200, std::string(3000, 'a'), {}, -1, 100});
  ::setenv("LC_ALL", "pt_BR.UTF-8", 1);
  InternetClient client(u"2.1.1");
  ShortLimits(client);

  ASSERT_EQ(client.Download(server.Url16("/info").c_str()), S_OK);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(client.Data()), client.Size()), "some text");
  const std::string head = server.Requests().back();
  EXPECT_NE(head.find("Accept-Language: pt-BR\r\n"), std::string::npos) << head;
  EXPECT_NE(head.find("User-Agent: Vexmora_Prismadel/2.1.1 ("), std::string::npos) << head;
  ::unsetenv("LC_ALL");

  // An error page arrives like any other text; the parser rejects it.
  EXPECT_EQ(client.Download(server.Url16("/missing").c_str()), S_OK);
  // The 404's text body was downloaded with S_OK. Only the parser sees that it is not upgrade
  // information.
  UpgradeInfo info;
  EXPECT_EQ(client.ParseUpgradeInfo(u"PRODUCT_V1", 0, 0, info), E_UPGRADE_NOT_UPGRADE_INFO);

  // An empty body counts as no data and leaves no data pointer.
  EXPECT_EQ(client.Download(server.Url16("/empty").c_str()), kNoData);
  EXPECT_EQ(client.Data(), nullptr);

  // A cut transfer fails and clears Data and Size, so nothing of the body is kept.
  EXPECT_TRUE(FAILED(client.Download(server.Url16("/cut").c_str())));
  EXPECT_EQ(client.Data(), nullptr);
  EXPECT_EQ(client.Size(), 0u);
  EXPECT_EQ(client.Download(nullptr), E_POINTER);
}

TEST(InternetClient, DownloadToFileReplacesOnlyAfterCompleteTransfer) {
  LoopbackHttpServer server;
  TempFolder folder;
  server.Set("/feed", Route{200, "fresh body", {}});
  server.Set("/moved", Route{302, "", {"Location: /feed"}});
  server.Set("/to-file", Route{302, "", {"Location: file:///etc/hostname"}});
  server.Set("/cut", Route{200, std::string(3000, 'c'), {}, -1, 100});
  server.Set("/slow", Route{200, std::string(400, 's'), {}, -1, -1, 100});
  server.Set("/huge", Route{200, "x", {}, 1LL << 30, 1});
  server.Set("/error-body", Route{500, "server trouble", {}});
  InternetClient client(u"2.1.1");
  ShortLimits(client);
  const std::string target = folder.File("cache.rss");
  const std::u16string target16 = platform::Utf8ToUtf16(target);

  ASSERT_EQ(client.DownloadToFile(server.Url16("/feed").c_str(), target16.c_str(), 0), S_OK);
  EXPECT_EQ(ReadFile(target), "fresh body");
  // Unlike memory downloads, the requests of file downloads carry no Accept-Language line.
  EXPECT_EQ(server.Requests().back().find("Accept-Language"), std::string::npos);
  // Without flags a 302 to /feed is followed.
  ASSERT_EQ(client.DownloadToFile(server.Url16("/moved").c_str(), target16.c_str(), 0), S_OK);

  // An expected value of 0 means the case only has to fail.
  struct Case {
    const char* path;
    uint32_t flags;
    HRESULT expected;  // 0: any failure
  } failures[] = {
      {"/missing", 0, kNoData},
      {"/error-body", 0, kNoData},
      {"/moved", INTERNET_FLAG_NO_AUTO_REDIRECT, kNoData},
      {"/to-file", 0, 0},
      {"/cut", 0, 0},
      {"/slow", 0, 0},
      {"/huge", 0, 0},
  };
  // The target is rewritten before each case, so every failure is checked to keep the earlier copy
  // and to leave no other visible name in the folder.
  for (const Case& c : failures) {
    WriteFile(target, "good cached copy");
    const HRESULT hr = client.DownloadToFile(server.Url16(c.path).c_str(), target16.c_str(), c.flags);
    if (c.expected) {
      EXPECT_EQ(hr, c.expected) << c.path;
    } else {
      EXPECT_TRUE(FAILED(hr)) << c.path;
    }
    EXPECT_EQ(ReadFile(target), "good cached copy") << c.path;
    EXPECT_EQ(folder.Names(), std::vector<std::string>{"cache.rss"}) << c.path;  // no temporary left
  }

  // A 404 creates no file where there was none.
  const std::u16string fresh = platform::Utf8ToUtf16(folder.File("new.tex"));
  // Besides keeping existing files, a failed download must not create a new one.
  EXPECT_EQ(client.DownloadToFile(server.Url16("/missing").c_str(), fresh.c_str(), 0), kNoData);
  EXPECT_EQ(folder.Names(), std::vector<std::string>{"cache.rss"});
  EXPECT_EQ(client.DownloadToFile(nullptr, fresh.c_str(), 0), E_POINTER);
  EXPECT_EQ(client.DownloadToFile(server.Url16("/feed").c_str(), nullptr, 0), E_POINTER);
  // A target in a folder that does not exist fails rather than creating the folder.
  const std::u16string noFolder = platform::Utf8ToUtf16(folder.File("absent/x.tex"));
  EXPECT_TRUE(FAILED(client.DownloadToFile(server.Url16("/feed").c_str(), noFolder.c_str(), 0)));
}

// The body goes through the one way of replacing a file: a private new file,
// a link under the name replaced rather than followed, and what a killed
// download left removed by the next one.
TEST(InternetClient, DownloadToFileWritesLikeEveryReplacement) {
  LoopbackHttpServer server;
  TempFolder folder;
  server.Set("/feed", Route{200, "fresh body", {}});
  server.Set("/cut", Route{200, std::string(3000, 'c'), {}, -1, 100});
  InternetClient client(u"2.1.1");
  ShortLimits(client);
  const std::string target = folder.File("cache.rss");
  const std::u16string target16 = platform::Utf8ToUtf16(target);

  const std::string victim = folder.File("victim");
  WriteFile(victim, "keep");
  // The target is a symlink to victim. Afterwards victim must still read "keep", and the target
  // must be a regular file of mode 0600.
  ASSERT_EQ(::symlink(victim.c_str(), target.c_str()), 0);
  // Named like the client's temporary files and backdated by an hour with utimensat. The
  // successful download must remove it.
  const std::string leftover = folder.File(".cache.rss.0badf00d.tmp");
  WriteFile(leftover, "killed");
  const timespec old[2] = {{::time(nullptr) - 3600, 0}, {::time(nullptr) - 3600, 0}};
  ASSERT_EQ(::utimensat(AT_FDCWD, leftover.c_str(), old, 0), 0);

  ASSERT_EQ(client.DownloadToFile(server.Url16("/feed").c_str(), target16.c_str(), 0), S_OK);
  EXPECT_EQ(ReadFile(victim), "keep");
  EXPECT_EQ(ReadFile(target), "fresh body");
  struct stat st {};
  ASSERT_EQ(::lstat(target.c_str(), &st), 0);
  EXPECT_TRUE(S_ISREG(st.st_mode));
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  EXPECT_NE(::access(leftover.c_str(), F_OK), 0);

  // A cut transfer leaves neither a part nor a hidden temporary file.
  EXPECT_TRUE(FAILED(client.DownloadToFile(server.Url16("/cut").c_str(), target16.c_str(), 0)));
  // Lists hidden entries too, unlike Names, so a leftover dot temporary would show here. The list
  // is sorted before it is compared.
  std::vector<std::string> all;
  if (DIR* d = ::opendir(folder.File("").c_str())) {
    while (dirent* e = ::readdir(d)) {
      if (std::string(e->d_name) != "." && std::string(e->d_name) != "..") all.push_back(e->d_name);
    }
    ::closedir(d);
  }
  std::sort(all.begin(), all.end());
  EXPECT_EQ(all, (std::vector<std::string>{"cache.rss", "victim"}));
}

// The caller's abort (the studio's jobs ask it when they are stopped), set
// from another thread while a server trickles a body that would take 80 s:
// the transfer ends with the cancel, not with the body, into memory and into
// a file, and nothing of the part that came is kept.
TEST(InternetClient, AnAbortFromAnotherThreadEndsATricklingTransfer) {
  LoopbackHttpServer server;
  // 2000 bytes sent with a delay of 40 between them, the 80 s the comment above speaks of.
  server.Set("/trickle", Route{200, std::string(2000, 't'), {}, -1, -1, 40});
  TempFolder folder;
  const std::string target = folder.File("cache.rss");
  const std::u16string target16 = platform::Utf8ToUtf16(target);
  // Runs the same abort once for each kind of download, with a fresh client and a restored target
  // each time.
  for (const bool toFile : {false, true}) {
    SCOPED_TRACE(toFile ? "into a file" : "into memory");
    WriteFile(target, "good cached copy");
    InternetClient client(u"2.1.1");
    std::atomic<bool> abort{false};
    std::atomic<int> asked{0};
    // Counts its calls, so the test can prove the client polled it during the transfer.
    client.SetAbort([&] {
      ++asked;
      return abort.load();
    });
    // Once the request came, the transfer waits in the body.
    const int before = server.RequestCount();
    // Waits up to 3000 × 10 ms = 30 s for the request to reach the server, then sets abort. The
    // cancel therefore comes while the body trickles, not before the request.
    std::thread asker([&] {
      for (int i = 0; i < 3000 && server.RequestCount() == before; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
      }
      abort = true;
    });
    const HRESULT hr = toFile ? client.DownloadToFile(server.Url16("/trickle").c_str(), target16.c_str(), 0)
                              : client.Download(server.Url16("/trickle").c_str());
    asker.join();
    // The transfer must end with the cancelled error, not with the body or a timeout.
    EXPECT_EQ(hr, HRESULT_FROM_WIN32(platform::net::ERROR_INTERNET_OPERATION_CANCELLED));
    EXPECT_GT(asked.load(), 0) << "the transfer never asked the caller's abort";
    EXPECT_EQ(client.Data(), nullptr);
    EXPECT_EQ(ReadFile(target), "good cached copy");
    EXPECT_EQ(folder.Names(), std::vector<std::string>{"cache.rss"});  // no temporary left
  }
}
