// File New's template chooser as a window: the installed templates (the demo
// among them) and the blanks, pictures, and downloads from a server on this
// machine through the studio's background jobs.
#include "studio/dialogs/new_document/template_chooser_dialog.h"

#include <gtest/gtest.h>
#include <wx/button.h>
#include <wx/eventfilter.h>
#include <wx/image.h>
#include <wx/listctrl.h>
#include <wx/settings.h>
#include <wx/timer.h>
#include <wx/utils.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <functional>
#include <memory>
#include <mutex>
#include <set>
#include <thread>
#include <utility>

#include "foundation/settings.h"
#include "platform/core/text.h"
#include "platform/net/loopback_http_server.h"
#include "studio/dialogs/new_document/template_jobs.h"
#include "studio/document/jobs/background_jobs.h"
#include "studio/document/templates/templates_fixture.h"
#include "dialog_shots.h"
#include "wx_test_app.h"

using namespace studio::dialogs;
using namespace studio::document;
using namespace templates_test;

namespace {

constexpr char kMarker[] = "{C476BF3C-A85C-4C00-96A4-6F39C301010F}";

// Records what the dialog hands over; nothing runs.
class RecordingJobs : public TemplateChooserJobs {
 public:
  void StartCatalogueCheck() override { ++catalogueChecks; }
  void StartDownload(const studio::document::templates::TemplateDownload& download) override { downloads.push_back(download); }
  int catalogueChecks = 0;
  std::vector<studio::document::templates::TemplateDownload> downloads;
};

// The reports of the real jobs, kept for the test's (the dialog's) thread.
class QueuedReports : public JobReportTarget {
 public:
  void Post(const JobReport& report) override {
    std::lock_guard lock(mutex_);
    reports_.push_back(report);
  }
  std::vector<JobReport> Take() {
    std::lock_guard lock(mutex_);
    return std::exchange(reports_, {});
  }

 private:
  std::mutex mutex_;
  std::vector<JobReport> reports_;
};

std::string Utf8(const wxString& text) { return std::string(text.utf8_str()); }

void WritePicture(const fs::path& path, int width, int height) {
  fs::create_directories(path.parent_path());
  wxInitAllImageHandlers();
  wxImage image(width, height);
  image.SetRGB(wxRect(0, 0, width, height), 200, 60, 20);
  ASSERT_TRUE(image.SaveFile(wxString::FromUTF8(path.string()), wxBITMAP_TYPE_JPEG));
}


class ChooserWindow : public TemplatesTest {
 protected:
  void SetUp() override {
    TemplatesTest::SetUp();
    // The demo document the product installs as Demos/Test.pmdlit.
    const char* demo = std::getenv("STUDIO_TEST_DEMO");
    ASSERT_NE(demo, nullptr);
    fs::create_directories(Installed("Demos"));
    fs::copy_file(demo, Installed("Demos/Test.pmdlit"));
  }
  CdlgFileNewTemplate* Open(TemplateChooserJobs& jobs, TemplateChooserHooks hooks = {}) {
    auto* dialog = new CdlgFileNewTemplate(nullptr, info_, folders_, "https://www.vexmora.example", jobs, hooks);
    dialog->Show();
    wxYield();
    return dialog;
  }
  std::vector<std::string> GroupNames(const CdlgFileNewTemplate& d) {
    std::vector<std::string> out;
    for (const studio::document::templates::ChooserGroup& g : d.GroupList()->Groups()) out.push_back(g.name);
    return out;
  }
};

}  // namespace

TEST_F(ChooserWindow, ModalRunListsTheInstalledTemplatesAndReturnsTheChosenOne) {
  RecordingJobs jobs;
  auto* dialog = new CdlgFileNewTemplate(nullptr, info_, folders_, "https://www.vexmora.example", jobs);
  std::vector<std::string> groups, labels;
  // The user's part, once the modal run has started.
  wxTimer user;
  user.Bind(wxEVT_TIMER, [&](wxTimerEvent&) {
    groups = GroupNames(*dialog);
    labels = dialog->TemplateLabels();
    dialog->SelectTemplate("Test");
    wxCommandEvent click(wxEVT_BUTTON, wxID_OK);
    click.SetEventObject(dialog->OkButton());
    dialog->OkButton()->GetEventHandler()->ProcessEvent(click);
  });
  user.StartOnce(200);
  EXPECT_EQ(dialog->ShowModal(), wxID_OK);
  // "Demos" is the group shown first; two groups start no online check.
  EXPECT_EQ(groups, (std::vector<std::string>{"Backgrounds", "Demos"}));
  EXPECT_EQ(labels, (std::vector<std::string>{"Test"}));
  EXPECT_EQ(jobs.catalogueChecks, 0);
  EXPECT_EQ(dialog->m_strTemplatePath, Installed("Demos/Test.pmdlit").string());
  EXPECT_EQ(studio::document::templates::ReadTemplateGroup(info_), "Demos");
  dialog->Destroy();
}

TEST_F(ChooserWindow, BlanksAndTemplatesGiveTheirResult) {
  fs::create_directories(Installed("Nature"));
  WriteText(Installed("Nature/Lake.pmdlit"), "t");
  WriteText(User("Nature/Lake.pmdlit"), "t");  // the per-user copy wins
  struct Case {
    const char* group;
    const char* label;
    uint32_t colour;
    std::string path;
  } cases[] = {
      {"Backgrounds", "Blank\nBlack Background", 0x000000, ""},
      {"Backgrounds", "Blank\nBlue Background", 0x800000, ""},
      {"Backgrounds", "Blank\nWhite Background", 0xFFFFFF, ""},
      {"Demos", "Test", 0, Installed("Demos/Test.pmdlit").string()},
      {"Nature", "Lake", 0, User("Nature/Lake.pmdlit").string()},
  };
  for (const Case& c : cases) {
    RecordingJobs jobs;
    CdlgFileNewTemplate* d = Open(jobs);
    ASSERT_TRUE(d->SelectGroup(c.group)) << c.group;
    ASSERT_TRUE(d->SelectTemplate(c.label)) << c.label;
    EXPECT_TRUE(d->OkButton()->IsEnabled()) << c.label;
    EXPECT_EQ(Utf8(d->OkButton()->GetLabel()), "Create") << c.label;
    // Only a local template can be played.
    EXPECT_EQ(d->PreviewButton()->IsEnabled(), !c.path.empty()) << c.label;
    EXPECT_TRUE(d->PressOk()) << c.label;
    EXPECT_EQ(d->GetReturnCode(), wxID_OK);
    EXPECT_EQ(d->m_crBackground, c.colour) << c.label;
    EXPECT_EQ(d->m_strTemplatePath, c.path) << c.label;
    EXPECT_EQ(studio::document::templates::ReadTemplateGroup(info_), c.group);
    d->Destroy();
    wxYield();
  }
}

TEST_F(ChooserWindow, KeysMoveThroughTheTilesAndEnterCreates) {
  RecordingJobs jobs;
  CdlgFileNewTemplate* d = Open(jobs);
  ASSERT_TRUE(d->SelectGroup("Backgrounds"));
  TemplateTileView* tiles = d->TemplateList();
  ASSERT_EQ(tiles->Count(), 3u);
  const auto press = [&](int key) {
    wxKeyEvent event(wxEVT_KEY_DOWN);
    event.m_keyCode = key;
    tiles->GetEventHandler()->ProcessEvent(event);
  };
  EXPECT_EQ(tiles->Selection(), 0u);
  press(WXK_RIGHT);
  press(WXK_RIGHT);
  press(WXK_RIGHT);  // past the last tile: stays
  EXPECT_EQ(tiles->Selection(), 2u);
  press(WXK_LEFT);
  EXPECT_EQ(tiles->Selection(), 1u);
  press(WXK_RETURN);
  EXPECT_EQ(d->GetReturnCode(), wxID_OK);
  EXPECT_EQ(d->m_crBackground, 0x800000u);
  d->Destroy();
}

// A group of hundreds clicked as the user clicks it: listed off the window's
// thread (the old group stays until then), the last of quick clicks wins, and
// every tile is reached from the keyboard, the last one scrolled into sight
// and created from.
TEST_F(ChooserWindow, AClickedGroupIsListedAsideAndEveryTileIsReached) {
  constexpr int kTemplates = 300;
  for (int i = 0; i < kTemplates; ++i) WriteText(Installed("Nature/Lake " + std::to_string(1000 + i) + ".pmdlit"), "t");
  RecordingJobs jobs;
  CdlgFileNewTemplate* d = Open(jobs);
  ASSERT_EQ(d->TemplateLabels(), (std::vector<std::string>{"Test"}));
  TemplateGroupList* groups = d->GroupList();
  const auto click = [&](const std::string& name) {
    const auto at = std::ranges::find(groups->Groups(), name, &studio::document::templates::ChooserGroup::name);
    ASSERT_NE(at, groups->Groups().end()) << name;
    const int index = static_cast<int>(at - groups->Groups().begin());
    groups->SetSelection(index);
    wxCommandEvent event(wxEVT_LISTBOX, groups->GetId());
    event.SetEventObject(groups);
    event.SetInt(index);
    groups->GetEventHandler()->ProcessEvent(event);
  };
  const auto listed = [&] {
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (d->ListingGroup() && std::chrono::steady_clock::now() < end) {
      wxYield();
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return !d->ListingGroup();
  };

  click("Backgrounds");
  click("Nature");
  EXPECT_TRUE(d->ListingGroup());
  EXPECT_EQ(d->TemplateLabels(), (std::vector<std::string>{"Test"}));
  ASSERT_TRUE(listed());
  EXPECT_EQ(d->Session().ShownGroupName(), "Nature");
  EXPECT_EQ(groups->Groups()[static_cast<size_t>(groups->GetSelection())].name, "Nature");
  std::vector<std::string> labels;
  for (const studio::document::templates::ChooserItem& item : d->Session().Items()) labels.push_back(item.label);
  ASSERT_EQ(labels.size(), static_cast<size_t>(kTemplates));
  EXPECT_EQ(d->TemplateLabels(), labels);

  TemplateTileView* tiles = d->TemplateList();
  const auto press = [&](int key) {
    wxKeyEvent event(wxEVT_KEY_DOWN);
    event.m_keyCode = key;
    tiles->GetEventHandler()->ProcessEvent(event);
  };
  EXPECT_EQ(tiles->Selection(), 0u);
  EXPECT_TRUE(tiles->IsRowVisible(0));
  press(WXK_END);
  ASSERT_EQ(tiles->Selection(), static_cast<size_t>(kTemplates - 1));
  EXPECT_TRUE(tiles->IsRowVisible(tiles->GetRowCount() - 1));
  EXPECT_FALSE(tiles->IsRowVisible(0));
  EXPECT_EQ(Utf8(tiles->At(kTemplates - 1).label), labels.back());
  EXPECT_TRUE(tiles->At(kTemplates - 1).picture.IsOk());
  press(WXK_LEFT);
  EXPECT_EQ(tiles->Selection(), static_cast<size_t>(kTemplates - 2));
  press(WXK_RIGHT);
  press(WXK_RETURN);
  EXPECT_EQ(d->GetReturnCode(), wxID_OK);
  EXPECT_EQ(d->m_strTemplatePath, Installed("Nature/" + labels.back() + ".pmdlit").string());
  d->Destroy();
}

TEST_F(ChooserWindow, PicturesShowOnlyAtTheirSizeAndMissingOnesOfDownloadsAreFetched) {
  WritePicture(Installed("Demos/Test.jpg"), 160, 120);
  WriteText(Installed("Demos/Big.pmdlit"), "t");
  WritePicture(Installed("Demos/Big.jpg"), 200, 150);
  WriteText(Installed("Demos/Plain.pmdlit"), "t");
  WriteText(User("Demos/Fire.pmdlit-downloadable"), "Fire2013");
  std::vector<std::string> previewed;
  RecordingJobs jobs;
  CdlgFileNewTemplate* d = Open(jobs, {nullptr, [&](const std::string& path) { previewed.push_back(path); }});
  d->LoadPictures();
  EXPECT_TRUE(d->ShowsPicture("Test"));
  EXPECT_FALSE(d->ShowsPicture("Big"));
  EXPECT_FALSE(d->ShowsPicture("Plain"));
  // Only the downloadable template's picture is fetched, and it starts at once.
  ASSERT_EQ(jobs.downloads.size(), 1u);
  EXPECT_EQ(jobs.downloads[0].targetPath, User("Demos/Fire.jpg").string());
  EXPECT_TRUE(d->StatusShown());
  EXPECT_EQ(Utf8(d->StatusText()), "Downloading new template...");

  // The picture arrives: the item shows it and the status line goes.
  WritePicture(User("Demos/Fire.jpg"), 160, 120);
  d->FileDownloaded(User("Demos/Fire.jpg").string(), true, S_OK);
  EXPECT_TRUE(d->ShowsPicture("Fire"));
  EXPECT_FALSE(d->StatusShown());

  Shot(d, "template_chooser_pictures");
  ASSERT_TRUE(d->SelectTemplate("Fire"));
  EXPECT_EQ(Utf8(d->OkButton()->GetLabel()), "Download");
  EXPECT_FALSE(d->PreviewButton()->IsEnabled());
  ASSERT_TRUE(d->SelectTemplate("Big"));
  d->PressPreview();
  EXPECT_EQ(previewed, (std::vector<std::string>{Installed("Demos/Big.pmdlit").string()}));
}

// The demo as the product installs it, with the picture drawn from it at build
// time: its tile shows that picture, and the group list reads as a list in the
// theme's own list colours.
TEST_F(ChooserWindow, TheInstalledDemoShowsItsOwnPicture) {
  const char* picture = std::getenv("STUDIO_TEST_DEMO_PICTURE");
  if (!picture || !*picture) GTEST_SKIP() << "this tree draws no demo picture";
  wxInitAllImageHandlers();
  wxImage image;
  ASSERT_TRUE(image.LoadFile(wxString::FromUTF8(picture), wxBITMAP_TYPE_JPEG));
  ASSERT_EQ(image.GetSize(), wxSize(160, 120));
  // A picture of the scene, not one flat colour.
  std::set<unsigned> colours;
  for (int y = 0; y < 120; y += 4)
    for (int x = 0; x < 160; x += 4)
      colours.insert((image.GetRed(x, y) / 32) * 64 + (image.GetGreen(x, y) / 32) * 8 + image.GetBlue(x, y) / 32);
  EXPECT_GT(colours.size(), 10u);
  fs::copy_file(picture, Installed("Demos/Test.jpg"));
  RecordingJobs jobs;
  CdlgFileNewTemplate* d = Open(jobs);
  d->LoadPictures();
  EXPECT_TRUE(d->ShowsPicture("Test"));
  EXPECT_EQ(d->GroupList()->GetBackgroundColour(), wxSystemSettings::GetColour(wxSYS_COLOUR_LISTBOX));
  EXPECT_EQ(d->GroupList()->GetForegroundColour(), wxSystemSettings::GetColour(wxSYS_COLOUR_LISTBOXTEXT));
  Shot(d, "template_chooser_demo");
  d->Destroy();
}

// The whole way: catalogue, pictures and archives from a server on this
// machine through the studio's background jobs, with a missing archive and a
// damaged one on the way.
TEST_F(ChooserWindow, DownloadsFromALocalServer) {
  testing_net::LoopbackHttpServer server;
  const std::string product = platform::Utf16ToUtf8(info_.ProductName());
  const std::string downloads = "/products/" + product + "/resources/templates/downloads/";
  server.Set(downloads + "?ver=2.1.1.13006",
             {200, std::string("Templates\n") + kMarker + "\n" +
                       "+\"Nature\\Aurora\" Aurora 2026\n+\"Demos\\Fire\" Fire2013\n+\"Demos\\Ice\" Ice\n",
              {}});
  const std::string demo = ReadText(Installed("Demos/Test.pmdlit"));
  server.Set(downloads + "Aurora%202026.zip",
             {200, ZipBytes(root_ / "a.zip", {{"Aurora.pmdlit", demo}, {"Aurora.jpg", "not a picture"}}), {}});
  server.Set(downloads + "Fire2013.zip", {200, "damaged archive", {}});
  ASSERT_EQ(nsTolvar::WriteSettingString(platform::Utf8ToUtf16(server.Url("")).c_str(), HKEY_CURRENT_USER,
                                         info_.RegistryMakerName().c_str(), info_.RegistryProductName().c_str(),
                                         u"Studio\\Settings", u"ServerAddress"),
            S_OK);
  // Four groups: the online check runs.
  fs::create_directories(Installed("Abstract"));
  fs::create_directories(Installed("Nature"));

  QueuedReports reports;
  CThreadScheduledEvents scheduler(info_, &reports);
  ScheduledTemplateJobs jobs(scheduler);
  std::vector<uint32_t> hints;
  BackgroundCatalogues catalogues;
  auto* d = new CdlgFileNewTemplate(nullptr, info_, folders_, platform::Utf16ToUtf8(ServerAddress(info_)), jobs,
                                    {[&](uint32_t hint) { hints.push_back(hint); }, nullptr});
  d->Show();
  EXPECT_EQ(Utf8(d->StatusText()), "Checking online for new templates...");
  EXPECT_TRUE(d->DownloadIconShown());
  // Runs the dialog's loop, handing the jobs' reports over, until `done`.
  const auto pumpUntil = [&](const std::function<bool()>& done) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!done() && std::chrono::steady_clock::now() < end) {
      for (const JobReport& r : reports.Take()) {
        if (!jobs.Deliver(r, *d)) FinishTemplateJobWithoutChooser(info_, folders_, r, catalogues);
      }
      wxYield();
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return done();
  };
  // The catalogue brings placeholders; the shown group lists them, and the
  // pictures the timer then asks for cannot be had (404).
  ASSERT_TRUE(pumpUntil([&] { return d->TemplateLabels().size() == 3; }));
  EXPECT_EQ(d->TemplateLabels(), (std::vector<std::string>{"Fire", "Ice", "Test"}));
  EXPECT_TRUE(studio::document::templates::ReadTemplateCheckStamp(info_).has_value());
  ASSERT_TRUE(pumpUntil([&] {
    const studio::document::templates::TemplateChooserSession& s = d->Session();
    return !s.PicturesLeft() && !s.Queue().Busy() && s.Queue().Empty();
  }));
  EXPECT_FALSE(d->DownloadIconShown());
  EXPECT_EQ(Utf8(d->StatusText()), "Failed to download template information.");

  // A missing archive and a damaged one: a message each, the template stays
  // downloadable and the dialog goes on.
  const struct {
    const char* label;
    const char* status;
  } failures[] = {{"Ice", "Failed to download template information."},
                  {"Fire", "The downloaded template could not be unpacked."}};
  Shot(d, "template_chooser_catalogue");
  for (const auto& f : failures) {
    ASSERT_TRUE(d->SelectTemplate(f.label));
    EXPECT_FALSE(d->PressOk());
    EXPECT_EQ(Utf8(d->OkButton()->GetLabel()), "Downloading") << f.label;
    ASSERT_TRUE(pumpUntil([&] { return !d->Session().Queue().Busy(); })) << f.label;
    EXPECT_TRUE(d->StatusShown()) << f.label;
    EXPECT_EQ(Utf8(d->StatusText()), f.status);
    EXPECT_FALSE(d->DownloadIconShown());
    EXPECT_TRUE(d->OkButton()->IsEnabled());
    EXPECT_EQ(Utf8(d->OkButton()->GetLabel()), "Download") << f.label;
    EXPECT_TRUE(fs::exists(User(std::string("Demos/") + f.label + ".pmdlit-downloadable")));
  }
  EXPECT_EQ(hints, (std::vector<uint32_t>{49500, 49500}));

  // A good archive unpacks into the per-user folder and the template opens from there.
  ASSERT_TRUE(d->SelectGroup("Nature"));
  ASSERT_TRUE(d->SelectTemplate("Aurora"));
  EXPECT_FALSE(d->PressOk());
  ASSERT_TRUE(pumpUntil([&] { return fs::exists(User("Nature/Aurora.pmdlit")) && !d->Session().Queue().Busy(); }));
  EXPECT_FALSE(fs::exists(User("Nature/Aurora.zip")));
  EXPECT_FALSE(fs::exists(User("Nature/Aurora.pmdlit-downloadable")));
  EXPECT_FALSE(d->StatusShown());
  EXPECT_FALSE(d->ShowsPicture("Aurora"));  // its picture does not decode
  EXPECT_EQ(Utf8(d->OkButton()->GetLabel()), "Create");
  EXPECT_TRUE(d->PressOk());
  EXPECT_EQ(d->m_strTemplatePath, User("Nature/Aurora.pmdlit").string());
  EXPECT_EQ(ReadText(d->m_strTemplatePath), demo);
  scheduler.Stop(false);
  d->Destroy();
}

TEST_F(ChooserWindow, ADownloadEndingAfterTheDialogClosedIsStillFinished) {
  const std::string demo = ReadText(Installed("Demos/Test.pmdlit"));
  WriteText(User("Demos/Fire.pmdlit-downloadable"), "Fire2013");
  WriteText(User("Demos/Fire.zip"), ZipBytes(root_ / "f.zip", {{"Fire.pmdlit", demo}}));
  JobReport report;
  report.message = WM_APP_FILE_DOWNLOADED;
  report.succeeded = true;
  report.targetPath = platform::Utf8ToUtf16(User("Demos/Fire.zip").string());
  // A target outside the per-user folder is never touched.
  JobReport stray = report;
  stray.targetPath = platform::Utf8ToUtf16(Installed("Demos/Test.zip").string());
  WriteText(Installed("Demos/Test.zip"), "x");
  BackgroundCatalogues catalogues;
  FinishTemplateJobWithoutChooser(info_, folders_, stray, catalogues);
  EXPECT_TRUE(fs::exists(Installed("Demos/Test.zip")));

  FinishTemplateJobWithoutChooser(info_, folders_, report, catalogues);
  EXPECT_EQ(ReadText(User("Demos/Fire.pmdlit")), demo);
  EXPECT_FALSE(fs::exists(User("Demos/Fire.zip")));
  EXPECT_FALSE(fs::exists(User("Demos/Fire.pmdlit-downloadable")));
}

namespace {

// A catalogue of `entries` new templates spread over `groups` groups, "Demos" among them.
std::string BigCatalogue(int entries, int groups) {
  std::string text = std::string(kMarker) + "\n";
  for (int i = 0; i < entries; ++i) {
    const int g = i % groups;
    text += "+\"" + (g == 0 ? std::string("Demos") : "Group " + std::to_string(g)) + "\\Template " +
            std::to_string(i) + "\" remote" + std::to_string(i) + "\n";
  }
  return text;
}

// Every file below `folder`, relative, with its contents, in name order.
std::vector<std::string> Listing(const fs::path& folder) {
  std::vector<std::string> out;
  if (!fs::exists(folder)) return out;
  for (const auto& e : fs::recursive_directory_iterator(folder)) {
    if (e.is_regular_file()) out.push_back(fs::relative(e.path(), folder).string() + "=" + ReadText(e.path()));
  }
  std::sort(out.begin(), out.end());
  return out;
}

std::vector<std::string> Describe(const std::vector<studio::document::templates::ChooserGroup>& groups) {
  std::vector<std::string> out;
  for (const studio::document::templates::ChooserGroup& g : groups) out.push_back(g.name + (g.hasNew ? " (new)" : ""));
  return out;
}

}  // namespace

// The chooser applies a catalogue on a thread of its own and the studio one
// that arrives with no chooser open on another: both leave the disk, the
// groups and the shown templates exactly as applying it in place does.
TEST_F(ChooserWindow, ACatalogueAppliedOffTheWindowThreadGivesTheSameResult) {
  const fs::path catalogue = root_ / "templates.dat";
  // Entries of many groups, a placeholder that exists already and one the catalogue removes.
  WriteText(catalogue, BigCatalogue(600, 40) + "-\"Group 3\\Old\" x\n");
  const auto seed = [](const studio::document::templates::TemplateFolders& f) {
    WriteText(fs::path(f.user) / "Group 3/Old.pmdlit-downloadable", "old");
    WriteText(fs::path(f.user) / "Demos/Template 0.pmdlit-downloadable", "remote0");
    WriteText(fs::path(f.user) / "Demos/Template 0.jpg", "jpeg");
  };
  seed(folders_);
  const auto tree = [&](const std::string& name) {
    studio::document::templates::TemplateFolders f{folders_.installed, (root_ / name / "Templates").string() + "/"};
    seed(f);
    return f;
  };

  // In place, as before: the reference.
  const studio::document::templates::TemplateFolders inPlace = tree("in-place");
  studio::document::templates::TemplateChooserSession reference(inPlace, "https://www.vexmora.example", "Prismadel");
  reference.Open("Demos", std::nullopt, 0);
  reference.CatalogueApplied(
      true, S_OK, studio::document::templates::TemplateChooserSession::ApplyCatalogueFile(inPlace, catalogue.string()));
  const std::vector<std::string> expected = Listing(inPlace.user);
  ASSERT_GT(expected.size(), 600u);

  // The chooser's thread.
  RecordingJobs jobs;
  CdlgFileNewTemplate* d = Open(jobs);
  ASSERT_TRUE(d->SelectGroup("Demos"));
  d->CatalogueDownloaded(true, S_OK, catalogue.string());
  EXPECT_TRUE(d->ApplyingCatalogue());
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  while (d->ApplyingCatalogue() && std::chrono::steady_clock::now() < end) {
    wxYield();
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  ASSERT_FALSE(d->ApplyingCatalogue());
  EXPECT_EQ(Listing(folders_.user), expected);
  EXPECT_EQ(Describe(d->Session().Groups()), Describe(reference.Groups()));
  EXPECT_EQ(Describe(d->GroupList()->Groups()), Describe(reference.Groups()));
  std::vector<std::string> labels;
  for (const studio::document::templates::ChooserItem& item : reference.Items()) labels.push_back(item.label);
  EXPECT_EQ(d->TemplateLabels(), labels);
  EXPECT_TRUE(studio::document::templates::ReadTemplateCheckStamp(info_).has_value());
  d->Destroy();

  // With no chooser open: the studio's catalogue thread.
  const studio::document::templates::TemplateFolders closed = tree("closed");
  JobReport report;
  report.message = WM_APP_TEMPLATE_INDEX_DOWNLOADED;
  report.succeeded = true;
  report.targetPath = platform::Utf8ToUtf16(catalogue.string());
  BackgroundCatalogues catalogues;
  FinishTemplateJobWithoutChooser(info_, closed, report, catalogues);
  catalogues.Wait();
  EXPECT_EQ(Listing(closed.user), expected);
}

namespace {

// Holds back the calls a window queues for itself (its threads' results)
// while `hold` is set, so a test hands them over in the order it chooses.
class HeldCalls : public wxEventFilter {
 public:
  explicit HeldCalls(wxEvtHandler* window) : window_(window) { wxEvtHandler::AddFilter(this); }
  ~HeldCalls() override { wxEvtHandler::RemoveFilter(this); }
  HeldCalls(const HeldCalls&) = delete;
  HeldCalls& operator=(const HeldCalls&) = delete;

  int FilterEvent(wxEvent& event) override {
    if (!hold || event.GetEventType() != wxEVT_ASYNC_METHOD_CALL || event.GetEventObject() != window_) return Event_Skip;
    held.emplace_back(event.Clone());
    return Event_Ignore;
  }
  // The first call held, run now.
  void RunFirst() {
    std::unique_ptr<wxEvent> first = std::move(held.front());
    held.erase(held.begin());
    const bool holding = std::exchange(hold, false);
    window_->ProcessEvent(*first);
    hold = holding;
  }
  // The calls held, run now in the order they came; nothing is held from now on.
  void Release() {
    hold = false;
    for (std::unique_ptr<wxEvent>& call : held) window_->ProcessEvent(*call);
    held.clear();
  }

  bool hold = true;
  std::vector<std::unique_ptr<wxEvent>> held;

 private:
  wxEvtHandler* window_;
};

}  // namespace

// A catalogue that arrives while a clicked group is listed off the window's
// thread: the group, once shown, holds what the catalogue brought to it,
// whichever the window takes first. The listing first: the catalogue then
// changes the group shown. The catalogue first: the listing, taken before the
// catalogue wrote its templates, is made again.
TEST_F(ChooserWindow, ACatalogueArrivingWhileAGroupIsListedShowsInThatGroup) {
  constexpr int kTemplates = 3000;  // a listing that takes a while
  const auto waitFor = [](const std::function<bool()>& done) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (!done() && std::chrono::steady_clock::now() < end) {
      wxYield();
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return done();
  };
  for (const bool catalogueFirst : {false, true}) {
    const std::string group = catalogueFirst ? "Ocean" : "Nature";
    SCOPED_TRACE(catalogueFirst ? "the catalogue taken first" : "the listing taken first");
    for (int i = 0; i < kTemplates; ++i)
      WriteText(Installed(group + "/Lake " + std::to_string(10000 + i) + ".pmdlit"), "t");
    const fs::path catalogue = root_ / "templates.dat";
    WriteText(catalogue, std::string(kMarker) + "\n+\"" + group + "\\Lake From The Catalogue\" remote1\n");
    RecordingJobs jobs;
    CdlgFileNewTemplate* d = Open(jobs);
    TemplateGroupList* groups = d->GroupList();
    const auto at = std::ranges::find(groups->Groups(), group, &studio::document::templates::ChooserGroup::name);
    ASSERT_NE(at, groups->Groups().end());
    const int index = static_cast<int>(at - groups->Groups().begin());
    HeldCalls calls(d);
    groups->SetSelection(index);
    wxCommandEvent click(wxEVT_LISTBOX, groups->GetId());
    click.SetEventObject(groups);
    click.SetInt(index);
    groups->GetEventHandler()->ProcessEvent(click);
    ASSERT_TRUE(d->ListingGroup());
    // The listing is made (without the catalogue's template) and waits.
    ASSERT_TRUE(waitFor([&] { return !calls.held.empty(); }));
    if (catalogueFirst) calls.hold = false;
    d->CatalogueDownloaded(true, S_OK, catalogue.string());
    if (catalogueFirst) {
      ASSERT_TRUE(waitFor([&] { return !d->ApplyingCatalogue(); }));
      calls.Release();
    } else {
      calls.RunFirst();
      EXPECT_EQ(d->Session().ShownGroupName(), group);
      EXPECT_EQ(d->TemplateLabels().size(), static_cast<size_t>(kTemplates)) << "the listing shown is not the one made first";
      calls.Release();
    }
    ASSERT_TRUE(waitFor([&] { return !d->ListingGroup() && !d->ApplyingCatalogue(); }));
    EXPECT_EQ(d->Session().ShownGroupName(), group);
    const std::vector<std::string> labels = d->TemplateLabels();
    EXPECT_EQ(labels.size(), static_cast<size_t>(kTemplates + 1));
    EXPECT_NE(std::ranges::find(labels, "Lake From The Catalogue"), labels.end());
    d->Destroy();
    wxYield();
  }
}

// Closing the chooser while a catalogue at the cap is applied stops the
// application instead of waiting for all of it; the check stamp stays old so
// the next chooser checks again.
TEST_F(ChooserWindow, ClosingTheChooserStopsTheCatalogueItApplies) {
  constexpr int kEntries = 20000;
  const fs::path catalogue = root_ / "templates.dat";
  WriteText(catalogue, BigCatalogue(kEntries, 2000));
  RecordingJobs jobs;
  CdlgFileNewTemplate* d = Open(jobs);
  d->CatalogueDownloaded(true, S_OK, catalogue.string());
  ASSERT_TRUE(d->ApplyingCatalogue());
  const fs::path first = User("Demos/Template 0.pmdlit-downloadable");
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  while (!fs::exists(first) && std::chrono::steady_clock::now() < end)
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  ASSERT_TRUE(fs::exists(first));
  delete d;

  size_t written = 0;
  for (const auto& e : fs::recursive_directory_iterator(folders_.user)) written += e.is_regular_file() ? 1 : 0;
  EXPECT_GT(written, 0u);
  EXPECT_LT(written, static_cast<size_t>(kEntries));
  EXPECT_FALSE(studio::document::templates::ReadTemplateCheckStamp(info_).has_value());
}
