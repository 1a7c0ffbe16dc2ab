#include "player/runtime/player_state.h"

PlayerState& Player() {
  static PlayerState state;
  return state;
}
