// A test program that lays text out with Pango but starts no wx frees the font
// caches at its end, as the studio does (nsTolvar::ReleaseFontCachesAtExit), so
// its leak check finds no fontconfig pattern to report. Links foundation_wx.
#pragma once

#include <gtest/gtest.h>

#include "foundation/ui/font_caches.h"

class FontCachesReleasedEnvironment : public ::testing::Environment {
 public:
  void TearDown() override { nsTolvar::ReleaseFontCachesAtExit(); }
};

inline ::testing::Environment* const kFontCachesReleased =
    ::testing::AddGlobalTestEnvironment(new FontCachesReleasedEnvironment);
