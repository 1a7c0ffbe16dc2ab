// What a mouse or key does while the player plays: end the program (the
// screen saver's rule, with a few pixels of tolerance for a jittering mouse),
// step through a playlist, or pause.
#pragma once

#include <cstdint>

namespace player::app {

struct PlayerAppState;

enum class InputAction { None, Quit, PlaylistStep, TogglePause };

struct MouseState {
  bool left = false, right = false, middle = false, side1 = false, side2 = false;
  int wheelDelta = 0;
  int x = 0, y = 0;
};

class MouseRule {
 public:
  // A playlist step sets the app's direction and skip flag for the next frame.
  InputAction OnMouse(PlayerAppState& app, const MouseState& mouse);

 private:
  bool firstTaken_ = false;
  int firstX_ = 0, firstY_ = 0;
};

// Key-down events only; key-up events do nothing.
InputAction OnKeyboardRule(const PlayerAppState& app, unsigned virtualKey, bool keyDown);

// The black windows over the other monitors: the first mouse move over any of
// them is only remembered; a later move elsewhere, or any button or wheel, quits.
class BlankWindowRule {
 public:
  InputAction OnMessage(unsigned msg, uintptr_t wParam, intptr_t lParam);

 private:
  bool firstTaken_ = false;
  uintptr_t firstWParam_ = 0;
  intptr_t firstLParam_ = 0;
};

}  // namespace player::app
