// The object's editing accessors: which subset material a call reads or
// changes, the values normalised on the way in, and the modified flags.
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "scene_model/object_record.h"

using namespace scene_model;

namespace {

constexpr uint32_t kCube = 0x10000000;  // six subsets
constexpr double kUntouched = 12345;    // what an output holds before a getter runs

// One material accessor pair. `set` writes a distinctive value; `get` reads
// every output into `out` (pre-filled with kUntouched) and returns the result.
struct MaterialAccessor {
  const char* name;
  std::function<HRESULT(CdxDataObject&, uint16_t)> set;
  std::function<HRESULT(const CdxDataObject&, uint16_t, std::vector<double>&)> get;
  // Calls the same getter with every output null, so only its return code is checked and nothing
  // can be written.
  std::function<HRESULT(const CdxDataObject&, uint16_t)> getWithNullOutputs;
  std::vector<double> presetWhenMissing;  // outputs a getter writes for a subset without material
  // The outputs `get` must produce after `set` has run, in the order `get` fills `out`, which is
  // not always the setter's argument order.
  std::vector<double> afterSet;
};

// Converts kUntouched to an output type; uint16, uint32 and float hold 12345 exactly. The 8-bit
// outputs are pre-filled with 57 instead, because 12345 does not fit, and each getter maps 57 back
// to kUntouched so every row compares the same way.
template <typename T>
T Untouched() {
  return static_cast<T>(kUntouched);
}

// Built once on first call and shared by the table-driven tests below; each row describes one
// setter and getter pair and the outputs expected with and without a material.
const std::vector<MaterialAccessor>& Accessors() {
  static const std::vector<MaterialAccessor> rows = {
      {"fill",
       [](CdxDataObject& o, uint16_t k) { return o.SetMaterialColors(k, 0x81, 0xFF112233u, 0x80445566u, 1.5f); },
       [](const CdxDataObject& o, uint16_t k, std::vector<double>& out) {
         uint32_t c1 = Untouched<uint32_t>(), c2 = Untouched<uint32_t>();
         uint8_t fill = 57;
         float angle = Untouched<float>();
         const HRESULT hr = o.GetMaterialFill(k, &c1, &c2, &fill, &angle);
         // SetMaterialColors takes the fill type before the colours, while the getter's outputs
         // are read as colour, colour 2, fill type, angle; afterSet follows the getter's order.
         out = {double(c1), double(c2), double(fill == 57 ? kUntouched : fill), angle};
         return hr;
       },
       [](const CdxDataObject& o, uint16_t k) { return o.GetMaterialFill(k, nullptr, nullptr, nullptr, nullptr); },
       {kUntouched, kUntouched, kUntouched, kUntouched},
       {double(0xFF112233u), double(0x80445566u), 0x81, 1.5}},
      {"specular colour", [](CdxDataObject& o, uint16_t k) { return o.SetMaterialSpecularColor(k, 0xFF010203u); },
       [](const CdxDataObject& o, uint16_t k, std::vector<double>& out) {
         uint32_t c = Untouched<uint32_t>();
         // For a subset without material this getter still writes 0xFFFFFFFF while returning
         // S_FALSE, as presetWhenMissing records.
         const HRESULT hr = o.GetMaterialSpecularColor(k, &c);
         out = {double(c)};
         return hr;
       },
       [](const CdxDataObject& o, uint16_t k) { return o.GetMaterialSpecularColor(k, nullptr); },
       {double(0xFFFFFFFFu)},
       {double(0xFF010203u)}},
      {"picture file",
       [](CdxDataObject& o, uint16_t k) {
         const std::u16string path = u"/pictures/sky.png";
         return o.SetMaterialPicture(k, &path, static_cast<uint16_t>(SourceKind::File));
       },
       [](const CdxDataObject& o, uint16_t k, std::vector<double>& out) {
         uint16_t kind = Untouched<uint16_t>();
         uint8_t album = 57;
         std::u16string text = u"untouched";
         const HRESULT hr = o.GetMaterialPicture(k, &kind, &album, &text);
         // The text is reduced to 1 if it equals the path set above and 0 otherwise, so a 0 when
         // missing only says the path was not produced. After the set, the kind reads back as 2
         // and the album as 255.
         out = {double(kind), album == 57 ? kUntouched : album, text == u"/pictures/sky.png" ? 1.0 : 0.0};
         return hr;
       },
       [](const CdxDataObject& o, uint16_t k) { return o.GetMaterialPicture(k, nullptr, nullptr, nullptr); },
       {kUntouched, kUntouched, 0},
       {2, 255, 1}},
      {"picture album", [](CdxDataObject& o, uint16_t k) { return o.SetMaterialPictureAlbum(k, 7); },
       [](const CdxDataObject& o, uint16_t k, std::vector<double>& out) {
         uint16_t kind = Untouched<uint16_t>();
         uint8_t album = 57;
         // An album source reads back as kind 16 together with the album number; the text output
         // is passed as null.
         const HRESULT hr = o.GetMaterialPicture(k, &kind, &album, nullptr);
         out = {double(kind), album == 57 ? kUntouched : album};
         return hr;
       },
       [](const CdxDataObject& o, uint16_t k) { return o.GetMaterialPicture(k, nullptr, nullptr, nullptr); },
       {kUntouched, kUntouched},
       {16, 7}},
      {"picture scaling (0 counts as 1)",
       [](CdxDataObject& o, uint16_t k) {
         const uint8_t by = 2, centre = 1;
         // The x scale of 0 reads back as 1, while y passes through as 3 and the centre flag as 1.
         const float x = 0.0f, y = 3.0f;
         return o.SetMaterialPictureScaling(k, &by, &x, &y, &centre);
       },
       [](const CdxDataObject& o, uint16_t k, std::vector<double>& out) {
         uint8_t by = 57, centre = 57;
         float x = Untouched<float>(), y = Untouched<float>();
         const HRESULT hr = o.GetMaterialPictureScaling(k, &by, &x, &y, &centre);
         out = {by == 57 ? kUntouched : by, x, y, centre == 57 ? kUntouched : centre};
         return hr;
       },
       [](const CdxDataObject& o, uint16_t k) {
         return o.GetMaterialPictureScaling(k, nullptr, nullptr, nullptr, nullptr);
       },
       {kUntouched, kUntouched, kUntouched, kUntouched},
       {2, 1, 3, 1}},
      {"picture offset",
       [](CdxDataObject& o, uint16_t k) {
         const float x = 25, y = -10;
         return o.SetMaterialPictureOffset(k, &x, &y);
       },
       [](const CdxDataObject& o, uint16_t k, std::vector<double>& out) {
         float x = Untouched<float>(), y = Untouched<float>();
         const HRESULT hr = o.GetMaterialPictureOffset(k, &x, &y);
         out = {x, y};
         return hr;
       },
       [](const CdxDataObject& o, uint16_t k) { return o.GetMaterialPictureOffset(k, nullptr, nullptr); },
       {kUntouched, kUntouched},
       {25, -10}},
      {"tiling reset to wrap", [](CdxDataObject& o, uint16_t k) { return o.ResetMaterialPictureTiling(k); },
       [](const CdxDataObject& o, uint16_t k, std::vector<double>& out) {
         // After the reset both tiling outputs read 1; with no material neither output is written.
         uint8_t x = 57, y = 57;
         const HRESULT hr = o.GetMaterialPictureTiling(k, &x, &y);
         out = {x == 57 ? kUntouched : x, y == 57 ? kUntouched : y};
         return hr;
       },
       [](const CdxDataObject& o, uint16_t k) { return o.GetMaterialPictureTiling(k, nullptr, nullptr); },
       {kUntouched, kUntouched},
       {1, 1}},
      {"lit with power 0", [](CdxDataObject& o, uint16_t k) { return o.SetMaterialLightingPower(k, 1, 0.0f); },
       [](const CdxDataObject& o, uint16_t k, std::vector<double>& out) {
         uint8_t lit = 57;
         float power = Untouched<float>();
         const HRESULT hr = o.GetMaterialLighting(k, &lit, &power);
         out = {lit == 57 ? kUntouched : lit, power};
         return hr;
       },
       [](const CdxDataObject& o, uint16_t k) { return o.GetMaterialLighting(k, nullptr, nullptr); },
       {0, 100},
       {1, 0}},
      {"reflectivity", [](CdxDataObject& o, uint16_t k) { return o.SetMaterialReflectivity(k, 40.0f); },
       [](const CdxDataObject& o, uint16_t k, std::vector<double>& out) {
         float percent = Untouched<float>();
         const HRESULT hr = o.GetMaterialReflectivity(k, &percent);
         out = {percent};
         return hr;
       },
       [](const CdxDataObject& o, uint16_t k) { return o.GetMaterialReflectivity(k, nullptr); },
       {0},
       {40}},
      {"picture variable",
       [](CdxDataObject& o, uint16_t k) {
         // There is no dedicated setter for the picture variable, so the row edits through
         // MaterialForEdit. The test requires that call to create the subset material. SetModified
         // is called so the row meets the same modified check as the other setters.
         CdxDataMaterial& m = o.MaterialForEdit(k);
         m.Picture().SetTemplateVariable(1, u"Photo");
         m.SetModified();
         return S_OK;
       },
       [](const CdxDataObject& o, uint16_t k, std::vector<double>& out) {
         uint8_t flag = 57;
         std::u16string text = u"untouched";
         const HRESULT hr = o.GetMaterialPictureVariable(k, &flag, &text);
         // With no material the getter still writes a flag of 0, and the text does not match, so
         // presetWhenMissing is {0, 0}.
         out = {flag == 57 ? kUntouched : flag, text == u"Photo" ? 1.0 : 0.0};
         return hr;
       },
       [](const CdxDataObject& o, uint16_t k) { return o.GetMaterialPictureVariable(k, nullptr, nullptr); },
       {0, 0},
       {1, 1}},
      {"border colour", [](CdxDataObject& o, uint16_t k) { return o.SetMaterialBorderColor(k, 0xFF00FF00u); },
       [](const CdxDataObject& o, uint16_t k, std::vector<double>& out) {
         uint32_t c = Untouched<uint32_t>();
         const HRESULT hr = o.GetMaterialBorderColor(k, &c);
         out = {double(c)};
         return hr;
       },
       [](const CdxDataObject& o, uint16_t k) { return o.GetMaterialBorderColor(k, nullptr); },
       {double(0xFF000000u)},
       {double(0xFF00FF00u)}},
      {"intro effect",
       [](CdxDataObject& o, uint16_t k) {
         const EffectFlagWords words{1, 2};
         // Of(4, 3) is given high value first, and afterSet expects a minimum of 3 and a maximum
         // of 4, so the range reads back ordered.
         const ValueRange duration = ValueRange::Of(4, 3);
         return o.SetMaterialIntroEffect(k, &words, &duration);
       },
       [](const CdxDataObject& o, uint16_t k, std::vector<double>& out) {
         EffectFlagWords words{Untouched<uint32_t>(), Untouched<uint32_t>()};
         ValueRange r = ValueRange::Of(kUntouched, kUntouched);
         const HRESULT hr = o.GetMaterialIntroEffect(k, &words, &r);
         out = {double(words[0]), double(words[1]), r.minimum, r.maximum};
         return hr;
       },
       [](const CdxDataObject& o, uint16_t k) { return o.GetMaterialIntroEffect(k, nullptr, nullptr); },
       {kUntouched, kUntouched, kUntouched, kUntouched},
       {1, 2, 3, 4}},
      {"main effect",
       [](CdxDataObject& o, uint16_t k) {
         const EffectFlagWords words{0x100, 0};
         const ValueRange speed = ValueRange::Of(2, 2);
         return o.SetMaterialMainEffect(k, &words, &speed);
       },
       [](const CdxDataObject& o, uint16_t k, std::vector<double>& out) {
         EffectFlagWords words{Untouched<uint32_t>(), Untouched<uint32_t>()};
         ValueRange r = ValueRange::Of(kUntouched, kUntouched);
         const HRESULT hr = o.GetMaterialMainEffect(k, &words, &r);
         out = {double(words[0]), double(words[1]), r.minimum, r.maximum};
         return hr;
       },
       [](const CdxDataObject& o, uint16_t k) { return o.GetMaterialMainEffect(k, nullptr, nullptr); },
       {kUntouched, kUntouched, kUntouched, kUntouched},
       {0x100, 0, 2, 2}},
      {"outro effect",
       [](CdxDataObject& o, uint16_t k) {
         const EffectFlagWords words{5, 6};
         const ValueRange delay = ValueRange::Of(1, 1), duration = ValueRange::Of(2, 3);
         return o.SetMaterialOutroEffect(k, &words, &delay, &duration);
       },
       [](const CdxDataObject& o, uint16_t k, std::vector<double>& out) {
         EffectFlagWords words{Untouched<uint32_t>(), Untouched<uint32_t>()};
         ValueRange d = ValueRange::Of(kUntouched, kUntouched), u = d;
         const HRESULT hr = o.GetMaterialOutroEffect(k, &words, &d, &u);
         // Only the delay's minimum is compared, plus both ends of the duration, giving the five
         // values 5, 6, 1, 2, 3.
         out = {double(words[0]), double(words[1]), d.minimum, u.minimum, u.maximum};
         return hr;
       },
       [](const CdxDataObject& o, uint16_t k) { return o.GetMaterialOutroEffect(k, nullptr, nullptr, nullptr); },
       {kUntouched, kUntouched, kUntouched, kUntouched, kUntouched},
       {5, 6, 1, 2, 3}},
  };
  return rows;
}

// Subset keys: an existing subset, one beyond the cube's six (the map is keyed
// by number, not checked against the mesh), and the highest non-own key.
const uint16_t kSubsetKeys[] = {3, 500, 0xFFFE};

// For every row and key, a fresh object must answer S_FALSE from both getter forms, write only the
// presetWhenMissing outputs, and gain no map entry. Then one set must create exactly that key's
// material, marked modified, and the values must read back as afterSet. The own material must stay
// as a fresh object has it.
TEST(ObjectAccessorsTest, SubsetGettersNeverCreateAndSettersDo) {
  for (const MaterialAccessor& row : Accessors()) {
    for (uint16_t key : kSubsetKeys) {
      SCOPED_TRACE(std::string(row.name) + ", key " + std::to_string(key));
      CdxDataObject object(kCube);
      std::vector<double> out;

      EXPECT_EQ(row.get(object, key, out), S_FALSE);
      EXPECT_EQ(out, row.presetWhenMissing);
      EXPECT_EQ(row.getWithNullOutputs(object, key), S_FALSE);
      // subsetMaterials is the map the material getters and setters consult; it stays empty, so
      // neither getter created an entry, even for keys 500 and 0xFFFE beyond the cube's six
      // subsets.
      EXPECT_TRUE(object.subsetMaterials.empty());

      EXPECT_EQ(row.set(object, key), S_OK);
      ASSERT_NE(object.FindMaterial(key), nullptr);
      EXPECT_TRUE(object.FindMaterial(key)->IsModified());
      // One entry only: the setter created the key it was given and no other.
      EXPECT_EQ(object.subsetMaterials.size(), 1u);
      EXPECT_EQ(row.get(object, key, out), S_OK);
      EXPECT_EQ(out, row.afterSet);
      EXPECT_EQ(row.getWithNullOutputs(object, key), S_OK);

      // The own material is another record; the subset's setter left it alone.
      EXPECT_FALSE(object.ownMaterial.IsModified());
      std::vector<double> own;
      // The own material's values are compared with those of a fresh object rather than fixed
      // numbers, so the check holds whatever the defaults are.
      EXPECT_EQ(row.get(object, kOwnMaterialKey, own), S_OK);
      CdxDataObject fresh(kCube);
      std::vector<double> expectedOwn;
      row.get(fresh, kOwnMaterialKey, expectedOwn);
      EXPECT_EQ(own, expectedOwn);
    }
  }
}

// kOwnMaterialKey routes every row's setter and getter to ownMaterial, never to the subset map.
TEST(ObjectAccessorsTest, OwnMaterialKeyNeverEntersTheSubsetMap) {
  for (const MaterialAccessor& row : Accessors()) {
    SCOPED_TRACE(row.name);
    CdxDataObject object(kCube);
    std::vector<double> out;
    EXPECT_EQ(row.set(object, kOwnMaterialKey), S_OK);
    EXPECT_TRUE(object.subsetMaterials.empty());
    EXPECT_TRUE(object.ownMaterial.IsModified());
    EXPECT_EQ(row.get(object, kOwnMaterialKey, out), S_OK);
    EXPECT_EQ(out, row.afterSet);
  }
  CdxDataObject object(kCube);
  // The own material cannot be removed, so RemoveMaterial reports S_FALSE; EnsureMaterial succeeds
  // without adding a map entry.
  EXPECT_EQ(object.RemoveMaterial(kOwnMaterialKey), S_FALSE);
  EXPECT_EQ(object.EnsureMaterial(kOwnMaterialKey), S_OK);
  EXPECT_TRUE(object.subsetMaterials.empty());
}

// RemoveMaterial returns S_FALSE when the key is absent and S_OK when it removes one.
// EnsureMaterial and GetOrCreateMaterial keep an existing record and its address. After removal,
// the getters answer S_FALSE again.
TEST(ObjectAccessorsTest, EnsureAndRemoveMaterial) {
  CdxDataObject object(kCube);
  EXPECT_EQ(object.RemoveMaterial(2), S_FALSE);
  EXPECT_EQ(object.EnsureMaterial(2), S_OK);
  CdxDataMaterial* made = object.FindMaterial(2);
  ASSERT_NE(made, nullptr);
  EXPECT_EQ(object.EnsureMaterial(2), S_OK);
  EXPECT_EQ(object.FindMaterial(2), made);  // not replaced
  EXPECT_EQ(object.GetOrCreateMaterial(2), made);
  EXPECT_EQ(object.RemoveMaterial(2), S_OK);
  EXPECT_EQ(object.FindMaterial(2), nullptr);
  uint32_t colour = 0;
  EXPECT_EQ(object.GetMaterialFill(2, &colour, nullptr, nullptr, nullptr), S_FALSE);
}

TEST(ObjectAccessorsTest, TransparencyFollowsColoursAndFill) {
  struct Case {
    const char* name;
    uint8_t fill;
    uint32_t colour;
    uint32_t colour2;
    bool transparent;
  };
  // Together the cases put the opaque limit at alpha 0xF0: 0xEF… is transparent and 0xF0… is not.
  // Colour 2 counts for fill types 0x80 and 0x41 but not for solid fill 0.
  const Case cases[] = {
      {"gradient, colour 2 half transparent", 0x80, 0xFF000000u, 0x80FFFFFFu, true},
      {"solid ignores colour 2", 0x00, 0xFF000000u, 0x80FFFFFFu, false},
      {"colour alpha just below opaque", 0x00, 0xEFFFFFFFu, 0xFFFFFFFFu, true},
      {"colour alpha at the limit", 0x00, 0xF0FFFFFFu, 0x00FFFFFFu, false},
      {"random fill, colour 2 transparent", 0x41, 0xFFFFFFFFu, 0x00000000u, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CdxDataObject object(kCube);
    ASSERT_EQ(object.SetMaterialColors(1, c.fill, c.colour, c.colour2, 0.0f), S_OK);
    EXPECT_EQ(object.FindMaterial(1)->IsTransparent(), c.transparent);
  }
  // A solid colour replaces a gradient: colour 2 stops counting.
  CdxDataObject object(kCube);
  // Colour 2 has alpha 0x10 under a gradient fill, so the material starts out transparent.
  object.SetMaterialColors(1, 0x80, 0xFFFFFFFFu, 0x10FFFFFFu, 0.0f);
  ASSERT_TRUE(object.FindMaterial(1)->IsTransparent());
  EXPECT_EQ(object.SetMaterialColor(1, 0xFF123456u), S_OK);
  EXPECT_FALSE(object.FindMaterial(1)->IsTransparent());
  EXPECT_EQ(object.FindMaterial(1)->Fields().fillType, 0);
  // A fill type given alone recomputes the flag from the stored colours.
  const uint8_t gradient = 0x80;
  // Only the fill type is given; the stored colour 2 of 0x10FFFFFF makes the material transparent
  // again.
  object.SetMaterialFill(1, &gradient, nullptr, nullptr, nullptr);
  EXPECT_TRUE(object.FindMaterial(1)->IsTransparent());
}

TEST(ObjectAccessorsTest, LightingKeepsOnOffAndPower) {
  CdxDataObject object(kCube);
  const float power = 30.0f;
  object.SetMaterialLightingPower(kOwnMaterialKey, 1, 50.0f);
  // The field stores 2 for a lit material even though the on/off argument was 1.
  // GetMaterialLighting reports it as 1, as the "lit with power 0" row expects.
  EXPECT_EQ(object.ownMaterial.Fields().lighting, 2);
  object.SetMaterialLighting(kOwnMaterialKey, nullptr, &power);  // stays lit
  EXPECT_EQ(object.ownMaterial.Fields().lighting, 2);
  EXPECT_EQ(object.ownMaterial.Fields().specularPower, 30.0f);
  const uint8_t off = 0;
  object.SetMaterialLighting(kOwnMaterialKey, &off, nullptr);
  uint8_t lit = 9;
  float stored = 0;
  object.GetMaterialLighting(kOwnMaterialKey, &lit, &stored);
  EXPECT_EQ(lit, 0);
  EXPECT_EQ(stored, 30.0f);  // unlit keeps the power
}

TEST(ObjectAccessorsTest, FlagsKeepOneLayer) {
  struct Case {
    const char* name;
    uint32_t start;
    uint32_t remove;
    uint32_t add;
    uint32_t expected;
  };
  // Going by these cases, the low four bits hold the layer. Adding a layer bit replaces 0x8 in
  // them, removing every layer bit puts 0x8 back, and other bits are set or cleared as given.
  const Case cases[] = {
      {"background replaces main", 0x28, 0, 0x1, 0x21},
      {"no layer left: main returns", 0x28, 0x8, 0, 0x28},
      {"foreground replaces main, cull removed", 0x28, 0x20, 0xE, 0x0E},
      {"removing a layer while adding one keeps the new one", 0x21, 0xF, 0x8, 0x28},
      {"plain bits", 0x28, 0x20, 0x10000000, 0x10000008},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CdxDataObject object;
    object.values.objectFlags = c.start;
    EXPECT_EQ(object.ModifyFlags(c.remove, c.add), c.expected);
    EXPECT_EQ(object.values.objectFlags, c.expected);
    EXPECT_TRUE(object.IsModified());
  }
  CdxDataObject object;
  // With no layer among the given flags, 0x8 is added, so 0x10 becomes 0x18.
  EXPECT_EQ(object.SetFlags(0x10), 0x18u);
  object.values.objectFlags = 0x20;
  object.SetModified(false);
  // EnsureLayer adds the missing 0x8 without marking the object modified.
  object.EnsureLayer();
  EXPECT_EQ(object.values.objectFlags, 0x28u);
  EXPECT_FALSE(object.IsModified());
}

TEST(ObjectAccessorsTest, SubsetsDrawn) {
  // For the six-subset cube, 0 is raised to 1, counts below six are kept, and any count of six or
  // more is stored as 0xFFFF.
  const std::pair<uint16_t, uint16_t> cases[] = {{0, 1}, {5, 5}, {6, 0xFFFF}, {200, 0xFFFF}, {0xFFFF, 0xFFFF}};
  for (const auto& [given, stored] : cases) {
    CdxDataObject cube(kCube);
    cube.SetSubsetsDrawn(given);
    EXPECT_EQ(cube.values.subsetsDrawn, stored) << given;
  }
}

TEST(ObjectAccessorsTest, OverlayScrollDurations) {
  struct Case {
    const char* name;
    uint32_t mode;
    float duration;
    float stored;
  };
  // Modes up to 0xFFFF store a duration of 0 whatever is given, while 0x10000 and 0x20002 keep it.
  // Both hold for the intro and the outro.
  const Case cases[] = {
      {"static has no duration", 1, 5.0f, 0.0f},
      {"none has no duration", 0, 5.0f, 0.0f},
      {"highest static value", 0xFFFF, 5.0f, 0.0f},
      {"scrolling keeps it", 0x10000, 5.0f, 5.0f},
      {"scrolling up keeps it", 0x20002, 2.5f, 2.5f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    for (bool intro : {true, false}) {
      CdxDataObject object;
      const float delay = 3.0f;
      if (intro) object.SetOverlayIntro(&c.mode, &delay, &c.duration);
      else object.SetOverlayOutro(&c.mode, &delay, &c.duration);
      const ValueRange& d = intro ? object.values.overlayIntroDuration : object.values.overlayOutroDuration;
      const ValueRange& w = intro ? object.values.overlayIntroDelay : object.values.overlayOutroDelay;
      EXPECT_EQ(d.minimum, c.stored);
      EXPECT_EQ(d.maximum, c.stored);
      EXPECT_EQ(w.minimum, 3.0f);
      EXPECT_EQ(w.maximum, 3.0f);
      EXPECT_TRUE(object.IsModified());
      float gotDelay = 0, gotDuration = -1;
      uint32_t gotMode = 99;
      // The getters take delay, mode and duration in that order, unlike the setters, which take
      // mode first.
      if (intro) object.GetOverlayIntro(&gotDelay, &gotMode, &gotDuration);
      else object.GetOverlayOutro(&gotDelay, &gotMode, &gotDuration);
      EXPECT_EQ(gotMode, c.mode);
      EXPECT_EQ(gotDelay, 3.0f);
      EXPECT_EQ(gotDuration, c.stored);
    }
  }
  // Switching a scrolling overlay to static drops the duration although none is given.
  CdxDataObject object;
  const uint32_t scroll = 0x10000, still = 1;
  const float duration = 4.0f;
  object.SetOverlayIntro(&scroll, nullptr, &duration);
  // The delay pointer is null, so only the mode changes; moving to a static mode still zeroes the
  // stored duration.
  object.SetOverlayIntro(&still, nullptr, nullptr);
  EXPECT_EQ(object.values.overlayIntroDuration.maximum, 0.0f);
  EXPECT_EQ(object.values.overlayIntroDelay.minimum, 0.0f);  // delay untouched
}

// Builds a text whose three lines are all set through one SetLines call.
CdxDataText TextWithLines(const std::u16string& title, const std::u16string& body, const std::u16string& footer) {
  CdxDataText text;
  text.SetLines(&title, &body, &footer);
  return text;
}

TEST(ObjectAccessorsTest, OverlayTextOrAlbumNeverBoth) {
  CdxDataObject object;
  object.values.overlayAlbumId = 3;
  uint16_t kind = 99;
  uint8_t album = 0;
  // With an album id and no own text, the getter reports kind 16 and the album number.
  EXPECT_EQ(object.GetOverlayText(&album, nullptr, &kind), S_OK);
  EXPECT_EQ(kind, 16);
  EXPECT_EQ(album, 3);

  CdxDataText text = TextWithLines(u"Title", u"Body", u"");
  // Setting a text stores a copy and clears the album id, so an overlay never holds both.
  ASSERT_EQ(object.SetOverlayText(&text), S_OK);
  EXPECT_EQ(object.values.overlayAlbumId, kNoOverlayAlbum);
  ASSERT_TRUE(object.HasOwnText());
  EXPECT_NE(object.OwnText(), &text);  // a copy
  const std::u16string changed = u"Changed";
  text.SetLines(&changed, nullptr, nullptr);
  EXPECT_EQ(object.OwnText()->Title(), u"Title");

  CdxDataText out;
  album = 77;
  // With an own text the kind is 1, and the album output is left as it was.
  EXPECT_EQ(object.GetOverlayText(&album, &out, &kind), S_OK);
  EXPECT_EQ(kind, 1);
  EXPECT_EQ(album, 77);  // only an album source gives an id
  EXPECT_EQ(out.Body(), u"Body");

  const CdxDataText empty = TextWithLines(u"", u"", u"");
  object.values.overlayAlbumId = 5;
  // A text whose lines are all empty leaves no own text, still clears the album id, and makes the
  // kind read 0.
  EXPECT_EQ(object.SetOverlayText(&empty), S_OK);
  EXPECT_FALSE(object.HasOwnText());
  EXPECT_EQ(object.values.overlayAlbumId, kNoOverlayAlbum);
  EXPECT_EQ(object.GetOverlayText(nullptr, nullptr, &kind), S_OK);
  EXPECT_EQ(kind, 0);

  // The text was changed to title "Changed" above, so that is the title copied here; passing the
  // object's own text back keeps it unchanged.
  object.SetOverlayText(&text);
  object.SetOverlayText(object.OwnText());  // its own text: kept as it is
  ASSERT_TRUE(object.HasOwnText());
  EXPECT_EQ(object.OwnText()->Title(), u"Changed");
  EXPECT_EQ(object.SetOverlayText(nullptr), S_OK);
  EXPECT_FALSE(object.HasOwnText());

  object.SetOverlayText(&text);
  object.values.overlayAlbumId = 4;
  object.SetModified(false);
  // DeleteOverlayText removes only the text: the album id stays and the object is not marked
  // modified.
  object.DeleteOverlayText();
  EXPECT_FALSE(object.HasOwnText());
  EXPECT_EQ(object.values.overlayAlbumId, 4);
  EXPECT_FALSE(object.IsModified());
}

TEST(ObjectAccessorsTest, AlbumReferencesCountAndClear) {
  CdxDataObject object(kCube);
  object.SetMaterialPictureAlbum(kOwnMaterialKey, 4);
  object.SetMaterialPictureAlbum(2, 4);
  object.SetMaterialPictureAlbum(5, 4);
  object.SetMaterialPictureAlbum(3, 1);
  const std::u16string path = u"/p/a.png";
  object.SetMaterialPicture(1, &path, static_cast<uint16_t>(SourceKind::File));

  // The count includes the own material as well as subsets 2 and 5; subset 3 uses album 1 and
  // subset 1 a file.
  EXPECT_EQ(object.CountAlbumPictures(4), 3u);
  EXPECT_EQ(object.CountAlbumPictures(9), 0u);

  object.SetModified(false);
  // Each subset material's flag is cleared so the checks after ClearAlbumPictures show exactly
  // which records it marked.
  for (auto& [key, material] : object.subsetMaterials) material->SetModified(false);
  // Each picture from album 4 is set to no source and its material marked modified, and so is the
  // object. Materials on other albums or files are left alone.
  object.ClearAlbumPictures(4);
  EXPECT_EQ(object.CountAlbumPictures(4), 0u);
  EXPECT_TRUE(object.IsModified());
  EXPECT_EQ(object.FindMaterial(2)->Picture().GetSourceKind(), SourceKind::None);
  EXPECT_TRUE(object.FindMaterial(2)->IsModified());
  EXPECT_FALSE(object.FindMaterial(3)->IsModified());  // another album
  EXPECT_EQ(object.CountAlbumPictures(1), 1u);
  EXPECT_EQ(object.FindMaterial(1)->Picture().GetSourceKind(), SourceKind::File);
  object.SetModified(false);
  // With no picture from album 4 left, the clear changes nothing and does not mark the object.
  object.ClearAlbumPictures(4);  // nothing left to clear
  EXPECT_FALSE(object.IsModified());
}

TEST(ObjectAccessorsTest, ObjectSettersAndTheModifiedFlag) {
  const ValueRange r = ValueRange::Of(2, 1);
  const std::u16string text = u"x";
  struct Case {
    const char* name;
    std::function<void(CdxDataObject&)> call;
    bool marks;
  };
  // SetName and SetAppearanceCondition leave the modified flag clear, while every other setter
  // here marks it, even when all its optional arguments are null.
  const Case cases[] = {
      {"SetName", [&](CdxDataObject& o) { o.SetName(&text); }, false},
      {"SetAppearanceCondition", [&](CdxDataObject& o) { o.SetAppearanceCondition(&text); }, false},
      {"SetDisappearanceCondition", [&](CdxDataObject& o) { o.SetDisappearanceCondition(&text); }, true},
      {"SetOriginOffsets", [&](CdxDataObject& o) { o.SetOriginOffsets(r, r, r); }, true},
      {"SetScale", [&](CdxDataObject& o) { o.SetScale(r, r, r); }, true},
      {"SetScaleOptional", [&](CdxDataObject& o) { o.SetScaleOptional(nullptr, nullptr, nullptr, nullptr); }, true},
      {"SetRotation", [&](CdxDataObject& o) { o.SetRotation(&r, nullptr, nullptr); }, true},
      {"SetOrientation", [&](CdxDataObject& o) { o.SetOrientation(nullptr, &r, nullptr); }, true},
      {"SetMotionOrientation", [&](CdxDataObject& o) { o.SetMotionOrientation(nullptr, nullptr, &r); }, true},
      {"SetMotionCycle", [&](CdxDataObject& o) { o.SetMotionCycle(2, r); }, true},
      {"SetMainMotion", [&](CdxDataObject& o) { o.SetMainMotion(nullptr, nullptr, nullptr, nullptr, nullptr); },
       true},
      {"SetOverlayLayout", [&](CdxDataObject& o) { o.SetOverlayLayout(nullptr, nullptr, nullptr); }, true},
      {"SetSubsetsDrawn", [&](CdxDataObject& o) { o.SetSubsetsDrawn(1); }, true},
  };
  for (const Case& c : cases) {
    CdxDataObject object(kCube);
    c.call(object);
    EXPECT_EQ(object.IsModified(), c.marks) << c.name;
  }
}

TEST(ObjectAccessorsTest, PlacementAndMotionValues) {
  CdxDataObject object;
  const ValueRange a = ValueRange::Of(3, 1), b = ValueRange::Of(0.5f, 0.5f);
  const uint8_t screen = 1;
  // Only y and the screen flag are given. Of(3, 1) reads back as minimum 1 and maximum 3, and x
  // keeps its default of 1 to 1.
  object.SetScaleOptional(nullptr, &a, nullptr, &screen);
  ValueRange x, y, z;
  uint8_t by = 0;
  object.GetScale(&x, &y, &z, &by);
  EXPECT_FALSE(x.Differs(ValueRange::Of(1, 1)));  // null kept the default
  EXPECT_EQ(y.minimum, 1.0f);
  EXPECT_EQ(y.maximum, 3.0f);
  EXPECT_EQ(by, 1);
  object.SetScale(b, b, b);
  object.GetScale(nullptr, nullptr, &z, &by);
  EXPECT_EQ(by, 0);  // a full scale goes back to the mesh's shape
  EXPECT_EQ(z.minimum, 0.5f);

  object.SetName(nullptr);
  EXPECT_TRUE(object.name.empty());
  // A cycle count of 0 is stored as 1, while the delay range is stored ordered.
  object.SetMotionCycle(0, a);
  EXPECT_EQ(object.values.cycleCount, 1u);
  EXPECT_EQ(object.values.cycleDelay.maximum, 3.0f);

  const std::array<MotionEffectFlags, 3> effects{0x0000000500000003ull, 4, 0x10000};
  object.SetIntroMotion(effects, a, b, a);
  object.SetOutroMotion(effects, b, a, b);
  std::array<MotionEffectFlags, 3> gotEffects{};
  ValueRange delay, duration, speed;
  EXPECT_EQ(object.GetIntroMotion(gotEffects, delay, duration, speed), S_OK);
  EXPECT_EQ(gotEffects, effects);
  EXPECT_EQ(delay.maximum, 3.0f);
  EXPECT_EQ(object.GetOutroMotion(gotEffects, delay, duration, speed), S_OK);
  EXPECT_EQ(duration.maximum, 3.0f);

  const MotionEffectFlags orbit = 0x0003000100000000ull;
  // Only the second effect and the range are given; the first effect reads back 0 and the speed
  // keeps its default of 1 to 1.
  object.SetMainMotion(nullptr, &orbit, nullptr, nullptr, &a);
  ValueRange range;
  object.GetMainMotion(gotEffects, speed, range);
  EXPECT_EQ(gotEffects[0], 0u);
  EXPECT_EQ(gotEffects[1], orbit);
  EXPECT_FALSE(speed.Differs(ValueRange::Of(1, 1)));
  EXPECT_EQ(range.maximum, 3.0f);
}

}  // namespace
