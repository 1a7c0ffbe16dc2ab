#include "player/runtime/base/player_state.h"

PlayerState& Player() {
  static PlayerState state;
  return state;
}
