// The texts of the load error scene: the player never reports a document that
// failed to load with a message box, it shows a scene of 3D text with a title
// and an optional message line.
#pragma once

#include <string>

#include "platform/core/hresult.h"

namespace player::app {

struct LoadErrorText {
  std::u16string title;
  std::u16string message;  // empty: no message line
};

// The title and message for a load result. `sceneCurrent` tells a document
// that loaded with errors (a scene is current) from one that failed to load.
LoadErrorText LoadErrorTexts(HRESULT loadResult, bool sceneCurrent);

}  // namespace player::app
