#include "player/app/player_app_state.h"


PlayerAppState& App() {
  static PlayerAppState state;
  return state;
}
