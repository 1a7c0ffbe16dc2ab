// The document editors' fill and write-back halves on their own: what each
// dialog starts from, and what its result changes in the records.
#include <string>

#include "platform/core/angles.h"
#include "scene_model/data_file.h"
#include "studio/document/editor_values.h"
#include "studio/document/studio_fixture.h"

using namespace scene_model;
using namespace studio::document;

namespace {

namespace pc = studio::document::property_code;

using EditorValuesTest = StudioTest;

// ---- object properties ----------------------------------------------------------------

TEST_F(EditorValuesTest, ObjectStylesRefreshByWhatChanged) {
  // Which style bits to flip, and whether that change should ask for a redraw and a tree refresh.
  struct Case {
    const char* what;
    uint32_t flagsToggle;
    bool redraw, tree;
  };
  // The hidden flag asks for both, the layer bits only for the tree, and the quality bits for
  // neither.
  const Case cases[] = {
      {"hidden flag", kObjectFlagHidden, true, true},
      {"layer", 0x8 | 0x4, false, true},
      {"quality only", kObjectQualityMask, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // A fresh document for each case, so an earlier toggle does not carry over.
    CdxDataObject& o = BlankWithObject();
    // The write-back gets both the values the page was filled with and the edited ones, and the
    // flags it sets differ by which style bits differ between them.
    const EffectPageValues received = FillEffectPage(o, 0x100013, kOwnMaterialKey);
    EffectPageValues page = received;
    page.styleFlags ^= c.flagsToggle;
    bool redraw = false, tree = false;
    WriteBackEffectPage(o, 0x100013, received, page, nullptr, kOwnMaterialKey, redraw, tree);
    EXPECT_EQ(redraw, c.redraw);
    EXPECT_EQ(tree, c.tree);
  }
}
TEST_F(EditorValuesTest, EffectWriteBackReachesEveryListedSubset) {
  // The list below names keys 0 and 1, and this object answers GetMaterialMainEffect for both.
  CdxDataObject& o = BlankWithObject(0x102);
  EffectPageValues page = FillEffectPage(o, 0x10000c, 0);
  // The pair packs two 32-bit words, 7 in the low half and 9 in the high half, which come back as
  // EffectFlagWords{7, 9}.
  page.materialMainPair = 7 | (uint64_t{9} << 32);
  page.speed = ValueRange::Of(2, 3);
  const std::vector<uint16_t> list{0, 1};
  bool redraw = false, tree = false;
  // The same values are passed as received and as edited, yet every listed subset still gets them.
  WriteBackEffectPage(o, 0x10000c, page, page, &list, 0, redraw, tree);
  for (uint16_t k : list) {
    EffectFlagWords words{};
    ValueRange speed;
    ASSERT_EQ(o.GetMaterialMainEffect(k, &words, &speed), S_OK);
    EXPECT_EQ(words, (EffectFlagWords{7, 9}));
    EXPECT_FALSE(speed.Differs(ValueRange::Of(2, 3)));
  }
  // The base material key is not in the list, so its effect words must not have become {7, 9}.
  EffectFlagWords own{};
  o.GetMaterialMainEffect(kOwnMaterialKey, &own, nullptr);
  EXPECT_NE(own, (EffectFlagWords{7, 9})) << "the base material is not in the list";
}
// Each effect code's values land in its own fields: written one code after the
// other with different values, each comes back as written.
TEST_F(EditorValuesTest, EffectPagesComeBackFromTheirOwnFields) {
  // Bits marking which fields each effect code keeps and reads back.
  enum Field : unsigned { kFlags = 1, kDelay = 2, kDuration = 4, kSpeed = 8, kRange = 16, kMaterial = 32, kMode = 64 };
  struct Case {
    const char* what;
    PropertyCode code;
    unsigned fields;
  };
  const Case cases[] = {
      {"intro motion", pc::kIntroMotion, kFlags | kDelay | kDuration | kSpeed},
      {"main motion", pc::kMainMotion, kFlags | kSpeed | kRange},
      {"outro motion", pc::kOutroMotion, kFlags | kDelay | kDuration | kSpeed},
      {"material intro", pc::kMaterialIntro, kMaterial | kDuration},
      {"material main", pc::kMaterialMain, kMaterial | kSpeed},
      {"material outro", pc::kMaterialOutro, kMaterial | kDelay | kDuration},
      {"overlay intro", pc::kOverlayIntro, kMode | kDelay | kDuration},
      {"overlay outro", pc::kOverlayOutro, kMode | kDelay | kDuration},
  };
  // Overlays keep one number where the others keep a range.
  const auto range = [](float n, bool single) { return ValueRange::Of(n, single ? n : n + 0.5f); };
  // Values for case i differ from those of every other case, so a code that shared another's
  // fields would read the wrong ones; for i = 0 and a range code, delay is 1 to 1.5, duration 11
  // to 11.5, and speed 21 to 21.5.
  const auto written = [&](size_t i) {
    const float n = static_cast<float>(i + 1);
    const bool single = (cases[i].fields & kMode) != 0;
    EffectPageValues v;
    // For i = 0 the flag pairs are {1, 2, 3}; each case starts one higher.
    v.stagePairs = {i + 1, i + 2, i + 3};
    v.mainPairs = v.stagePairs;
    v.delay = range(n, single);
    v.duration = range(n + 10, single);
    v.speed = range(n + 20, single);
    v.mainRange = range(n + 30, single);
    // For i = 0 the material pair is 1 in the low word and 2 in the high word.
    v.materialStagePair = (i + 1) | (uint64_t{i + 2} << 32);
    v.materialMainPair = v.materialStagePair;
    v.scrollMode = 0x10000 + uint32_t(i);  // a scrolling mode, which keeps its duration
    return v;
  };
  // One object for all codes, so any fields two codes shared would be overwritten.
  CdxDataObject& o = BlankWithObject();
  // All writes run before any read, so a later code writing into an earlier one's fields would
  // show in the second loop.
  for (size_t i = 0; i < std::size(cases); ++i) {
    const EffectPageValues received = FillEffectPage(o, cases[i].code, kOwnMaterialKey);
    bool redraw = false, tree = false;
    WriteBackEffectPage(o, cases[i].code, received, written(i), nullptr, kOwnMaterialKey, redraw, tree);
  }
  for (size_t i = 0; i < std::size(cases); ++i) {
    SCOPED_TRACE(cases[i].what);
    const EffectPageValues want = written(i);
    const EffectPageValues back = FillEffectPage(o, cases[i].code, kOwnMaterialKey);
    const unsigned f = cases[i].fields;
    // Main motion gives its flags back in mainPairs, while the other motion codes use stagePairs.
    if (f & kFlags) { EXPECT_EQ(cases[i].code == pc::kMainMotion ? back.mainPairs : back.stagePairs, want.stagePairs); }
    if (f & kDelay) { EXPECT_FALSE(back.delay.Differs(want.delay)); }
    if (f & kDuration) { EXPECT_FALSE(back.duration.Differs(want.duration)); }
    if (f & kSpeed) { EXPECT_FALSE(back.speed.Differs(want.speed)); }
    if (f & kRange) { EXPECT_FALSE(back.mainRange.Differs(want.mainRange)); }
    // The two pairs ORed must equal the written one, so the code's own pair carries it and the
    // other adds no bits.
    if (f & kMaterial) { EXPECT_EQ(back.materialStagePair | back.materialMainPair, want.materialStagePair); }
    if (f & kMode) { EXPECT_EQ(back.scrollMode, want.scrollMode); }
  }
}

TEST_F(EditorValuesTest, OverlayTextWriteBackByKind) {
  CdxDataObject& o = BlankWithObject();
  OverlayTextValues own;
  const std::u16string t = u"Hello";
  own.text.SetLines(&t, nullptr, nullptr);
  own.sourceKind = 1;
  // Kind 1 with a line of text stores it as the object's own text.
  WriteBackOverlayText(o, own);
  EXPECT_TRUE(o.HasOwnText());
  EXPECT_EQ(FillOverlayText(o).sourceKind, 1);

  OverlayTextValues album;
  album.sourceKind = 16;
  album.albumId = 3;
  // Kind 16 with album 3 drops the own text and stores the album id instead.
  WriteBackOverlayText(o, album);
  EXPECT_FALSE(o.HasOwnText());
  EXPECT_EQ(o.values.overlayAlbumId, 3);

  // Default values set no album, so the id goes back to kNoOverlayAlbum.
  WriteBackOverlayText(o, OverlayTextValues{});
  EXPECT_EQ(o.values.overlayAlbumId, kNoOverlayAlbum);
}
TEST_F(EditorValuesTest, PictureSourceByKindOnEveryListedSubset) {
  CdxDataObject& o = BlankWithObject(0x102);
  const std::vector<uint16_t> list{0, 1};
  // Plain texts in the table: strings built inside an array of aggregates give
  // GCC 12 false "may be used uninitialized" reports at -O3.
  struct Case {
    // What the page sends, followed by what each listed subset should read back.
    const char* what;
    uint16_t pageKind;
    const char16_t* pageText;
    uint8_t pageAlbum;
    uint16_t kind;
    const char16_t* text;
    uint8_t album;
  };
  // The rows run in order on one object: the embedded row, with empty text, expects the file path
  // left by the row before it as kind 2.
  const Case cases[] = {
      {"file", 2, u"/tmp/a.png", 0xFF, 2, u"/tmp/a.png", 0},
      {"embedded keeps the picture", 1, u"", 0xFF, 2, u"/tmp/a.png", 0},
      {"URL", 4, u"http://example.invalid/b.png", 0xFF, 4, u"http://example.invalid/b.png", 0},
      {"album", 16, u"", 3, 16, u"", 3},
      {"none", 0, u"", 0xFF, 0, u"", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ApplyPictureSource(o, &list, kOwnMaterialKey, PictureSourceValues{c.pageKind, c.pageText, c.pageAlbum});
    for (uint16_t k : list) {
      const PictureSourceValues back = FillPictureSource(o, k);
      EXPECT_EQ(back.sourceKind, c.kind);
      EXPECT_EQ(back.sourceText, c.text);
      // The album id is checked only for the album kind.
      if (c.kind == 16) { EXPECT_EQ(back.albumId, c.album); }
    }
    EXPECT_EQ(FillPictureSource(o, kOwnMaterialKey).sourceKind, 0) << "the base material is not in the list";
  }
  // Without a list the key alone changes; the page shows at most 2083 characters.
  const std::u16string longUrl = u"http://example.invalid/" + std::u16string(3000, u'a');
  ApplyPictureSource(o, nullptr, kOwnMaterialKey, {4, longUrl, 0xFF});
  const PictureSourceValues shown = FillPictureSource(o, kOwnMaterialKey);
  EXPECT_EQ(shown.sourceKind, 4);
  EXPECT_EQ(shown.sourceText, longUrl.substr(0, 2083));
  // Without a list, only the key passed changes, so key 0 still has no source.
  EXPECT_EQ(FillPictureSource(o, 0).sourceKind, 0);
}

TEST_F(EditorValuesTest, ChildObjectShownOnlyWhileTheSceneHoldsIt) {
  CdxDataObject& o = BlankWithObject();
  // Inserting makes an object the scene holds, whose child id is then set to 42.
  doc.InsertObject2D(1);
  ASSERT_NE(doc.SelectedObject(), nullptr);
  doc.SelectedObject()->values.childId = 42;
  // Three parts: 42, which the scene holds; 9999, which it does not; and 0 for none.
  o.values.backgroundChildId = {42, 9999, 0};
  EXPECT_EQ(FillChildObject(o, Scene(), 0), 42u);
  EXPECT_EQ(FillChildObject(o, Scene(), 1), 0u) << "an id the scene no longer holds shows as none";
  EXPECT_EQ(FillChildObject(o, Scene(), 2), 0u);
  // Writing part 2 leaves parts 0 and 1 alone.
  WriteBackChildObject(o, 2, 42);
  EXPECT_EQ(o.values.backgroundChildId[2], 42u);
  EXPECT_EQ(o.values.backgroundChildId[1], 9999u) << "the other parts keep theirs";
}

TEST_F(EditorValuesTest, TextMeshShowsShortMarkersAndStoresLongOnes) {
  CdxDataObject& o = BlankWithObject();
  // The stored text uses kFieldMarkerPrefix, which the dialog shows in the short "<!" form.
  const std::u16string stored = u"Now " + std::u16string(kFieldMarkerPrefix) + u"CLOCK=%H>";
  o.mesh.SetText(&stored);
  const std::u16string face = u"Serif";
  // Face Serif, weight 700, italic, size 24.
  ASSERT_EQ(o.mesh.font.Set(&face, 700, true, 24.0f), S_OK);
  TextMeshChoice choice = FillTextMesh(o);
  EXPECT_EQ(choice.text, u"Now <!CLOCK=%H>");
  EXPECT_EQ(choice.font.FaceName(), u"Serif");
  EXPECT_EQ(choice.font.lfWeight, 700);
  // The edit changes only the text and the weight; face, size and italic must survive the
  // write-back.
  choice.text = u"<!CLOCK=%M> later";
  choice.font.lfWeight = 400;
  WriteBackTextMesh(o, choice);
  EXPECT_EQ(o.mesh.text3D, std::u16string(kFieldMarkerPrefix) + u"CLOCK=%M> later");
  EXPECT_EQ(o.mesh.font.FaceName(), u"Serif");
  EXPECT_FLOAT_EQ(o.mesh.font.Size(), 24.0f);
  EXPECT_TRUE(o.mesh.font.IsItalic());
  EXPECT_EQ(FillTextMesh(o).font.lfWeight, 400);
}

// ---- the ribbon's numeric edits --------------------------------------------------------

TEST_F(EditorValuesTest, RibbonEditChangeByCode) {
  // Code and the ribbon's minimum and maximum, whether the code takes whole numbers, whether the
  // change is refused, and the value, max and flags of the change it gives.
  struct Case {
    const char* what;
    PropertyCode code;
    float minimum, maximum;
    bool whole, refused;
    PropertyValue value, max;
    bool onSubsets, refresh;
  };
  // Whole-number codes refuse a negative minimum or a maximum as large as 1e10, the fill angle
  // turns degrees into radians, and the last code gives a change with empty values instead of a
  // refusal.
  const Case cases[] = {
      {"cycle count", 0x40001, 2, 3, true, false, uint32_t{2}, uint32_t{3}, false, false},
      {"quantity", 0x2000001, 4, 4, true, false, uint32_t{4}, uint32_t{4}, false, false},
      {"specular power", 0x40004, 5, 6, true, false, uint32_t{5}, uint32_t{6}, true, false},
      {"negative count", 0x40001, -1, 2, true, true, {}, {}, false, false},
      {"count too large", 0x2000001, 1, 1e10f, true, true, {}, {}, false, false},
      {"fill angle", 0x80003, 90, 180, false, false, platform::DegreesToRadians(90.0f), platform::DegreesToRadians(180.0f), true, true},
      {"intro delay", 0x100000d, 1.5f, 2, false, false, 1.5f, 2.0f, false, false},
      {"main speed", 0x1000010, 1, 2, false, false, 1.0f, 2.0f, false, false},
      {"main range", 0x1000011, 1, 2, false, false, 1.0f, 2.0f, false, true},
      {"outro speed", 0x1000014, -1, 2, false, false, -1.0f, 2.0f, false, false},
      {"cycle delay", 0x1000018, 0, 1, false, false, 0.0f, 1.0f, false, false},
      {"rotation z", 0x100001b, 3, 4, false, false, 3.0f, 4.0f, false, false},
      {"shape variable", 0x1000020, 5, 5, false, false, 5.0f, 5.0f, false, true},
      {"no ribbon edit", 0x1000015, 1, 2, false, false, {}, {}, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(RibbonEditTakesWholeNumbers(c.code), c.whole);
    const std::optional<RibbonEditChange> change = RibbonEditChangeFor(c.code, c.minimum, c.maximum);
    // The result is empty exactly when the case expects a refusal.
    ASSERT_EQ(!change, c.refused);
    if (c.refused) continue;
    EXPECT_EQ(change->value, c.value);
    EXPECT_EQ(change->max, c.max);
    EXPECT_EQ(change->onSelectedSubsets, c.onSubsets);
    EXPECT_EQ(change->refresh, c.refresh);
  }
}

// ---- scene and document ------------------------------------------------------------------

TEST_F(EditorValuesTest, SceneSetupKeepsTheOtherFlagBits) {
  BlankWithObject();
  // 0x5 sets the bits read as sortMain and sortForeground, while 0xF0 belongs to no checkbox and
  // must survive the write-back.
  Scene().drawingOrderFlags = 0xF0 | 0x5;
  SceneSetupValues v = FillSceneSetup(Scene());
  EXPECT_TRUE(v.sortMain);
  EXPECT_FALSE(v.sortBackground);
  EXPECT_TRUE(v.sortForeground);
  v.sortMain = v.sortForeground = false;
  WriteBackSceneSetup(Scene(), v);
  // With both boxes cleared, only the 0xF0 bits remain.
  EXPECT_EQ(Scene().drawingOrderFlags, 0xF0u);
}
TEST_F(EditorValuesTest, ReflectionsBySource) {
  BlankWithObject();
  // The choice starts from the scene's current reflections, so only the fields set below change.
  ReflectionChoice c = FillReflections(Scene());
  c.size = 7;
  c.distance = 9;
  c.source = ReflectionChoice::Source::Picture;
  c.pictureMode = CdxDataTextureCube::kModePictureFourWalls;
  c.pictureFile = u"/tmp/room.png";
  WriteBackReflections(Scene(), c);
  const ReflectionChoice back = FillReflections(Scene());
  EXPECT_EQ(back.source, ReflectionChoice::Source::Picture);
  EXPECT_EQ(back.pictureMode, CdxDataTextureCube::kModePictureFourWalls);
  EXPECT_EQ(back.pictureFile, u"/tmp/room.png");
  EXPECT_EQ(back.size, 7u);
  EXPECT_EQ(back.distance, 9u);
  // Switching the source to the rainbow room sets the cube's mode to match.
  c.source = ReflectionChoice::Source::RainbowRoom;
  WriteBackReflections(Scene(), c);
  EXPECT_EQ(Scene().Reflections().Mode(), CdxDataTextureCube::kModeRainbowRoom);
}
TEST_F(EditorValuesTest, DocumentInformationWritesFiveStringsAndSaysWhenItChanged) {
  BlankWithObject();
  // Five strings, in the order DocumentInfo declares them.
  DocumentInfo info{u"t", u"s", u"a", u"c", u"(c)"};
  WriteBackDocumentInfo(doc.Record(), info);
  EXPECT_EQ(FillDocumentInfo(doc.Record()), info);
  // Returns true here because the empty info differs from what was written before.
  EXPECT_TRUE(WriteBackDocumentInfo(doc.Record(), DocumentInfo{}));
  EXPECT_EQ(FillDocumentInfo(doc.Record()), DocumentInfo{});
  // Writing the same empty info again changes nothing and returns false.
  EXPECT_FALSE(WriteBackDocumentInfo(doc.Record(), DocumentInfo{})) << "nothing changed";
}

}  // namespace
