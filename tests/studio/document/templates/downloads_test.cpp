/*
 * Tests the download side of templates: download addresses built from a server, product and remote
 * name; a target path split into extension, title and placeholder; the one-at-a-time
 * TemplateDownloadQueue; and FinishTemplateDownload. FinishTemplateDownload turns a finished
 * archive into a local template, or maps a failure to a status string id. Each target's
 * placeholder file holds the remote name on its first line. When a target starts, the queue reads
 * that name and skips targets whose placeholder is missing or blank. The last test sends real
 * requests through the studio's HTTP client to a loopback server.
 */
#include "studio/document/templates/template_downloads.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "foundation/internet_client.h"
#include "platform/core/text.h"
#include "platform/net/http_get.h"
#include "platform/net/loopback_http_server.h"
#include "templates_fixture.h"

using namespace studio::document::templates;
using namespace templates_test;

namespace {

const std::string kServer = "https://www.vexmora.example";
// The fixed path that every expected address places between the server and the escaped remote
// name.
const std::string kDownloads = "/products/Prismadel/resources/templates/downloads/";

}  // namespace

TEST(TemplateAddresses, RemoteNamesStayOnePathComponentOverHttps) {
  struct Case {
    std::string server, product, remote, extension, expected;
  } cases[] = {
      {kServer, "Prismadel", "Fire2013", ".zip", kServer + kDownloads + "Fire2013.zip"},
      {kServer + "/", "Pris madel", "Fire2013", ".jpg", kServer + kDownloads + "Fire2013.jpg"},
      {kServer, "Prismadel", "../../admin?x=1#y&z", ".zip",
       kServer + kDownloads + "..%2F..%2Fadmin%3Fx%3D1%23y%26z.zip"},
      {kServer, "Prismadel", "Fire 2013\\%", ".zip", kServer + kDownloads + "Fire%202013%5C%25.zip"},
      {kServer, "Prismadel", "Caf\xC3\xA9~_-.", ".zip", kServer + kDownloads + "Caf%C3%A9~_-..zip"},
      {"HTTPS://host:8443", "Prismadel", "a", ".zip", "HTTPS://host:8443" + kDownloads + "a.zip"},
      {"http://127.0.0.1:8080", "Prismadel", "a", ".zip", "http://127.0.0.1:8080" + kDownloads + "a.zip"},
      {"http://localhost", "Prismadel", "a", ".zip", "http://localhost" + kDownloads + "a.zip"},
      {"http://www.vexmora.example", "Prismadel", "a", ".zip", ""},
      {"http://127.0.0.1.evil.example", "Prismadel", "a", ".zip", ""},
      {"http://localhostevil", "Prismadel", "a", ".zip", ""},
      {"ftp://host", "Prismadel", "a", ".zip", ""},
      {"https://host/path", "Prismadel", "a", ".zip", ""},
      {"https://user@host", "Prismadel", "a", ".zip", ""},
      {"https://", "Prismadel", "a", ".zip", ""},
      {"", "Prismadel", "a", ".zip", ""},
      {kServer, "Prismadel", "", ".zip", ""},
      {kServer, "Prismadel", "a", ".exe", ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(TemplateFileAddress(c.server, c.product, c.remote, c.extension), c.expected)
        << c.server << " " << c.remote;
  }
}

TEST(TemplateAddresses, TargetParts) {
  struct Case {
    std::string target, extension, title, placeholder;
  } cases[] = {
      {"/t/Demos/Fire.zip", ".zip", "Fire", "/t/Demos/Fire.pmdlit-downloadable"},
      {"/t/Demos/Fire.v2.JPG", ".jpg", "Fire.v2", "/t/Demos/Fire.v2.pmdlit-downloadable"},
      {"/t/De.mos/Fire", "", "", ""},
  };
  // The extension is lower-cased, and the title drops only the last extension, so "Fire.v2.JPG"
  // gives ".jpg" and "Fire.v2". A file name without an extension gives three empty strings, even
  // when the folder name holds a dot.
  for (const Case& c : cases) {
    EXPECT_EQ(TargetExtension(c.target), c.extension) << c.target;
    EXPECT_EQ(TargetTitle(c.target), c.title) << c.target;
    EXPECT_EQ(PlaceholderFor(c.target), c.placeholder) << c.target;
  }
}

class DownloadQueue : public TemplatesTest {
 protected:
  // Targets always sit in the user tree's Demos folder, beside the placeholders the tests write.
  std::string Target(const std::string& name) const { return User("Demos/" + name).string(); }
};

TEST_F(DownloadQueue, AHeadWithoutPlaceholderMovesOnToTheNext) {
  WriteText(User("Demos/A.pmdlit-downloadable"), "Remote A\r\nsecond line");
  WriteText(User("Demos/C.pmdlit-downloadable"), "  \n");
  WriteText(User("Demos/D.pmdlit-downloadable"), "D1");
  TemplateDownloadQueue queue;
  queue.PushBack(Target("B.jpg"));  // no placeholder
  queue.PushBack(Target("C.jpg"));  // an empty remote name
  queue.PushBack(Target("A.jpg"));
  // PushFront puts D ahead of the three queued targets, B, C and A.
  queue.PushFront(Target("D.zip"));  // the user's choice goes first

  // D starts first. Its placeholder reads "D1", so the address ends in D1.zip, and the title is
  // the target's file name without its extension.
  std::optional<TemplateDownload> d = queue.StartNext(kServer, "Prismadel");
  ASSERT_TRUE(d);
  EXPECT_EQ(d->url, kServer + kDownloads + "D1.zip");
  EXPECT_EQ(d->targetPath, Target("D.zip"));
  EXPECT_EQ(d->title, "D");
  EXPECT_TRUE(queue.Busy());
  EXPECT_FALSE(queue.StartNext(kServer, "Prismadel"));  // one download at a time
  // B, C and A still wait while D runs.
  EXPECT_EQ(queue.Size(), 3u);

  queue.Finished();
  // After Finished, B (no placeholder) and C (blank remote name) are dropped. A starts, using only
  // the first line of its placeholder, "Remote A", escaped as "Remote%20A".
  d = queue.StartNext(kServer, "Prismadel");
  ASSERT_TRUE(d);
  EXPECT_EQ(d->url, kServer + kDownloads + "Remote%20A.jpg");
  EXPECT_TRUE(queue.Empty());

  queue.Finished();
  EXPECT_FALSE(queue.StartNext(kServer, "Prismadel"));
  EXPECT_FALSE(queue.Busy());

  // An unusable server starts nothing and holds nothing back.
  queue.PushBack(Target("A.zip"));
  // Plain http to a host other than loopback yields no address, so the popped target is not
  // started.
  EXPECT_FALSE(queue.StartNext("http://www.vexmora.example", "Prismadel"));
  EXPECT_FALSE(queue.Busy());
}

TEST_F(DownloadQueue, FinishedArchiveBecomesALocalTemplate) {
  WriteText(User("Demos/Fire.pmdlit-downloadable"), "Fire2013");
  // The archive's entries sit under a Fire/ folder, yet Fire.pmdlit is expected directly in the
  // group folder.
  WriteText(Target("Fire.zip"),
            ZipBytes(root_ / "pkg.zip", {{"Fire/Fire.pmdlit", "document"}, {"Fire/Fire.jpg", "jpeg"}}));
  // Chosen twice: the archive is queued twice.
  TemplateDownloadQueue queue;
  queue.PushFront(Target("Fire.zip"));
  queue.PushFront(Target("Fire.zip"));
  queue.PushBack(Target("Ice.jpg"));
  WriteText(User("Demos/Ice.pmdlit-downloadable"), "Ice1");
  // The head, the first Fire.zip, starts. The second Fire.zip and Ice.jpg wait.
  ASSERT_TRUE(queue.StartNext(kServer, "Prismadel"));

  // Succeeded with S_OK: the archive is unpacked, then the archive and the placeholder are
  // removed. The title, the folder with its trailing slash and the picture are reported, with
  // status 0.
  const FinishedDownload f = FinishTemplateDownload(Target("Fire.zip"), true, S_OK);
  // Finished frees the queue so the next StartNext can run.
  queue.Finished();
  EXPECT_TRUE(f.succeeded);
  EXPECT_TRUE(f.becameLocal);
  EXPECT_EQ(f.title, "Fire");
  EXPECT_EQ(f.folder, User("Demos/").string());
  EXPECT_EQ(f.picturePath, Target("Fire.jpg"));
  EXPECT_EQ(f.statusStringId, 0u);
  EXPECT_EQ(ReadText(User("Demos/Fire.pmdlit")), "document");
  EXPECT_FALSE(fs::exists(Target("Fire.zip")));
  EXPECT_FALSE(fs::exists(User("Demos/Fire.pmdlit-downloadable")));

  // The second copy finds no placeholder; the picture behind it starts instead of the queue stalling.
  const std::optional<TemplateDownload> next = queue.StartNext(kServer, "Prismadel");
  ASSERT_TRUE(next);
  EXPECT_EQ(next->targetPath, Target("Ice.jpg"));
}

TEST_F(DownloadQueue, FailuresKeepTheTemplateDownloadable) {
  WriteText(User("Demos/Fire.pmdlit-downloadable"), "Fire2013");
  WriteText(Target("Fire.zip"), "not a zip archive");
  // Bytes that are not an archive give kStatusUnpackFailed. The archive is deleted, but the
  // placeholder stays, so the template can be downloaded again.
  const FinishedDownload damaged = FinishTemplateDownload(Target("Fire.zip"), true, S_OK);
  EXPECT_FALSE(damaged.succeeded);
  EXPECT_FALSE(damaged.becameLocal);
  EXPECT_EQ(damaged.statusStringId, kStatusUnpackFailed);
  EXPECT_FALSE(fs::exists(Target("Fire.zip")));  // no archive left in the group folder
  EXPECT_TRUE(fs::exists(User("Demos/Fire.pmdlit-downloadable")));

  // An archive that unpacks but holds no template of that title is no success either.
  WriteText(Target("Fire.zip"), ZipBytes(root_ / "pkg.zip", {{"Other.pmdlit", "document"}}));
  const FinishedDownload wrong = FinishTemplateDownload(Target("Fire.zip"), true, S_OK);
  EXPECT_FALSE(wrong.succeeded);
  EXPECT_EQ(wrong.statusStringId, kStatusUnpackFailed);
  EXPECT_FALSE(fs::exists(Target("Fire.zip")));
  EXPECT_TRUE(fs::exists(User("Demos/Fire.pmdlit-downloadable")));

  struct Case {
    HRESULT hr;
    uint32_t status;
  } cases[] = {
      {HRESULT_FROM_WIN32(platform::net::ERROR_INTERNET_CANNOT_CONNECT), kStatusCannotConnect},
      {HRESULT_FROM_WIN32(ERROR_NO_DATA), kStatusDownloadFailed},
      {HRESULT_FROM_WIN32(platform::net::ERROR_FILE_TOO_LARGE), kStatusDownloadFailed},
      {S_OK, kStatusDownloadFailed},  // a failure reported without a code is still a failure
  };
  // A cannot-connect code maps to kStatusCannotConnect, and every other failure code, including
  // S_OK, maps to kStatusDownloadFailed. A failed picture never reports a picture path.
  for (const Case& c : cases) {
    const FinishedDownload f = FinishTemplateDownload(Target("Ice.jpg"), false, c.hr);
    EXPECT_FALSE(f.succeeded);
    EXPECT_EQ(f.statusStringId, c.status) << std::hex << c.hr;
    EXPECT_TRUE(f.picturePath.empty());
  }
  // A picture that arrives reports its own path as the picture path, without becoming a local
  // template.
  const FinishedDownload picture = FinishTemplateDownload(Target("Ice.jpg"), true, S_OK);
  EXPECT_TRUE(picture.succeeded);
  EXPECT_FALSE(picture.becameLocal);
  EXPECT_EQ(picture.picturePath, Target("Ice.jpg"));
}

// The whole path with the studio's own HTTP client against a server on this machine.
TEST_F(DownloadQueue, DownloadsFromALocalServerAndUnpacks) {
  testing_net::LoopbackHttpServer server;
  const std::string zip = ZipBytes(root_ / "pkg.zip", {{"Fire 2013.pmdlit", "document"}, {"Fire 2013.jpg", "jpeg"}});
  // The route keys carry the escaped space because the queue requests the percent-escaped remote
  // name. Ice gets a 404 so that one of the two downloads fails.
  server.Set(kDownloads + "Fire%202013.zip", testing_net::Route{200, zip, {}});
  server.Set(kDownloads + "Ice.zip", testing_net::Route{404, "missing", {}});
  // The loopback server's http address passes the address rule, which allows plain http only for
  // loopback hosts.
  const std::string base = server.Url("");
  WriteText(User("Demos/Fire 2013.pmdlit-downloadable"), "Fire 2013");
  WriteText(User("Demos/Ice.pmdlit-downloadable"), "Ice");

  TemplateDownloadQueue queue;
  queue.PushBack(Target("Ice.zip"));
  queue.PushBack(Target("Fire 2013.zip"));
  // Ice is queued first and fails; Fire is queued second and unpacks. Each round calls Finished,
  // so the next StartNext is not refused as busy.
  for (int i = 0; i < 2; ++i) {
    const std::optional<TemplateDownload> d = queue.StartNext(base, "Prismadel");
    ASSERT_TRUE(d);
    nsTolvar::InternetClient client(u"2.1.1");
    const HRESULT hr = client.DownloadToFile(platform::Utf8ToUtf16(d->url).c_str(),
                                             platform::Utf8ToUtf16(d->targetPath).c_str(),
                                             nsTolvar::INTERNET_FLAG_NO_AUTO_REDIRECT);
    // A failed HRESULT is passed as a failure, so the 404 archive is removed and its placeholder
    // is kept.
    FinishTemplateDownload(d->targetPath, SUCCEEDED(hr), hr);
    queue.Finished();
  }
  EXPECT_EQ(ReadText(User("Demos/Fire 2013.pmdlit")), "document");
  EXPECT_FALSE(fs::exists(User("Demos/Fire 2013.pmdlit-downloadable")));
  // The missing archive left nothing behind and the template stays downloadable.
  EXPECT_FALSE(fs::exists(Target("Ice.zip")));
  EXPECT_TRUE(fs::exists(User("Demos/Ice.pmdlit-downloadable")));
}
