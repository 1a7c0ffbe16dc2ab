// File New through the frame: the template chooser, its downloads on the
// frame's background jobs, and the getting-started tasks after a new document.
#include <chrono>
#include <wx/timer.h>

#include "main_frame_fixture.h"
#include "foundation/product_info.h"
#include "platform/net/loopback_http_server.h"
#include "studio/dialogs/kit/dialog_harness.h"
#include "studio/dialogs/new_document/template_chooser_dialog.h"
#include "studio/dialogs/startup/startup_dialogs.h"
#include "studio/shell/app/template_choice.h"
#include "studio/document/templates/templates_fixture.h"

using namespace studio::document;

namespace studio::shell {
namespace {

TEST_F(MainFrameTest, FileNewFromTheTemplateChooser) {
  ASSERT_FALSE(Demo().empty());
  ASSERT_TRUE(manager_->FileNew());
  ConfigDoc* blank = Doc();
  manager_->chooseTemplateOnNew = true;
  int asked = 0;
  std::optional<NewDocumentRequest> answer;
  manager_->chooseTemplate = [&] {
    ++asked;
    return answer;
  };
  // Cancel changes nothing; a left-over template path is dropped first.
  manager_->pendingNew.templatePath = "/nowhere.pmdlit";
  EXPECT_FALSE(manager_->FileNew());
  EXPECT_EQ(asked, 1);
  EXPECT_EQ(Doc(), blank);
  EXPECT_FALSE(manager_->pendingNew.templatePath.has_value());

  answer = NewDocumentRequest{Demo(), 0};
  prompts_->saveAnswer = StudioPrompts::SaveAnswer::Discard;
  ASSERT_TRUE(manager_->FileNew());
  EXPECT_EQ(asked, 2);
  EXPECT_TRUE(Doc()->Core().FromTemplate());
  EXPECT_GT(Objects(), 0u);
  EXPECT_TRUE(Doc()->IsModified());
  EXPECT_FALSE(manager_->pendingNew.templatePath.has_value());
  EXPECT_TRUE(prompts_->errors.empty());
}

// A new document is followed by the getting-started tasks of its kind until
// the user switches them off there; their help buttons reach the frame's help pages.
TEST_F(MainFrameTest, GettingStartedFollowsNewDocumentsUntilSwitchedOff) {
  ASSERT_FALSE(Demo().empty());
  ASSERT_EQ(WriteStudioSetting(u"NewShowTasksForBlank", 1), S_OK);
  std::vector<std::string> opened;
  frame_->SetWebLauncher([&](const std::string& address) {
    opened.push_back(address);
    return S_OK;
  });
  int shown = 0;
  bool wizardEnabled = true;
  wxTimer timer;
  timer.Bind(wxEVT_TIMER, [&](wxTimerEvent&) {
    for (wxWindow* window : wxTopLevelWindows) {
      auto* d = dynamic_cast<studio::dialogs::CdlgNewPostTasks*>(window);
      if (!d || !d->IsModal()) continue;
      ++shown;
      wizardEnabled = d->Button(1094)->IsEnabled();
      studio::dialogs::ClickButton(d, d->Button(1091)->GetId());
      studio::dialogs::ClickButton(d, d->Button(1090)->GetId());
      d->TickDoNotShow(true);
      studio::dialogs::ClickButton(d, wxID_CANCEL);
    }
  });
  timer.Start(30);

  ASSERT_TRUE(manager_->FileNew());
  PumpEvents();
  EXPECT_EQ(shown, 1);
  EXPECT_FALSE(wizardEnabled);
  EXPECT_EQ(ReadStudioSetting(u"NewShowTasksForBlank", 7), 0u);
  EXPECT_EQ(ReadStudioSetting(u"NewShowTasks", 7), 0u);  // as the fixture left it
  // The help index (posted, so it may come second) and the tutorials' topic.
  ASSERT_EQ(opened.size(), 2u);
  std::sort(opened.begin(), opened.end());
  EXPECT_NE(opened[0].find("topic=100"), std::string::npos) << opened[0];
  EXPECT_NE(opened[1].find("topic=900"), std::string::npos) << opened[1];

  // Switched off for blank documents; one from a template still offers them.
  prompts_->saveAnswer = StudioPrompts::SaveAnswer::Discard;
  ASSERT_TRUE(manager_->FileNew());
  PumpEvents();
  EXPECT_EQ(shown, 1);
  ASSERT_EQ(WriteStudioSetting(u"NewShowTasks", 2), S_OK);  // not 0: shown
  manager_->pendingNew = NewDocumentRequest{Demo(), 0};
  ASSERT_TRUE(manager_->FileNew());
  PumpEvents();
  EXPECT_EQ(shown, 2);
  EXPECT_EQ(ReadStudioSetting(u"NewShowTasks", 7), 0u);
}

// File New as the studio runs it: the chooser lists the installed demo and
// the templates a server on this machine offers; one is fetched through the
// frame's background jobs and opens as the new document.
TEST_F(MainFrameTest, FileNewChoosesAndDownloadsTemplatesThroughTheFrame) {
  ASSERT_FALSE(Demo().empty());
  const std::string cache = root_ + "/cache";
  const char* oldCache = std::getenv("XDG_CACHE_HOME");
  const std::string keptCache = oldCache ? oldCache : "";
  setenv("XDG_CACHE_HOME", cache.c_str(), 1);
  nsTolvar::ProductInfo info;
  nsTolvar::ProductInfo::Load(info, u"Prismadel");
  studio::document::templates::TemplateFolders folders{root_ + "/install/Templates/", root_ + "/user/Templates/"};
  fs::create_directories(folders.installed + "Demos");
  fs::copy_file(Demo(), folders.installed + "Demos/Test.pmdlit");
  // Four groups with "Backgrounds": the chooser checks online.
  fs::create_directories(folders.installed + "Abstract");
  fs::create_directories(folders.installed + "Nature");

  testing_net::LoopbackHttpServer server;
  const std::string downloads = "/products/Prismadel/resources/templates/downloads/";
  server.Set(downloads + "?ver=2.1.1.13006",
             {200, "Templates\n{C476BF3C-A85C-4C00-96A4-6F39C301010F}\n+\"Demos\\Fire\" Fire2013\n", {}});
  server.Set(downloads + "Fire2013.zip",
             {200, templates_test::ZipBytes(root_ + "/fire.zip", {{"Fire.pmdlit", templates_test::ReadText(Demo())}}),
              {}});
  ASSERT_EQ(nsTolvar::WriteSettingString(platform::Utf8ToUtf16(server.Url("")).c_str(), HKEY_CURRENT_USER,
                                         u"Vexmora", u"Prismadel", u"Studio\\Settings", u"ServerAddress"),
            S_OK);

  manager_->chooseTemplateOnNew = true;
  manager_->chooseTemplate = [&] { return ChooseNewDocumentTemplate(*frame_, info, folders); };
  // The user: waits for the catalogue, asks for Fire, waits for it, creates from it.
  std::vector<std::string> labels, hints;
  int step = 0;
  const auto started = std::chrono::steady_clock::now();
  wxTimer user;
  user.Bind(wxEVT_TIMER, [&](wxTimerEvent&) {
    studio::dialogs::CdlgFileNewTemplate* dialog = nullptr;
    for (wxWindow* w : wxTopLevelWindows) {
      auto* d = dynamic_cast<wxDialog*>(w);
      if (!d || !d->IsModal()) continue;
      if (auto* chooser = dynamic_cast<studio::dialogs::CdlgFileNewTemplate*>(d)) {
        dialog = chooser;
      } else {
        hints.push_back(std::string(d->GetTitle().utf8_str()));  // the download's hint
        d->EndModal(wxID_OK);
        return;
      }
    }
    if (!dialog) return;
    if (std::chrono::steady_clock::now() - started > std::chrono::seconds(90)) {
      dialog->EndModal(wxID_CANCEL);
      return;
    }
    if (step == 0 && dialog->TemplateLabels().size() == 2 && !dialog->Session().Queue().Busy()) {
      labels = dialog->TemplateLabels();
      dialog->SelectTemplate("Fire");
      // Apart from this tick: the hint it shows runs a loop of its own. A
      // picture's download may start in between, and a busy queue only queues
      // the archive without a hint: then try again on a later tick.
      dialog->CallAfter([dialog, &step] {
        if (dialog->Session().Queue().Busy()) {
          step = 0;
          return;
        }
        dialog->PressOk();
      });
      step = 1;
    } else if (step == 1 && fs::exists(folders.user + "Demos/Fire.pmdlit") && !dialog->Session().Queue().Busy()) {
      dialog->SelectTemplate("Fire");
      dialog->PressOk();
    }
  });
  user.Start(50);
  prompts_->saveAnswer = StudioPrompts::SaveAnswer::Discard;
  const bool created = manager_->FileNew();
  user.Stop();
  setenv("XDG_CACHE_HOME", keptCache.c_str(), 1);
  if (!oldCache) unsetenv("XDG_CACHE_HOME");
  EXPECT_EQ(labels, (std::vector<std::string>{"Fire", "Test"}));
  EXPECT_EQ(hints.size(), 1u);
  ASSERT_TRUE(created);
  ASSERT_NE(Doc(), nullptr);
  EXPECT_TRUE(Doc()->Core().FromTemplate());
  EXPECT_GT(Objects(), 0u);
  EXPECT_FALSE(fs::exists(folders.user + "Demos/Fire.zip"));
  EXPECT_TRUE(prompts_->errors.empty());
}

}  // namespace
}  // namespace studio::shell
