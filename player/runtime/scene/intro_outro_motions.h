// How an object enters (intro) and leaves (outro): slides, accelerations,
// explosions, dodges, ease moves and gravity, twists, and expand/shrink. Each
// frame is evaluated from scratch from the phase's progress.
#pragma once

#include "player/runtime/scene/object_instance.h"

namespace player::runtime {

// t: cycle time; p: progress of the phase (0..1). May set hiddenNow.
void ApplyIntroOutroEffects(CdxObjectInstance& instance, float t, float p);

}  // namespace player::runtime
