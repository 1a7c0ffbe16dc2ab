// The player's default-face warm-up: the face looked up on a helper thread
// while the start-up thread goes on, then opened by the start-up thread as
// the device does once the warm-up is finished; a start that fails before
// then leaves the helper to the destructor. The face's name is long enough
// to live on the heap, so a helper that reads the caller's copy is seen.
#include "player/orvanta/default_face_warm_up.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/gfx/text/font_faces.h"

using player::orvanta::DefaultFaceWarmUp;

TEST(DefaultFaceWarmUp, TheStartUpThreadOpensTheFaceOnceItIsFinished) {
  {
    DefaultFaceWarmUp warmUp(std::u16string(u"Liberation Sans Narrow"));
    warmUp.Finish();
    platform::gfx::FontFile file;
    ASSERT_EQ(platform::gfx::FindFontFile(u"Liberation Sans Narrow", 400, false, &file), S_OK);
    EXPECT_FALSE(file.path.empty());
    EXPECT_NE(platform::gfx::OpenFontFace(file), nullptr);
  }
  // A start that ends before the device: nothing waits for the helper but
  // the destructor.
  DefaultFaceWarmUp early(std::u16string(u"Liberation Serif Italic"));
}
