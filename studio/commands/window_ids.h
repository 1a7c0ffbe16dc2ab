// The one mapping between the studio's command numbers and window and menu
// ids. Toolkit ids stop at 32767 and most command numbers lie above it, so
// each range of command numbers is moved below that limit by a fixed amount:
//   32768..42767 (the studio's own commands)   -> less 10000: 22768..32767
//   57344..61439 (the framework's commands)    -> less 40000: 17344..21439
//   1..4998      (the few below the toolkit's stock ids) -> unchanged
// Any other number has no id (0), and an id outside those ranges stands for
// no command (0).
#pragma once

#include <cstdint>

namespace studio::commands {

constexpr int WindowIdOf(uint32_t command) {
  if (command >= 32768 && command < 42768) return static_cast<int>(command) - 10000;
  if (command >= 57344 && command < 61440) return static_cast<int>(command) - 40000;
  if (command >= 1 && command < 4999) return static_cast<int>(command);
  return 0;
}

constexpr uint32_t CommandOfWindowId(int id) {
  if (id >= 22768 && id < 32768) return static_cast<uint32_t>(id) + 10000;
  if (id >= 17344 && id < 21440) return static_cast<uint32_t>(id) + 40000;
  if (id >= 1 && id < 4999) return static_cast<uint32_t>(id);
  return 0;
}

}  // namespace studio::commands
