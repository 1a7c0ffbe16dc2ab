/*
 * Checks frame pacing, input rules and the recording of display capabilities. UpdateFramePacing
 * picks app.frameInterval from the power status and scene eco settings a FakePacingHost hands it,
 * and starts or kills a battery timer through the host; PauseAndAllowSleep pauses through the host
 * and hands back the execution state. The input tests feed mouse, key and window messages to the
 * rules, and the display tests read back what was written to the per-test settings store.
 */
#include "player/app/frame_pacing.h"

#include <fstream>
#include <sstream>

#include "app_test_env.h"
#include "player/app/display_capabilities.h"
#include "player/app/input_rules.h"
#include "player/app/player_settings.h"
#include "player/app/playlist_file.h"

using namespace player::app;
using namespace player::runtime;

namespace {

// Each host call is answered from a public field or counted, and StartBatteryTimer always hands
// out id 102 so the later kill can be checked.
class FakePacingHost : public FramePacingHost {
 public:
  bool GetPowerStatus(platform::gfx::SystemPowerStatus* s) override {
    *s = power;
    return powerKnown;
  }
  bool CurrentSceneEco(SceneEcoMode* e) override {
    *e = eco;
    return sceneCurrent;
  }
  double FrameClock() override { return clock; }
  uint32_t StartBatteryTimer() override {
    ++timersStarted;
    return 102;
  }
  void KillBatteryTimer(uint32_t id) override { killed = id; }
  void PauseTimeAndRendering() override { ++pauses; }
  void SetExecutionState(uint32_t s) override { executionState = s; }

  platform::gfx::SystemPowerStatus power;
  bool powerKnown = true;
  SceneEcoMode eco;
  bool sceneCurrent = false;
  double clock = 0;
  int timersStarted = 0, pauses = 0;
  uint32_t killed = 0, executionState = 0;
};

platform::gfx::SystemPowerStatus Power(uint8_t ac, uint8_t battery) {
  platform::gfx::SystemPowerStatus s;
  s.ACLineStatus = ac;
  s.BatteryFlag = battery;
  return s;
}

class Pacing : public PlayerAppTest {};

TEST_F(Pacing, PowerSourceTable) {
  // With acInterval 26, batteryInterval 96 and a starting frameInterval 7: mains, or line status
  // 255, uses 26; battery uses 96; batteryLowSlow of exactly 1 starts the timer on battery and,
  // with battery flag 2 or 255, slows to 1000; flag 2|4 neither slows nor starts it; an unknown
  // status keeps 7.
  const struct {
    const char* name;
    platform::gfx::SystemPowerStatus power;
    bool known;
    uint32_t lowSlow;
    int interval;
    bool timer;
  } cases[] = {
      {"mains", Power(1, 8), true, 1, 26, false},
      {"mains unknown", Power(255, 255), true, 1, 26, false},
      {"battery", Power(0, 1), true, 0, 96, false},
      {"battery, slow-down armed", Power(0, 1), true, 1, 96, true},
      {"battery low, slow-down", Power(0, 2), true, 1, 1000, true},
      {"battery flag unknown counts as low", Power(0, 255), true, 1, 1000, true},
      {"battery low, no slow-down", Power(0, 2 | 4), true, 0, 96, false},
      {"only the value 1 slows", Power(0, 2), true, 2, 96, false},
      {"status unknown keeps the interval", Power(0, 2), false, 1, 7, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    PlayerAppState app;
    app.acInterval = 26;
    app.batteryInterval = 96;
    app.frameInterval = 7;
    app.batteryLowSlow = c.lowSlow;
    FakePacingHost host;
    host.power = c.power;
    host.powerKnown = c.known;
    UpdateFramePacing(app, Player(), host);
    EXPECT_EQ(app.frameInterval, c.interval);
    EXPECT_EQ(app.batteryTimer != 0, c.timer);
    EXPECT_EQ(app.ecoSwitchTime, kNever);  // no scene: untouched
  }
}

TEST_F(Pacing, EcoDelaysSwitchOncePerScene) {
  PlayerAppState app;
  app.acInterval = 26;
  FakePacingHost host;
  host.power = Power(1, 0);
  host.sceneCurrent = true;
  // The expected 96 and later 496 are each 4 under the scene's 100 and 500; the switch happens
  // once the clock reaches the 60 set into ecoSwitchTime, which then goes back to kNever so it is
  // not repeated.
  host.eco = {100, 500, 60};
  UpdateFramePacing(app, Player(), host);
  EXPECT_EQ(app.frameInterval, 96);
  EXPECT_EQ(app.ecoSwitchTime, 60.0);
  host.clock = 60.0;
  UpdateFramePacing(app, Player(), host);
  EXPECT_EQ(app.frameInterval, 496);
  EXPECT_EQ(app.ecoSwitchTime, kNever);
  // A small eco delay never lowers the power interval; eco time 0 never switches.
  host.eco = {10, 5000, 0};
  host.clock = 1e9;
  UpdateFramePacing(app, Player(), host);
  EXPECT_EQ(app.frameInterval, 26);
  EXPECT_EQ(app.ecoSwitchTime, kNever);
}

TEST_F(Pacing, LowBatteryLogsOnceAndMainsStopsTheTimer) {
  Player().logOn = true;
  Player().logPath = (root_ / "run.log").string();
  PlayerAppState app;
  app.acInterval = 26;
  app.batteryLowSlow = 1;
  FakePacingHost host;
  host.power = Power(0, 2);
  UpdateFramePacing(app, Player(), host);
  UpdateFramePacing(app, Player(), host);  // the timer's tick
  EXPECT_EQ(host.timersStarted, 1);
  host.power = Power(1, 8);
  // Back on mains the interval returns to acInterval and the host gets the id 102 that
  // StartBatteryTimer handed out.
  UpdateFramePacing(app, Player(), host);
  EXPECT_EQ(app.frameInterval, 26);
  EXPECT_EQ(host.killed, 102u);
  EXPECT_EQ(app.batteryTimer, 0u);
  std::ifstream in(root_ / "run.log");
  std::stringstream text;
  text << in.rdbuf();
  const std::string log = text.str();
  const size_t first = log.find("BATTERY LOW");
  ASSERT_NE(first, std::string::npos);
  // Searching again from one past the first hit must find nothing, so two low-battery updates
  // logged the message once.
  EXPECT_EQ(log.find("BATTERY LOW", first + 1), std::string::npos);
}

TEST_F(Pacing, MovieModeNeverPacesAndThePauseLetsTheSystemSleep) {
  PlayerAppState app;
  app.movieMode = true;
  app.frameInterval = 40;
  app.executionState = 0x80000003u;
  FakePacingHost host;
  host.power = Power(0, 2);
  // Movie mode sets the interval to 0 even on a low battery and starts no timer.
  UpdateFramePacing(app, Player(), host);
  EXPECT_EQ(app.frameInterval, 0);
  EXPECT_EQ(host.timersStarted, 0);
  PauseAndAllowSleep(app, host);
  EXPECT_EQ(host.pauses, 1);
  EXPECT_EQ(app.executionState, platform::gfx::ES_CONTINUOUS);
  EXPECT_EQ(host.executionState, platform::gfx::ES_CONTINUOUS);
}

TEST(InputRules, MouseEndsTheScreenSaverBeyondFourPixels) {
  PlayerAppState app;
  MouseRule rule;
  MouseState m{.x = 100, .y = 100};
  // The first event only records the position; moves of 4 pixels on each axis are tolerated and 5
  // pixels on x quits.
  EXPECT_EQ(rule.OnMouse(app, m), InputAction::None);  // remembered
  m.x = 104;
  m.y = 96;
  EXPECT_EQ(rule.OnMouse(app, m), InputAction::None);  // jitter
  m.x = 105;
  EXPECT_EQ(rule.OnMouse(app, m), InputAction::Quit);
  // Fresh rules show that a wheel turn or a side button quits even on the very first event.
  MouseRule wheel;
  EXPECT_EQ(wheel.OnMouse(app, MouseState{.wheelDelta = -120}), InputAction::Quit);
  MouseRule button;
  EXPECT_EQ(button.OnMouse(app, MouseState{.side2 = true}), InputAction::Quit);
}

TEST(InputRules, MouseStepsAPlaylistWhenItMayNotQuit) {
  CPlaylistFile playlist;
  PlayerAppState app;
  app.exitOnMouse = false;
  app.playlist = &playlist;
  // With exitOnMouse off and a playlist, the left, right and middle buttons set direction 1, -1
  // and 0 and set playlistSkip; other input, even a 900-pixel move, changes nothing and leaves the
  // sentinel direction 5.
  const struct {
    MouseState mouse;
    InputAction action;
    int direction;
  } cases[] = {
      {MouseState{.left = true}, InputAction::PlaylistStep, 1},
      {MouseState{.right = true}, InputAction::PlaylistStep, -1},
      {MouseState{.middle = true}, InputAction::PlaylistStep, 0},
      {MouseState{.side1 = true}, InputAction::None, 5},
      {MouseState{.wheelDelta = 120}, InputAction::None, 5},
      {MouseState{.x = 900}, InputAction::None, 5},
  };
  MouseRule rule;
  for (const auto& c : cases) {
    app.playlistDirection = 5;
    app.playlistSkip = false;
    EXPECT_EQ(rule.OnMouse(app, c.mouse), c.action);
    EXPECT_EQ(app.playlistDirection, c.direction);
    EXPECT_EQ(app.playlistSkip, c.action == InputAction::PlaylistStep);
  }
  playlist.flags = 0;  // the file turned mouse steps off
  EXPECT_EQ(rule.OnMouse(app, MouseState{.left = true}), InputAction::None);
}

TEST(InputRules, Keys) {
  PlayerAppState app;
  // With the state's defaults any key press quits, a release does nothing and Pause quits too;
  // with the pause key on and key exit off, Alt and other keys are ignored and Pause toggles
  // pausing.
  EXPECT_EQ(OnKeyboardRule(app, 'A', true), InputAction::Quit);
  EXPECT_EQ(OnKeyboardRule(app, 'A', false), InputAction::None);
  EXPECT_EQ(OnKeyboardRule(app, platform::gfx::VK_PAUSE, true), InputAction::Quit);
  app.pauseKey = true;
  app.exitOnKey = false;
  EXPECT_EQ(OnKeyboardRule(app, platform::gfx::VK_MENU, true), InputAction::None);
  EXPECT_EQ(OnKeyboardRule(app, platform::gfx::VK_PAUSE, true), InputAction::TogglePause);
  EXPECT_EQ(OnKeyboardRule(app, 'A', true), InputAction::None);
  app.exitOnKey = true;
  EXPECT_EQ(OnKeyboardRule(app, 'A', true), InputAction::Quit);
}

TEST(InputRules, BlankWindowsQuitOnAnyLaterMove) {
  BlankWindowRule rule;
  // lParam carries x in the low 16 bits and y above; << binds tighter than |, so 10 | 20 << 16 is
  // x 10, y 20. The same spot again is ignored and a one-pixel move quits.
  EXPECT_EQ(rule.OnMessage(platform::gfx::WM_MOUSEMOVE, 0, 10 | 20 << 16), InputAction::None);
  EXPECT_EQ(rule.OnMessage(platform::gfx::WM_MOUSEMOVE, 0, 10 | 20 << 16), InputAction::None);  // repeated, no tolerance
  EXPECT_EQ(rule.OnMessage(platform::gfx::WM_MOUSEMOVE, 0, 11 | 20 << 16), InputAction::Quit);
  // Each message from 0x0201 to 0x020D quits a fresh rule, and 0x020E, one past the range, does
  // not.
  for (unsigned msg = 0x0201; msg <= 0x020D; ++msg) EXPECT_EQ(BlankWindowRule().OnMessage(msg, 0, 0), InputAction::Quit);
  EXPECT_EQ(BlankWindowRule().OnMessage(0x020E, 0, 0), InputAction::None);
}

class DisplayCaps : public PlayerAppTest {
 protected:
  uint32_t Stored(const char16_t* section, const char16_t* name) {
    // The checks treat a read-back 0xDEADBEEF as a setting that was never written.
    uint32_t v = 0xDEADBEEF;
    ReadSettingRaw32(info_, section, name, &v);
    return v;
  }
};

TEST_F(DisplayCaps, RecordedOncePerDisplayMode) {
  int asked = 0;
  // Counts how often the multisample mask is asked for; three asks for the three calls that record
  // something show an unchanged format asks nothing.
  const auto mask = [&] {
    ++asked;
    return 0x0Bu;
  };
  EXPECT_TRUE(RecordDisplayCapabilities(info_, true, 22, mask));
  EXPECT_EQ(Stored(kSettingsSection, u"D3DCAP-FormatW"), 22u);
  EXPECT_EQ(Stored(kSettingsSection, u"D3DCAP-MultiSampleTypesW"), 0x0Bu);
  EXPECT_FALSE(RecordDisplayCapabilities(info_, true, 22, mask));  // the same format: nothing
  EXPECT_TRUE(RecordDisplayCapabilities(info_, false, 22, mask));  // full screen keeps its own pair
  EXPECT_EQ(Stored(kSettingsSection, u"D3DCAP-FormatFS"), 22u);
  EXPECT_TRUE(RecordDisplayCapabilities(info_, true, 21, mask));
  EXPECT_EQ(asked, 3);
}

TEST_F(DisplayCaps, ObtainedMultisampleIsWrittenBack) {
  PlayerAppState app;
  app.windowed = true;
  app.multiSampleType = 8;
  // The obtained type 0 replaces the requested 8 and is stored only under the windowed name,
  // leaving the full-screen one unwritten.
  WriteBackMultiSampleType(info_, app, 0);
  EXPECT_EQ(app.multiSampleType, 0u);
  EXPECT_EQ(Stored(kScreenSaverSection, u"QualityMultiSampleTypeW"), 0u);
  EXPECT_EQ(Stored(kScreenSaverSection, u"QualityMultiSampleTypeFS"), 0xDEADBEEFu);
  app.windowed = false;
  WriteBackMultiSampleType(info_, app, 0);  // unchanged: nothing written
  EXPECT_EQ(Stored(kScreenSaverSection, u"QualityMultiSampleTypeFS"), 0xDEADBEEFu);
}

}  // namespace
