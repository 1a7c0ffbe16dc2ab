// The main motion between intro and outro: oscillations, orbits and to-and-fro
// turns, clock-hand turns by the local time, breathing and heart beat.
#pragma once

#include "player/runtime/scene/object_instance.h"

namespace player::runtime {

// tm: the main-effect time (seconds since the end of the intro).
void ApplyMainEffects(CdxObjectInstance& instance, float tm);

}  // namespace player::runtime
