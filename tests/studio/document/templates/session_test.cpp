/*
 * Tests TemplateChooserSession, which ties the chooser's groups and items, the picture pass and
 * the download queue to one chooser window. Open picks the shown group and says whether a
 * catalogue check is due. The queue stays busy until CatalogueApplied reports the catalogue job.
 * ApplyCatalogueFile does the disk work without touching the lists; CatalogueApplied then reloads
 * them. NextPictureItem and PictureTried walk the items' pictures, while Choose and FileDownloaded
 * feed and drain the queue. ShowGroup drops downloads that are still waiting.
 */
#include "studio/document/templates/template_chooser_session.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/net/http_get.h"
#include "templates_fixture.h"

using namespace studio::document::templates;
using namespace templates_test;

namespace {

const std::string kServer = "https://www.vexmora.example";
// Unlike the downloads tests, this constant already includes the server.
const std::string kDownloads = kServer + "/products/Prismadel/resources/templates/downloads/";
// A catalogue whose text lacks this marker line changes nothing on disk, as the "no marker" case
// shows.
const std::string kMarker(kCatalogueMarker);
constexpr int64_t kNow = 1'800'000'000;

// The archive is built in a scratch file beside the target, and its bytes are then written to the
// target path.
void WriteZip(const fs::path& path, const std::string& name, const std::string& data) {
  fs::create_directories(path.parent_path());
  WriteText(path, ZipBytes(path.string() + ".scratch", {{name, data}}));
}

class Session : public TemplatesTest {
 protected:
  void SetUp() override {
    TemplatesTest::SetUp();
    WriteText(Installed("Demos/Fire.pmdlit"), "t");
    fs::create_directories(Installed("Effects"));
    fs::create_directories(Installed("Nature"));
  }
  std::string CatalogueFile(const std::string& text) {
    WriteText(root_ / "templates.dat", text);
    return (root_ / "templates.dat").string();
  }
  // The catalogue job's report as the chooser window takes it: the file applied
  // (on a thread of the window's own), then the changes handed to the session.
  TemplateChooserSession::CatalogueOutcome Downloaded(TemplateChooserSession& s, bool succeeded, HRESULT hr,
                                                      const std::string& cataloguePath) {
    // On failure, empty changes are passed, so no catalogue file is read.
    return s.CatalogueApplied(succeeded, hr,
                              succeeded ? TemplateChooserSession::ApplyCatalogueFile(folders_, cataloguePath)
                                        : CatalogueChanges());
  }
  std::vector<std::string> GroupNames(const TemplateChooserSession& s) {
    std::vector<std::string> out;
    for (const ChooserGroup& g : s.Groups()) out.push_back(g.name + (g.hasNew ? "*" : ""));
    return out;
  }
};

}  // namespace

// The halves a window runs apart: the disk work (with its progress) on any
// thread, the lists on the window's; the session stays busy in between.
TEST_F(Session, CatalogueAppliedInTwoHalves) {
  TemplateChooserSession s(folders_, kServer, "Prismadel");
  s.Open("Demos", std::nullopt, kNow);
  std::string text = kMarker + "\n";
  // 250 catalogue lines, each adding a placeholder named T0 to T249 in Demos.
  for (int i = 0; i < 250; ++i) text += "+\"Demos\\T" + std::to_string(i) + "\" r\n";
  std::vector<std::pair<size_t, size_t>> heard;
  const CatalogueChanges changes = TemplateChooserSession::ApplyCatalogueFile(
      folders_, CatalogueFile(text), [&](size_t done, size_t total) { heard.emplace_back(done, total); });
  // Progress is reported after every 100 lines and once at the end: 100, 200, then 250 of 250.
  EXPECT_EQ(heard, (std::vector<std::pair<size_t, size_t>>{{100, 250}, {200, 250}, {250, 250}}));
  EXPECT_EQ(changes.addedPlaceholders.size(), 250u);
  EXPECT_TRUE(s.Queue().Busy());
  EXPECT_EQ(s.Items().size(), 1u);  // nothing shown changes before the second half

  // The second half frees the queue and reloads the items: Fire plus the 250 new placeholders
  // gives 251.
  const TemplateChooserSession::CatalogueOutcome cat = s.CatalogueApplied(true, S_OK, changes);
  EXPECT_TRUE(cat.renewStamp);
  EXPECT_TRUE(cat.itemsReloaded);
  EXPECT_FALSE(s.Queue().Busy());
  EXPECT_EQ(s.Items().size(), 251u);

  // A missing catalogue file changes nothing.
  EXPECT_TRUE(TemplateChooserSession::ApplyCatalogueFile(folders_, (root_ / "absent.dat").string())
                  .addedPlaceholders.empty());
}

TEST_F(Session, CatalogueThenPictureThenArchive) {
  TemplateChooserSession s(folders_, kServer, "Prismadel");
  // With four groups and no stamp, a check is due, so the queue is held busy for the catalogue.
  const TemplateChooserSession::Opening opening = s.Open("Demos", std::nullopt, kNow);
  EXPECT_EQ(s.Groups()[opening.shownGroup].name, "Demos");
  EXPECT_TRUE(opening.checkCatalogue);  // four groups, never checked
  EXPECT_TRUE(s.Queue().Busy());
  ASSERT_EQ(s.Items().size(), 1u);

  const TemplateChooserSession::CatalogueOutcome cat = Downloaded(
      s, true, S_OK, CatalogueFile(kMarker + "\n+\"Demos\\Ice\" Ice1\n+\"Space\\Star\" Star1\n-\"Demos\\Fire\" x\n"));
  EXPECT_TRUE(cat.renewStamp);
  EXPECT_EQ(cat.statusStringId, 0u);
  EXPECT_TRUE(cat.itemsReloaded);
  // The catalogue itself queues no download, so nothing starts.
  EXPECT_FALSE(cat.start);
  EXPECT_FALSE(s.Queue().Busy());
  EXPECT_EQ(GroupNames(s), (std::vector<std::string>{"Backgrounds", "Demos*", "Effects", "Nature", "Space*"}));
  EXPECT_EQ(s.ShownGroupName(), "Demos");
  ASSERT_EQ(s.Items().size(), 2u);
  EXPECT_TRUE(fs::exists(Installed("Demos/Fire.pmdlit")));

  // The picture timer: Fire has its picture, Ice's is fetched.
  EXPECT_TRUE(s.PicturesLeft());
  // Fire, at index 0, has a 160 by 120 picture, so that picture is used.
  ASSERT_EQ(s.NextPictureItem(), 0u);
  EXPECT_TRUE(s.PictureTried(0, true, 160, 120).decision.usePicture);
  ASSERT_EQ(s.NextPictureItem(), 1u);
  EXPECT_FALSE(s.PicturesLeft());
  // Ice's picture is missing and the queue is free, so Ice1.jpg starts at once.
  TemplateChooserSession::PictureOutcome picture = s.PictureTried(1, false, 0, 0);
  ASSERT_TRUE(picture.start);
  EXPECT_EQ(picture.start->url, kDownloads + "Ice1.jpg");
  EXPECT_EQ(picture.start->targetPath, User("Demos/Ice.jpg").string());
  EXPECT_FALSE(s.NextPictureItem());

  // Create on the downloadable item while the picture is coming: it waits at the head.
  const TemplateChooserSession::Choice choice = s.Choose(1);
  EXPECT_FALSE(choice.choice.closeWithOk);
  EXPECT_FALSE(choice.start);
  EXPECT_EQ(s.Queue().Pending().front(), User("Demos/Ice.zip").string());

  WriteText(User("Demos/Ice.jpg"), "jpeg");
  // The finished picture updates item 1, and the waiting archive Ice1.zip starts next.
  TemplateChooserSession::FileOutcome file = s.FileDownloaded(User("Demos/Ice.jpg").string(), true, S_OK);
  EXPECT_EQ(file.updatedItem, 1u);
  EXPECT_EQ(file.result.picturePath, User("Demos/Ice.jpg").string());
  ASSERT_TRUE(file.start);
  EXPECT_EQ(file.start->url, kDownloads + "Ice1.zip");

  WriteZip(User("Demos/Ice.zip"), "Ice.pmdlit", "document");
  // The unpacked archive turns item 1 into a local template, and nothing is left to start.
  file = s.FileDownloaded(User("Demos/Ice.zip").string(), true, S_OK);
  EXPECT_TRUE(file.result.becameLocal);
  EXPECT_EQ(file.updatedItem, 1u);
  EXPECT_FALSE(file.start);
  EXPECT_EQ(s.Items()[1].kind, TemplateItemKind::Local);

  const TemplateChooserSession::Choice again = s.Choose(1);
  EXPECT_TRUE(again.choice.closeWithOk);
  EXPECT_EQ(again.choice.templatePath, User("Demos/Ice.pmdlit").string());
}

TEST_F(Session, FailuresAndGroupChanges) {
  struct Case {
    const char* what;
    bool succeeded;
    HRESULT hr;
    std::string catalogue;
    bool renew;
    uint32_t status;
  } cases[] = {
      {"server unreachable", false, HRESULT_FROM_WIN32(platform::net::ERROR_INTERNET_CANNOT_CONNECT), "", false,
       kStatusCannotConnect},
      {"error status", false, HRESULT_FROM_WIN32(ERROR_NO_DATA), "", false, kStatusDownloadFailed},
      {"no marker", true, S_OK, "+\"Demos\\Ice\" Ice1\n", true, 0},
  };
  for (const Case& c : cases) {
    TemplateChooserSession s(folders_, kServer, "Prismadel");
    // A stamp 90000 seconds old exceeds a day, so each case runs a check.
    s.Open("Demos", kNow - 90000, kNow);
    const TemplateChooserSession::CatalogueOutcome out =
        Downloaded(s, c.succeeded, c.hr, CatalogueFile(c.catalogue));
    EXPECT_EQ(out.renewStamp, c.renew) << c.what;
    EXPECT_EQ(out.statusStringId, c.status) << c.what;
    EXPECT_FALSE(out.itemsReloaded) << c.what;
    // No case creates the Ice placeholder: two fail, and the third lacks the marker.
    EXPECT_FALSE(fs::exists(User("Demos/Ice.pmdlit-downloadable"))) << c.what;
  }

  // A recent check starts nothing; another group drops the waiting downloads.
  WriteText(User("Demos/Ice.pmdlit-downloadable"), "Ice1");
  TemplateChooserSession s(folders_, kServer, "Prismadel");
  // A one-hour-old stamp means no check, so the queue is free for the next download.
  EXPECT_FALSE(s.Open("Demos", kNow - 3600, kNow).checkCatalogue);
  ASSERT_TRUE(s.Choose(1).start);  // Ice: its archive starts at once
  // The picture is queued behind the running archive, which is why Size is 1.
  s.PictureTried(1, false, 0, 0);  // its picture waits
  EXPECT_EQ(s.Queue().Size(), 1u);
  // Showing the Backgrounds group empties the pending list and lists the three blanks.
  s.ShowGroup(0);
  EXPECT_TRUE(s.Queue().Empty());
  EXPECT_EQ(s.Items().size(), 3u);  // the blanks
  // The archive ends while another group is shown: nothing of the list changes.
  WriteZip(User("Demos/Ice.zip"), "Ice.pmdlit", "document");
  // The running archive still unpacks on disk, but no item is updated because Demos is not shown.
  const TemplateChooserSession::FileOutcome file = s.FileDownloaded(User("Demos/Ice.zip").string(), true, S_OK);
  EXPECT_TRUE(file.result.becameLocal);
  EXPECT_FALSE(file.updatedItem);
}
