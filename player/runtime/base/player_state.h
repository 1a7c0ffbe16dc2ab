// What the player application fills in at start-up and the renderer only reads:
// quality settings, the loaded document, the log switch and the log's path.
// One instance per process (Player()); tests assign a fresh PlayerState to it.
#pragma once

#include <cstdint>
#include <string>

#include "platform/core/hresult.h"

namespace scene_model {
class CdxDataFile;
}  // namespace scene_model

namespace player::runtime {

// The face "" stands for, in fonts and in 3D text.
inline constexpr char16_t kDefaultTextFace[] = u"Arial";

struct PlayerState {
  // "QualityResolution" and "QualityMultiplier" under Settings\ScreenSaver, 0..10.
  int QualityResolution = 5;
  int QualityMultiplier = 5;
  // The loaded document, owned by the player application.
  scene_model::CdxDataFile* theDocument = nullptr;
  // The result of the last load: S_FALSE before any load.
  HRESULT lastLoadResult = S_FALSE;
  // The seed of every runtime build of this run.
  uint32_t startTickCount = 0;
  // GalleryFolder: the install folder followed by "Gallery" and the separator.
  std::u16string galleryFolder;
  // The face of fonts whose description names none.
  std::u16string defaultFontFace = kDefaultTextFace;
  // Verbose log lines are formatted only when set.
  bool logOn = false;
  // The log file (UTF-8; empty: no log) and its header (written once, then emptied).
  std::string logPath;
  // Built in place: GCC 12's optimiser misreads the moved result of
  // std::string(79, '=') + "\n" here and warns of an overread that cannot happen.
  std::string logHeader = [] { std::string rule(80, '='); rule.back() = '\n'; return rule; }();
  // Set at start and by every device creation and reset; cleared when a header line is written.
  bool logHeaderDue = true;
};

PlayerState& Player();

// The highest quality level; start-up reads and clamps the levels (player/app).
inline constexpr int kMaxQuality = 10;

}  // namespace player::runtime
