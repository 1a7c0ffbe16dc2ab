// Input through the framework: keys as virtual-key codes with the Alt state,
// the Escape, Pause and Alt+Enter hot keys, mouse buttons, moves and the wheel,
// popup windows with their own procedure, and the pause while a full-screen
// window is not active. Events are queued as SDL would deliver them.
#include <gtest/gtest.h>

#include <SDL2/SDL.h>
#include <SDL2/SDL_syswm.h>

#include "recorder.h"

namespace platform::gfx::test {
namespace {

// Finds the SDL id of the window with the given X11 handle by trying each id from 1 up to 4095 and
// comparing the handle SDL reports. It returns 0 when nothing matches, which the tests treat both
// as a failure and as proof that a window is gone.
Uint32 SdlIdOf(WindowId x11) {
  for (Uint32 id = 1; id < 4096; ++id) {
    SDL_Window* w = SDL_GetWindowFromID(id);
    SDL_SysWMinfo info;
    // SDL_GetWindowWMInfo only answers once the caller's SDL version has been filled in.
    SDL_VERSION(&info.version);
    if (w && SDL_GetWindowWMInfo(w, &info) && info.info.x11.window == x11) return id;
  }
  return 0;
}

// Holds one record per callback call, in the order the framework made them, so tests can check
// both the count and each value.
struct Input {
  struct Key {
    UINT vk;
    bool down, alt;
  };
  std::vector<Key> keys;
  struct Mouse {
    bool left, right, middle, side1, side2;
    int wheel, x, y;
  };
  std::vector<Mouse> mouse;
  std::vector<std::pair<UINT, LPARAM>> popup;
};

class InputTest : public ::testing::Test {
 protected:
  // The callbacks are set before the window is made. mouseMoves decides whether plain moves reach
  // the mouse callback. The first Step runs the loop once before the window's SDL id is looked up,
  // and a missing id fails the test there.
  void Open(bool mouseMoves) {
    recorder_.Attach(fw_, false);
    fw_.SetCallbackKeyboard(
        [](UINT vk, bool down, bool alt, void* c) { static_cast<Input*>(c)->keys.push_back({vk, down, alt}); },
        &input_);
    fw_.SetCallbackMouse(
        [](bool l, bool r, bool m, bool s1, bool s2, int wheel, int x, int y, void* c) {
          static_cast<Input*>(c)->mouse.push_back({l, r, m, s1, s2, wheel, x, y});
        },
        mouseMoves, &input_);
    ASSERT_EQ(fw_.CreateWindow("input"), S_OK);
    ASSERT_EQ(fw_.CreateDevice(true, 64, 48), S_OK);
    ASSERT_TRUE(fw_.Step());
    sdlId_ = SdlIdOf(fw_.GetWindow());
    ASSERT_NE(sdlId_, 0u);
  }
  // Queues a key event for the main window; the callbacks see it only at the next Step. mod
  // carries the Alt state.
  void Key(SDL_Keycode sym, bool down, Uint16 mod = 0) {
    SDL_Event e{};
    e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
    e.key.windowID = sdlId_;
    e.key.state = down ? SDL_PRESSED : SDL_RELEASED;
    e.key.keysym.sym = sym;
    e.key.keysym.mod = mod;
    SDL_PushEvent(&e);
  }
  // Button, Move and Wheel take a window id so that events can be aimed at a popup as well as at
  // the main window.
  void Button(Uint32 window, Uint8 button, bool down, int x, int y) {
    SDL_Event e{};
    e.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
    e.button.windowID = window;
    e.button.button = button;
    e.button.x = x, e.button.y = y;
    SDL_PushEvent(&e);
  }
  void Move(Uint32 window, int x, int y) {
    SDL_Event e{};
    e.type = SDL_MOUSEMOTION;
    e.motion.windowID = window;
    e.motion.x = x, e.motion.y = y;
    SDL_PushEvent(&e);
  }
  void Wheel(Uint32 window, int notches) {
    SDL_Event e{};
    e.type = SDL_MOUSEWHEEL;
    e.wheel.windowID = window;
    e.wheel.y = notches;
    e.wheel.direction = SDL_MOUSEWHEEL_NORMAL;
    SDL_PushEvent(&e);
  }
  void Focus(bool gained) {
    SDL_Event e{};
    e.type = SDL_WINDOWEVENT;
    e.window.windowID = sdlId_;
    e.window.event = gained ? SDL_WINDOWEVENT_FOCUS_GAINED : SDL_WINDOWEVENT_FOCUS_LOST;
    SDL_PushEvent(&e);
  }

  // Members are destroyed in reverse order, so fw_ goes before recorder_.
  Recorder recorder_;  // outlives the framework, whose end still calls it
  Input input_;
  Framework fw_;
  Uint32 sdlId_ = 0;
};

TEST_F(InputTest, KeysArriveAsVirtualKeysAndEscapeCloses) {
  // As the checks below show, this leaves Escape on and the Pause and Alt+Enter hot keys off.
  fw_.SetHotkeyHandling(false, true, false);
  Open(false);
  // Down with left Alt and up without it, so the alt flag follows each event's own modifiers.
  Key(SDLK_a, true, KMOD_LALT);
  Key(SDLK_a, false);
  Key(SDLK_PAUSE, true);  // no pause hot key: only the callback sees it
  ASSERT_TRUE(fw_.Step());
  ASSERT_EQ(input_.keys.size(), 3u);
  // The lower-case key a arrives as the virtual key 'A'.
  EXPECT_EQ(input_.keys[0].vk, UINT('A'));
  EXPECT_TRUE(input_.keys[0].down);
  EXPECT_TRUE(input_.keys[0].alt);
  EXPECT_FALSE(input_.keys[1].down);
  EXPECT_FALSE(input_.keys[1].alt);
  EXPECT_EQ(input_.keys[2].vk, VK_PAUSE);
  EXPECT_FALSE(fw_.IsTimePaused());

  // Escape asks the window to close; a message callback that keeps WM_CLOSE keeps it open.
  recorder_.swallow = WM_CLOSE;
  Key(SDLK_ESCAPE, true);
  ASSERT_TRUE(fw_.Step());
  EXPECT_EQ(recorder_.messages.back(), WM_CLOSE);
  recorder_.swallow = 0;
  // Sequence compares only the calls recorded after this mark.
  const size_t mark = recorder_.calls.size();
  Key(SDLK_ESCAPE, true);
  // With WM_CLOSE no longer kept, the second Escape ends the loop: Step returns false and the exit
  // code is 0.
  EXPECT_FALSE(fw_.Step());
  EXPECT_EQ(fw_.ExitCode(), 0);
  // The program hears of the end before the device and the window go.
  EXPECT_EQ(recorder_.Sequence(mark), "quit 0 lost destroyed");
}

TEST_F(InputTest, HotKeysPauseTimeAndToggleFullScreen) {
  Open(false);
  Key(SDLK_PAUSE, true);
  ASSERT_TRUE(fw_.Step());
  EXPECT_TRUE(fw_.IsTimePaused());
  // Pause stops time but not rendering, and a second Pause starts time again.
  EXPECT_FALSE(fw_.IsRenderingPaused());
  Key(SDLK_PAUSE, true);
  ASSERT_TRUE(fw_.Step());
  EXPECT_FALSE(fw_.IsTimePaused());

  Key(SDLK_RETURN, true, KMOD_LALT);
  ASSERT_TRUE(fw_.Step());
  EXPECT_FALSE(fw_.IsWindowed());
  // With Alt+Enter turned off, the same keys leave the window full screen.
  fw_.SetHotkeyHandling(false, true, true);
  Key(SDLK_RETURN, true, KMOD_LALT);
  ASSERT_TRUE(fw_.Step());
  EXPECT_FALSE(fw_.IsWindowed());
}

TEST_F(InputTest, MouseButtonsWheelAndMoves) {
  Open(false);
  // Moves were not asked for, so the four records come from two presses, one release and the
  // wheel.
  Move(sdlId_, 5, 6);  // moves not asked for
  Button(sdlId_, SDL_BUTTON_LEFT, true, 7, 8);
  Button(sdlId_, SDL_BUTTON_X2, true, 7, 8);
  Button(sdlId_, SDL_BUTTON_LEFT, false, 9, 10);
  Wheel(sdlId_, -1);
  ASSERT_TRUE(fw_.Step());
  ASSERT_EQ(input_.mouse.size(), 4u);
  EXPECT_TRUE(input_.mouse[0].left);
  EXPECT_EQ(input_.mouse[0].x, 7);
  EXPECT_EQ(input_.mouse[0].y, 8);
  // Each record carries the state of every button: X2 arrives as side2 and is still held after
  // left is released.
  EXPECT_TRUE(input_.mouse[1].left && input_.mouse[1].side2);
  EXPECT_FALSE(input_.mouse[2].left);
  EXPECT_TRUE(input_.mouse[2].side2);
  // One notch towards the user is reported as -120.
  EXPECT_EQ(input_.mouse[3].wheel, -120);
}

TEST_F(InputTest, MovesWhenAskedForAndPopupsGetTheirOwnMessages) {
  Open(true);
  // This move belongs to the main window and, with moves asked for, is the only event that reaches
  // the mouse callback.
  Move(sdlId_, 5, 6);
  const WindowId popup = fw_.CreatePopupWindow(
      RECT{10, 20, 50, 40},
      [](WindowId, UINT msg, WPARAM, LPARAM lParam, void* c) {
        static_cast<Input*>(c)->popup.push_back({msg, lParam});
      },
      &input_);
  ASSERT_NE(popup, 0ul);
  const Uint32 popupId = SdlIdOf(popup);
  ASSERT_NE(popupId, 0u);
  Move(popupId, 3, 4);
  Button(popupId, SDL_BUTTON_RIGHT, true, 3, 4);
  Wheel(popupId, 1);
  ASSERT_TRUE(fw_.Step());
  ASSERT_EQ(input_.mouse.size(), 1u);  // the popup's events are not the main window's
  EXPECT_EQ(input_.mouse[0].x, 5);
  EXPECT_EQ(input_.mouse[0].y, 6);
  ASSERT_EQ(input_.popup.size(), 3u);
  // The popup's own procedure gets window messages, with the event's coordinates packed into
  // lParam.
  EXPECT_EQ(input_.popup[0], std::make_pair(WM_MOUSEMOVE, MakeLParam(3, 4)));
  EXPECT_EQ(input_.popup[1].first, WM_RBUTTONDOWN);
  EXPECT_EQ(input_.popup[2].first, WM_MOUSEWHEEL);
  fw_.DestroyPopupWindow(popup);
  // Once destroyed, no SDL window has the popup's handle any more.
  EXPECT_EQ(SdlIdOf(popup), 0u);
}

TEST_F(InputTest, FullScreenPausesWhileInactiveUnlessTheMessageIsKept) {
  Open(false);
  Focus(false);  // windowed: nothing pauses
  ASSERT_TRUE(fw_.Step());
  EXPECT_FALSE(fw_.IsRenderingPaused());
  Focus(true);
  ASSERT_EQ(fw_.ToggleFullScreen(), S_OK);
  Focus(false);
  ASSERT_TRUE(fw_.Step());
  // Full screen and inactive: both rendering and time pause, and regaining focus resumes
  // rendering.
  EXPECT_TRUE(fw_.IsRenderingPaused());
  EXPECT_TRUE(fw_.IsTimePaused());
  Focus(true);
  ASSERT_TRUE(fw_.Step());
  EXPECT_FALSE(fw_.IsRenderingPaused());
  // When the message callback keeps WM_ACTIVATEAPP, losing focus no longer pauses anything.
  recorder_.swallow = WM_ACTIVATEAPP;
  Focus(false);
  ASSERT_TRUE(fw_.Step());
  EXPECT_FALSE(fw_.IsRenderingPaused());
}

}  // namespace
}  // namespace platform::gfx::test
