// The font cache on the recording device: sharing by description, pixel
// heights from the screen size, the default face, and sizes that cannot make a
// font.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "platform/gfx/recording/recording_device.h"
#include "player/runtime/base/font_cache.h"
#include "player/runtime/base/player_state.h"
#include "player/runtime/base/screen_geometry.h"

using namespace player::runtime;
using namespace scene_model;

namespace {

// Each test gets a fresh recording device, a 1920x1080 screen and reset player state. TearDown
// releases every font, which is why a later test can expect FontCache() to start empty.
class FontCacheTest : public ::testing::Test {
 protected:
  void SetUp() override {
    device_ = platform::gfx::ComPtr<platform::gfx::RecordingDevice>::Attach(new platform::gfx::RecordingDevice(platform::gfx::Device::Settings{}));
    SetScreenGeometry(1920, 1080, D3DFMT_X8R8G8B8);
    Player() = PlayerState{};
  }
  void TearDown() override { ReleaseAllFonts(); }
  // The face defaults to the empty string, so a description with no name differs from one that
  // spells out a face, even when both resolve to the same font.
  static CdxDataFont Font(float size, uint32_t weight = 400, bool italic = false, const char16_t* face = u"") {
    CdxDataFont f;
    std::u16string name = face;
    f.Set(&name, weight, italic, size);
    return f;
  }
  platform::gfx::ComPtr<platform::gfx::RecordingDevice> device_;
};

// The two default descriptions share one entry, while italic, an explicit face and weight 700 each
// add one. That gives four entries: a/b, c, d and e.
TEST_F(FontCacheTest, EqualDescriptionsShareOneEntry) {
  FontCacheEntry *a = nullptr, *b = nullptr, *c = nullptr, *d = nullptr, *e = nullptr;
  ASSERT_EQ(GetOrCreateFont(Font(1.0f), &a, device_.Get()), S_OK);
  ASSERT_EQ(GetOrCreateFont(Font(1.0f), &b, device_.Get()), S_OK);
  EXPECT_EQ(a, b);
  ASSERT_EQ(GetOrCreateFont(Font(1.0f, 400, true), &c, device_.Get()), S_OK);
  EXPECT_NE(c, a);
  // The default face spelled out is another description.
  ASSERT_EQ(GetOrCreateFont(Font(1.0f, 400, false, u"Arial"), &d, device_.Get()), S_OK);
  EXPECT_NE(d, a);
  // The empty face resolves to Arial in the created font. Yet d, which names Arial outright, stays
  // a separate entry, because lookup compares descriptions, not resolved fonts.
  EXPECT_EQ(a->font->Description().FaceName(), u"Arial");
  ASSERT_EQ(GetOrCreateFont(Font(1.0f, 700), &e, device_.Get()), S_OK);
  EXPECT_NE(e, a);
  EXPECT_EQ(FontCache().size(), 4u);
}

// At 1920x1080 the smaller side is 1080. Size 2.0 gives 57 rather than twice 28, so the height is
// rounded after scaling by the size, not before.
TEST_F(FontCacheTest, HeightsFollowTheSmallerSide) {
  struct Case {
    float size;
    int32_t height;
  } cases[] = {{1.0f, 28}, {2.0f, 57}};
  for (const Case& c : cases) {
    FontCacheEntry* entry = nullptr;
    // CreateFontEntry also appends to FontCache(). The two sizes leave two entries, and entry 0
    // (size 1.0, weight 400, upright, no face) is what a default CdxDataFont finds.
    ASSERT_EQ(CreateFontEntry(&entry, device_.Get(), c.size, 400, false, nullptr), S_OK);
    EXPECT_EQ(entry->font->Description().lfHeight, c.height) << c.size;
  }
  // The shared font of size 1.0 made directly answers the default description.
  FontCacheEntry* found = nullptr;
  ASSERT_EQ(GetOrCreateFont(CdxDataFont(), &found, device_.Get()), S_OK);
  EXPECT_EQ(found, FontCache()[0].get());
  EXPECT_EQ(FontCache().size(), 2u);
}

TEST_F(FontCacheTest, FailuresLeaveNoEntry) {
  // The out pointer is preset to a non-null value to show that a failing call writes null into it,
  // rather than leaving it unchanged.
  FontCacheEntry* entry = reinterpret_cast<FontCacheEntry*>(1);
  EXPECT_EQ(GetOrCreateFont(Font(1.0f), &entry, nullptr), E_POINTER);
  EXPECT_EQ(entry, nullptr);
  // NaN, infinity and 1e30 are all refused with E_INVALIDARG before anything is cached, so the
  // cache is still empty afterwards.
  for (float size : {std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(), 1e30f}) {
    entry = reinterpret_cast<FontCacheEntry*>(1);
    EXPECT_EQ(CreateFontEntry(&entry, device_.Get(), size, 400, false, nullptr), E_INVALIDARG);
    EXPECT_EQ(entry, nullptr);
  }
  EXPECT_TRUE(FontCache().empty());
  // With no default face configured, creation still falls back to Arial instead of failing.
  Player().defaultFontFace.clear();
  ASSERT_EQ(CreateFontEntry(&entry, device_.Get(), 1.0f, 400, false, nullptr), S_OK);
  EXPECT_EQ(entry->font->Description().FaceName(), u"Arial");
}

}  // namespace
