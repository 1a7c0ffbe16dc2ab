// The movie job the studio leaves under Settings\Movie for a "/movie" run: the
// file, the encoded and rendered sizes, frame rate, length, quality, aspect and
// smoothing, each checked and clamped before use.
#pragma once

#include <cstdint>

namespace nsTolvar {
class ProductInfo;
}

namespace player::app {

struct PlayerAppState;

// The movie job's rules on values already read; `frameRate` may be anything.
struct MovieJobValues {
  uint32_t sizeWidth = 320, sizeHeight = 240;
  bool renderWidthSet = false, renderHeightSet = false;
  uint32_t renderWidth = 0, renderHeight = 0;
  double frameRate = 30.0;
  uint32_t length = 60;
  int32_t qualityPreset = 2;
  int32_t aspectX = 0, aspectY = 0;
  uint32_t smoothing = 0;
};
void ApplyMovieJob(const MovieJobValues& values, PlayerAppState& state);

// Reads every value (each on its own; a missing one keeps its default) and applies them.
void ReadMovieJob(const nsTolvar::ProductInfo& info, PlayerAppState& state);

// A stored frame rate as the player uses it: not a finite number gives 30,
// then 1..120.
double ClampFrameRate(double rate);

}  // namespace player::app
