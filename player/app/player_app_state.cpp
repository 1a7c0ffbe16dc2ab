/*
 * Hands out the single PlayerAppState, built on the first call.
 */
#include "player/app/player_app_state.h"

namespace player::app {

PlayerAppState& App() {
  static PlayerAppState state;
  return state;
}

}  // namespace player::app
