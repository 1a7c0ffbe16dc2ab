// The Movie tab of the studio's main window under a display: the settings in
// the ribbon's controls, the test movie the studio writes itself, and Make
// Movie handing the job to the player, each movie checked with ffprobe.
#include "studio/commands/command_ids.h"
#include "studio/shell/app/frame_movie.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <wx/combobox.h>
#include <wx/textctrl.h>

#include <cstdio>
#include <filesystem>

#include "foundation/product_info.h"
#include "foundation/settings.h"
#include "platform/core/text.h"
#include "studio/document/jobs/movie_output_settings.h"
#include "studio/shell/app/config_doc.h"
#include "studio/shell/app/frame_jobs.h"
#include "studio/shell/app/main_frame.h"
#include "studio/shell/ribbon/ribbon_controls.h"
#include "ffprobe_output.h"
#include "movie_fakes.h"
#include "support/pump_events.h"
#include "support/studio_prompt_fakes.h"
#include "support/studio_test_root.h"
#include "wx_test_app.h"

using namespace studio::document;

namespace studio::shell {
namespace {

namespace fs = std::filesystem;
using test_support::PumpEvents;
constexpr char kFileError[] = "Failed to create movie file.\nWrite access was prevented to the file or folder location of:\n";

// One line of ffprobe's answer about the movie's video stream.
class FrameMovieTest : public ::testing::Test {
 protected:
  void SetUp() override {
    root_ = test_support::MakeStudioTestRoot("studio-movie");
    ASSERT_FALSE(root_.empty());
    for (const char* dir : {"install", "out"}) fs::create_directories(root_ / fs::path(dir));
    // The install folder holds the player the build made.
    const char* player = std::getenv("STUDIO_TEST_PLAYER");
    ASSERT_NE(player, nullptr);
    fs::create_symlink(player, Install() / "orvanta");
    const std::u16string install = platform::Utf8ToUtf16(Install().string() + "/");
    ASSERT_EQ(nsTolvar::WriteSettingString(install.c_str(), HKEY_LOCAL_MACHINE, u"Vexmora", u"Prismadel", nullptr,
                                           u"DirInstallation"),
              S_OK);

    manager_ = new DocManagerPlus;
    manager_->RegisterTemplates();
    frame_ = new MainFrame(manager_, "Prismadel Studio");
    frame_->SetPrompts(std::make_unique<test_support::FakeStudioPrompts>(prompts_));
    frame_->Show();
    const char* demo = std::getenv("STUDIO_TEST_DEMO");
    ASSERT_NE(demo, nullptr);
    ASSERT_TRUE(manager_->OpenPath(wxString::FromUTF8(demo)));
    PumpEvents();
    fakes_ = UseMovieFakes(Movie(), record_);
  }

  void TearDown() override {
    if (frame_) {
      Movie().UseServices(nullptr, nullptr);
      fakes_.reset();
      frame_->Close(true);
      PumpEvents();
    }
    delete manager_;
    fs::remove_all(root_);
  }

  fs::path Install() const { return fs::path(root_) / "install"; }
  std::string Out(const char* name) const { return (fs::path(root_) / "out" / name).string(); }
  FrameMovie& Movie() { return *frame_->Movie(); }
  ribbon::StudioRibbon& Ribbon() { return *frame_->Ribbon(); }
  bool Send(uint32_t id, int selection = -1, const std::string& text = {}) {
    ribbon::RibbonCommand command;
    command.id = id;
    command.selection = selection;
    command.text = text;
    const bool sent = frame_->SendRibbonCommand(command);
    PumpEvents();
    return sent;
  }
  wxString Shown(uint32_t id) {
    wxWindow* control = Ribbon().FindControl(id);
    if (auto* edit = dynamic_cast<wxTextCtrl*>(control)) return edit->GetValue();
    if (auto* combo = dynamic_cast<wxComboBox*>(control)) return combo->GetValue();
    if (auto* owner = dynamic_cast<wxOwnerDrawnComboBox*>(control)) return owner->GetValue();
    return "<none>";
  }
  int64_t Profile(const char16_t* name) {
    DWORD value = 0;
    if (nsTolvar::ReadSettingDword(HKEY_CURRENT_USER, false, u"Vexmora", u"Prismadel", kStudioSettingsSection, name,
                                   &value) != S_OK)
      return -1;
    return value;
  }
  void TypeLength(const char* text) { Ribbon().movieLength()->edit()->ChangeValue(text); }
  // Typed and entered, as the user would.
  void EnterLength(const char* text) {
    wxTextCtrl* edit = Ribbon().movieLength()->edit();
    edit->ChangeValue(text);
    wxCommandEvent event(wxEVT_TEXT_ENTER, edit->GetId());
    event.SetEventObject(edit);
    event.SetString(text);
    edit->GetEventHandler()->ProcessEvent(event);
    PumpEvents();
  }
  std::optional<size_t> RowLabelled(const char* text) {
    const auto& rows = Movie().Settings().ResolutionRows();
    for (size_t i = 0; i < rows.size(); ++i)
      if (std::string(rows[i]->label).find(text) != std::string::npos) return i;
    return std::nullopt;
  }

  std::string root_;
  DocManagerPlus* manager_ = nullptr;
  MainFrame* frame_ = nullptr;
  test_support::FramePromptLog prompts_;
  MovieFakeRecord record_;
  std::shared_ptr<void> fakes_;
};

TEST_F(FrameMovieTest, RibbonShowsAndKeepsTheMovieSettings) {
  Movie().Init("US");
  ribbon::RibbonImageCombo* resolutions = Ribbon().resolutionCombo();
  ASSERT_NE(resolutions, nullptr);
  EXPECT_EQ(resolutions->GetCount(), 25u);  // no PAL rows
  EXPECT_EQ(resolutions->GetSelection(), 0);
  EXPECT_EQ(Shown(commands::kMovieFrameRate), "30");
  EXPECT_FALSE(frame_->Router().StateOf(commands::kMovieFrameRate).enabled);
  EXPECT_TRUE(frame_->Router().StateOf(commands::kMovieCreate).enabled);
  EXPECT_EQ(Shown(commands::kMovieLength), "1:00");
  EXPECT_EQ(Shown(commands::kMovieQuality), "High");
  EXPECT_EQ(Shown(commands::kMovieSmoothing), "Off");

  const std::optional<size_t> dvd = RowLabelled("DVD Standard (4:3 NTSC)");
  ASSERT_TRUE(dvd.has_value());
  ASSERT_TRUE(Send(commands::kMovieResolution, static_cast<int>(*dvd)));
  EXPECT_EQ(Shown(commands::kMovieFrameRate), "29.97");
  EXPECT_EQ(Movie().Settings().Current()->renderWidth, 654);
  ASSERT_TRUE(Send(commands::kMovieQuality, 2));
  EXPECT_EQ(Profile(u"MovieQuality"), 0);  // Low
  ASSERT_TRUE(Send(commands::kMovieSmoothing, 1));
  EXPECT_EQ(Profile(u"MovieSmoothing"), 512);  // Downscale 2x: no anti-alias levels yet

  // Lengths are read as the edit reads them and kept in the profile; text that
  // is no length is refused with a message and the length before stays.
  struct Case {
    const char* typed;
    int64_t seconds;
    const char* shown;
    bool refused;
  };
  const Case cases[] = {{"2:30", 150, "2:30", false},     {"95", 95, "1:35", false},
                        {"0", 1, "0:01", false},          {"1200:00", 65535, "1092:15", false},
                        {" soon ", 65535, "1092:15", true}, {"1:-5", 65535, "1092:15", true},
                        {"", 65535, "1092:15", true}};
  for (const Case& c : cases) {
    record_.shown.clear();
    EnterLength(c.typed);
    EXPECT_EQ(Profile(u"MovieLength"), c.seconds) << c.typed;
    EXPECT_EQ(Shown(commands::kMovieLength), c.shown) << c.typed;
    EXPECT_EQ(record_.shown.size(), c.refused ? 1u : 0u) << c.typed;
  }

  // Customize: PAL drops the NTSC rows and the first row is current again;
  // Cancel changes nothing.
  int offered = -2;
  Movie().chooseVideoFormat = [&](int current) -> std::optional<int> {
    offered = current;
    return kVideoFormatPal;
  };
  ASSERT_TRUE(Send(commands::kMovieCustomizeList));
  EXPECT_EQ(offered, kVideoFormatNtsc);
  EXPECT_EQ(resolutions->GetCount(), 23u);
  EXPECT_EQ(resolutions->GetSelection(), 0);
  EXPECT_EQ(Shown(commands::kMovieFrameRate), "30");
  EXPECT_EQ(Profile(u"MovieVideoFormat"), kVideoFormatPal);
  EXPECT_FALSE(RowLabelled("NTSC").has_value());
  Movie().chooseVideoFormat = [](int) -> std::optional<int> { return std::nullopt; };
  ASSERT_TRUE(Send(commands::kMovieCustomizeList));
  EXPECT_EQ(resolutions->GetCount(), 23u);

  // The player found anti-alias levels 2x and 4x: only the smoothing list changes.
  ASSERT_EQ(nsTolvar::WriteSettingDword(HKEY_CURRENT_USER, u"Vexmora", u"Prismadel", u"Settings",
                                        u"D3DCAP-MultiSampleTypesW", 10),
            S_OK);
  frame_->Post(WM_APP_SETTINGS_CHANGED, 1, 0);
  PumpEvents();
  auto* smoothing = dynamic_cast<wxComboBox*>(Ribbon().FindControl(commands::kMovieSmoothing));
  ASSERT_NE(smoothing, nullptr);
  EXPECT_EQ(smoothing->GetCount(), 6u);
  EXPECT_EQ(smoothing->GetString(2), "Anti-Alias 4x");
  EXPECT_EQ(Shown(commands::kMovieSmoothing), "Downscale 2x");
  EXPECT_EQ(Shown(commands::kMovieLength), "1092:15");
}

TEST_F(FrameMovieTest, TestMovieIsWrittenByTheStudioAndPlaysInFfprobe) {
  Movie().Init("US");
  const std::optional<size_t> qvga = RowLabelled("QVGA");
  ASSERT_TRUE(qvga.has_value());
  ASSERT_TRUE(Send(commands::kMovieResolution, static_cast<int>(*qvga)));
  // Typed but not entered: the movie still takes the length shown.
  TypeLength("0:02");
  const std::string movie = Out("test.wmv");
  record_.file = movie;
  ASSERT_TRUE(Send(commands::kMovieCreateTest));
  EXPECT_TRUE(record_.shown.empty()) << record_.shown.front();
  EXPECT_EQ(record_.opened, (std::vector<std::string>{(fs::path(root_) / "out").string()}));
  EXPECT_TRUE(record_.spawned.empty());
  EXPECT_EQ(Profile(u"MovieLength"), 2);
  EXPECT_EQ(ProbeMovie(movie, "stream=codec_name,width,height,nb_read_frames"), "wmv2,320,240,60");
  double seconds = 0;
  ASSERT_TRUE(wxString(ProbeMovie(movie, "format=duration")).ToCDouble(&seconds));
  EXPECT_NEAR(seconds, 2.0, 0.1);

  // A length that is no length stops before the file prompt; a folder that is
  // not there gets the error message. The movie made before stays.
  const uintmax_t size = fs::file_size(movie);
  TypeLength("two");
  record_.file = Out("other.wmv");
  ASSERT_TRUE(Send(commands::kMovieCreateTest));
  ASSERT_EQ(record_.shown.size(), 1u);
  EXPECT_EQ(record_.shown[0], "\"two\" is not a movie length.\nType minutes and seconds, such as 1:30, or a number of seconds.");
  EXPECT_FALSE(fs::exists(Out("other.wmv")));
  EXPECT_EQ(Shown(commands::kMovieLength), "0:02");
  record_.file = Out("missing/test.wmv");
  ASSERT_TRUE(Send(commands::kMovieCreateTest));
  ASSERT_EQ(record_.shown.size(), 2u);
  EXPECT_EQ(record_.shown[1].rfind("Failed to create movie file.\n", 0), 0u) << record_.shown[1];
  EXPECT_EQ(record_.opened.size(), 1u);
  EXPECT_EQ(fs::file_size(movie), size);
}

TEST_F(FrameMovieTest, MakeMovieHandsTheJobToThePlayerWhichWritesTheMovie) {
  Movie().Init("US");
  const std::optional<size_t> qvga = RowLabelled("QVGA");
  ASSERT_TRUE(qvga.has_value());
  ASSERT_TRUE(Send(commands::kMovieResolution, static_cast<int>(*qvga)));
  EnterLength("1");
  ASSERT_TRUE(Send(commands::kMovieQuality, 1));  // Medium
  const std::string movie = Out("made.wmv");
  record_.file = movie;
  record_.runPlayer = true;
  record_.playerLog = root_ + "/player.txt";
  ASSERT_TRUE(Send(commands::kMovieCreate));
  EXPECT_EQ(record_.hints, std::vector<int>{49400});
  ASSERT_EQ(record_.spawned.size(), 1u);
  EXPECT_EQ(record_.spawned[0], (std::vector<std::string>{(Install() / "orvanta").string(), "/movie"}));
  EXPECT_TRUE(record_.shown.empty()) << record_.shown.front();
  std::string log;
  if (FILE* f = std::fopen(record_.playerLog.c_str(), "r")) {
    char buffer[512];
    while (std::fgets(buffer, sizeof buffer, f)) log += buffer;
    std::fclose(f);
  }
  if (record_.playerExit == 77) {
    GTEST_SKIP() << "gave up: other processes held every processor the movie's player may use (the runner's line says how)";
  }
  EXPECT_EQ(record_.playerExit, 0) << log;
  EXPECT_EQ(ProbeMovie(movie, "stream=codec_name,width,height,nb_read_frames"), "wmv2,320,240,30") << log;
  // The document went to the player as the preview document; its own file and
  // modified mark are untouched.
  EXPECT_FALSE(frame_->ActiveDocument()->IsModified());
}

// Under a window manager: the player's last box, "Movie file creation has
// completed.", opens over the studio's frame, its middle by the frame's middle
// as every dialog's, the studio having named its frame to the player. The
// frame is smaller than the screen, so a box in the screen's middle is not in
// the frame's.
TEST_F(FrameMovieTest, TheMoviesLastBoxOpensOverTheFrame) {
  const char* check = std::getenv("STUDIO_TEST_MOVIE_BOX");
  ASSERT_NE(check, nullptr);
  ASSERT_NE(std::getenv("STUDIO_TEST_RUN_OR_GIVE_UP"), nullptr);
  frame_->SetSize(40, 30, 760, 520);
  PumpEvents();
  const std::string frameWindow = XWindowOf(*frame_);
  ASSERT_FALSE(frameWindow.empty());
  Movie().Init("US");
  const std::optional<size_t> qvga = RowLabelled("QVGA");
  ASSERT_TRUE(qvga.has_value());
  ASSERT_TRUE(Send(commands::kMovieResolution, static_cast<int>(*qvga)));
  EnterLength("1");
  record_.file = Out("boxed.wmv");
  record_.runPlayer = true;
  record_.playerLog = root_ + "/player.txt";
  record_.boxCheck = check;
  record_.boxOwner = frameWindow;
  nsTolvar::ProductInfo info;
  nsTolvar::ProductInfo::Load(info, u"Prismadel");
  record_.boxTitle = platform::Utf16ToUtf8(info.FullProductName());
  record_.playerEnv = PlayerOwnerEnvironment(frame_);
  ASSERT_TRUE(Send(commands::kMovieCreate));
  std::string log;
  if (FILE* f = std::fopen(record_.playerLog.c_str(), "r")) {
    char buffer[512];
    while (std::fgets(buffer, sizeof buffer, f)) log += buffer;
    std::fclose(f);
  }
  if (record_.playerExit == 77) GTEST_SKIP() << "gave up: other processes held every processor the movie's player may use";
  EXPECT_EQ(record_.playerExit, 0) << log;
}

TEST_F(FrameMovieTest, UnwritableFolderAndMissingPlayerAreReported) {
  Movie().Init("US");
  // Refused before a job is left for the player.
  const std::string unwritable = Out("missing/made.wmv");
  record_.file = unwritable;
  ASSERT_TRUE(Send(commands::kMovieCreate));
  EXPECT_TRUE(record_.spawned.empty());
  ASSERT_EQ(record_.shown.size(), 1u);
  EXPECT_EQ(record_.shown[0], kFileError + unwritable);
  DWORD width = 0;
  EXPECT_NE(nsTolvar::ReadSettingDword(HKEY_CURRENT_USER, false, u"Vexmora", u"Prismadel", u"Settings\\Movie",
                                       u"SizeWidth", &width),
            S_OK);

  // A player that cannot start is named; the document stays open.
  fs::remove(Install() / "orvanta");
  record_.file = Out("made.wmv");
  ASSERT_TRUE(Send(commands::kMovieCreate));
  ASSERT_EQ(record_.spawned.size(), 1u);
  ASSERT_EQ(record_.shown.size(), 2u);
  EXPECT_EQ(record_.shown[1], "Failed to start the player program:\n" + (Install() / "orvanta").string());
  EXPECT_NE(frame_->ActiveDocument(), nullptr);
}

}  // namespace
}  // namespace studio::shell
