/*
 * Starts one lookup of the face, weight 400 and upright, on a helper thread and drops its result;
 * Finish joins that thread.
 */
#include "player/orvanta/default_face_warm_up.h"

#include <utility>

#include "platform/gfx/text/font_faces.h"

namespace player::orvanta {

DefaultFaceWarmUp::DefaultFaceWarmUp(std::u16string face) {
  thread_ = std::thread([face = std::move(face)] {
    platform::gfx::FontFile file;
    (void)platform::gfx::FindFontFile(face, 400, false, &file);
  });
}

void DefaultFaceWarmUp::Finish() {
  // The check lets the destructor call Finish again after an earlier call.
  if (thread_.joinable()) thread_.join();
}

}  // namespace player::orvanta
