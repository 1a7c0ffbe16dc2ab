/*
 * Sends window messages through OnPlayerMessage, with a fake host that logs which host calls each
 * message causes. The tests check that log, whether the message was swallowed, the window handle
 * and size limits written back, and the lines that power events write to the log file. Movie mode
 * and the recording flag decide most of the outcomes.
 */
#include "player/app/player_messages.h"

#include <fstream>
#include <sstream>

#include "app_test_env.h"

using namespace player::app;
using namespace player::runtime;

namespace {

// Each call appends a fixed token ending in "; ", so a row's expected log is those tokens joined
// in order.
class FakeMessageHost : public PlayerMessageHost {
 public:
  void FixWindowClientSize(UINT w, UINT h) override { log += "size " + std::to_string(w) + "x" + std::to_string(h) + "; "; }
  void PauseAndAllowSleep() override { log += "pause; "; }
  void UpdateFramePacing() override { log += "pacing; "; }
  std::string log;
};

struct Sent {
  std::string host;
  bool swallowed;
};

// Uses a new host for each message and expects a return value of 0 every time; the window handle
// passed in is 77.
Sent Send(PlayerAppState& app, bool recording, UINT msg, platform::gfx::WPARAM w, platform::gfx::LPARAM l) {
  FakeMessageHost host;
  bool swallowed = false;
  EXPECT_EQ(OnPlayerMessage(app, Player(), host, recording, 77, msg, w, l, &swallowed), 0);
  return {host.log, swallowed};
}

class PlayerMessages : public PlayerAppTest {};

TEST_F(PlayerMessages, MessageTable) {
  const struct {
    const char* name;
    bool movie, recording;
    UINT msg;
    platform::gfx::WPARAM w;
    platform::gfx::LPARAM l;
    const char* host;
    bool swallowed;
  } cases[] = {
      {"create", false, false, platform::gfx::WM_CREATE, 0, 0, "", false},
      {"create, movie", true, false, platform::gfx::WM_CREATE, 0, 0, "size 640x480; ", false},
      {"size", false, false, platform::gfx::WM_SIZE, 0, 0, "", false},
      {"size, movie", true, false, platform::gfx::WM_SIZE, 0, 0, "", true},
      {"size-move, movie", true, false, platform::gfx::WM_ENTERSIZEMOVE, 0, 0, "", true},
      {"activation", true, false, platform::gfx::WM_ACTIVATEAPP, 0, 0, "", false},
      {"activation, recording", true, true, platform::gfx::WM_ACTIVATEAPP, 0, 0, "", true},
      {"monitor on", false, false, platform::gfx::WM_SYSCOMMAND, platform::gfx::SC_MONITORPOWER, -1, "", false},
      {"monitor off", false, false, platform::gfx::WM_SYSCOMMAND, platform::gfx::SC_MONITORPOWER, 2, "pause; ", false},
      {"battery low", false, false, platform::gfx::WM_POWERBROADCAST, platform::gfx::PBT_APMBATTERYLOW, 0, "pause; ", false},
      {"power change", false, false, platform::gfx::WM_POWERBROADCAST, platform::gfx::PBT_APMPOWERSTATUSCHANGE, 0, "pacing; ", false},
      {"other broadcast", false, false, platform::gfx::WM_POWERBROADCAST, 7, 0, "", false},
      {"no min-max record", false, false, platform::gfx::WM_GETMINMAXINFO, 0, 0, "", false},
  };
  // The rows show the rules: in movie mode WM_CREATE fixes the client size to the render size,
  // while sizing and entering size-move are swallowed; activation is swallowed only while
  // recording; monitor-off and low battery pause, and a power-status change updates the frame
  // pacing.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    PlayerAppState app;
    app.movieMode = c.movie;
    app.renderWidth = 640;
    app.renderHeight = 480;
    const Sent sent = Send(app, c.recording, c.msg, c.w, c.l);
    EXPECT_EQ(sent.host, c.host);
    EXPECT_EQ(sent.swallowed, c.swallowed);
    // Creating the window stores the handle that was passed in.
    if (c.msg == platform::gfx::WM_CREATE) {
      EXPECT_EQ(app.mainWindow, 77u);
    }
  }
}

TEST_F(PlayerMessages, WindowSizeLimits) {
  PlayerAppState app;
  platform::gfx::MINMAXINFO info;
  // Outside movie mode the maximum stays as given, and only the minimum track size is set, to
  // 160×120.
  info.ptMaxSize = {3000, 2000};
  EXPECT_TRUE(Send(app, false, platform::gfx::WM_GETMINMAXINFO, 0, reinterpret_cast<platform::gfx::LPARAM>(&info)).swallowed);
  EXPECT_EQ(info.ptMinTrackSize.x, 160);
  EXPECT_EQ(info.ptMinTrackSize.y, 120);
  EXPECT_EQ(info.ptMaxSize.x, 3000);
  // In movie mode the maximum, maximum track and minimum track sizes are all pinned to the render
  // size, 1280×720.
  app.movieMode = true;
  app.renderWidth = 1280;
  app.renderHeight = 720;
  Send(app, true, platform::gfx::WM_GETMINMAXINFO, 0, reinterpret_cast<platform::gfx::LPARAM>(&info));
  for (const platform::gfx::POINT& p : {info.ptMaxSize, info.ptMaxTrackSize, info.ptMinTrackSize}) {
    EXPECT_EQ(p.x, 1280);
    EXPECT_EQ(p.y, 720);
  }
}

TEST_F(PlayerMessages, PowerEventsAreLogged) {
  // Logging is switched on through the global Player() settings, with the log file under the test
  // root.
  Player().logOn = true;
  Player().logPath = (root_ / "run.log").string();
  PlayerAppState app;
  Send(app, false, platform::gfx::WM_SYSCOMMAND, platform::gfx::SC_MONITORPOWER, 2);
  Send(app, false, platform::gfx::WM_POWERBROADCAST, platform::gfx::PBT_APMBATTERYLOW, 0);
  std::ifstream in(root_ / "run.log");
  std::stringstream text;
  text << in.rdbuf();
  const std::string log = text.str();
  // Only fragments are matched, because each line goes on after "at " with text that changes from
  // run to run.
  for (const char* line : {"SC_MONITORPOWER PAUSED at ", "(LP=2)", "WM_POWERBROADCAST DETECTED at ", "(PBT=9, L=0)",
                           "WM_POWERBROADCAST PAUSED at "}) {
    EXPECT_NE(log.find(line), std::string::npos) << line;
  }
}

}  // namespace
