#include "player/runtime/base/player_state.h"

namespace player::runtime {

PlayerState& Player() {
  static PlayerState state;
  return state;
}

}  // namespace player::runtime
