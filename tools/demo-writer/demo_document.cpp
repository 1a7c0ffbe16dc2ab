#include "tools/demo-writer/demo_document.h"

#include "scene_model/value_names.h"

using namespace scene_model;

namespace demo_writer {

namespace {

constexpr uint32_t kShapeCube = 0x10000000;
constexpr uint32_t kShapeSphere = 0x10001001;
constexpr uint32_t kShapeTorus = 0x11000005;
constexpr uint32_t kShapeFiveStar = 0x10000605;
constexpr uint8_t kLitWithHighlight = 1;
constexpr uint8_t kFileSource = 2;

MotionEffectFlags Flags(ValuePair pair) { return static_cast<uint64_t>(pair.word2) << 32 | pair.word1; }

ValueRange Fixed(float v) { return ValueRange::Of(v, v); }

// An object of `shape` at a place on the screen (x, y as fractions, z depth), uniformly scaled.
std::unique_ptr<CdxDataObject> Shape(uint32_t shape, const char16_t* name, float x, float y, float z, float scale) {
  auto object = std::make_unique<CdxDataObject>(shape);
  const std::u16string text = name;
  object->SetName(&text);
  object->values.position = {Fixed(x), Fixed(y), Fixed(z)};
  object->SetScale(Fixed(scale), Fixed(scale), Fixed(scale));
  const float power = 40.0f;
  object->SetMaterialLighting(kOwnMaterialKey, &kLitWithHighlight, &power);
  return object;
}

HRESULT Spin(CdxDataObject& object, const char16_t* orbit, float speed) {
  const MotionEffectFlags rotate = Flags(TextToOrbit(orbit));
  const ValueRange s = Fixed(speed);
  return object.SetMainMotion(nullptr, &rotate, nullptr, &s, nullptr);
}

HRESULT SlideIn(CdxDataObject& object, const char16_t* motion, float seconds) {
  const std::array<MotionEffectFlags, 3> effects{Flags(TextToMotionEffect(motion)), 0, 0};
  return object.SetIntroMotion(effects, Fixed(0.0f), Fixed(seconds), Fixed(1.0f));
}

}  // namespace

HRESULT BuildDemoDocument(CdxDataFile& document) {
  auto scene = std::make_unique<CdxDataScene>();
  scene->backgroundColour = 0xFF101828u;
  scene->ambientColour = 0xFF303038u;
  // The shiny shapes reflect a rainbow room around the scene.
  scene->Reflections().SetMode(CdxDataTextureCube::kModeRainbowRoom);

  // Shapes fit a unit cube and scale with the smaller side of the screen.
  // A thin panel along the bottom showing the gallery picture, tiled.
  auto panel = Shape(kShapeCube, u"Panel", 0.5f, 0.14f, 0.0f, 1.0f);
  panel->SetScale(Fixed(1.0f), Fixed(0.2f), Fixed(0.02f));
  const std::u16string picture = kGalleryPicture;
  if (HRESULT hr = panel->SetMaterialPicture(kOwnMaterialKey, &picture, kFileSource); FAILED(hr)) return hr;
  // Texture coordinates are divided by the picture scale: a fifth across repeats
  // the square picture five times along the 5:1 panel, keeping it square.
  const float across = 0.2f, down = 1.0f;
  panel->SetMaterialPictureScaling(kOwnMaterialKey, nullptr, &across, &down, nullptr);
  panel->ResetMaterialPictureTiling(kOwnMaterialKey);

  // A reflecting torus turning on its Y axis.
  auto torus = Shape(kShapeTorus, u"Ring", 0.28f, 0.5f, 0.0f, 0.3f);
  torus->SetMaterialColor(kOwnMaterialKey, 0xFFD0D8E0u);
  torus->SetMaterialReflectivity(kOwnMaterialKey, 0.7f);
  Spin(*torus, u"Rotate Y-axis Oscillate (Start middle)", 0.5f);

  // A red sphere sliding in from the right, and a golden star turning in place.
  auto sphere = Shape(kShapeSphere, u"Ball", 0.72f, 0.48f, 0.0f, 0.22f);
  sphere->SetMaterialColor(kOwnMaterialKey, 0xFFC03020u);
  sphere->SetMaterialReflectivity(kOwnMaterialKey, 0.25f);
  SlideIn(*sphere, u"Slide Left", 2.0f);

  auto star = Shape(kShapeFiveStar, u"Star", 0.5f, 0.62f, 0.0f, 0.22f);
  star->SetMaterialColor(kOwnMaterialKey, 0xFFE0B040u);
  Spin(*star, u"Orbit Y-axis (Start right)", 0.25f);

  // A line of 3D text across the top; a text line is a tenth of the screen high at scale 1.
  const std::u16string words = u"Prismadel";
  auto text = std::make_unique<CdxDataObject>(&words);
  const std::u16string textName = u"Title";
  text->SetName(&textName);
  text->values.position = {Fixed(0.5f), Fixed(0.86f), Fixed(0.0f)};
  text->SetScale(Fixed(1.2f), Fixed(1.2f), Fixed(1.2f));
  text->SetMaterialColor(kOwnMaterialKey, 0xFF60A0FFu);
  const float power = 60.0f;
  text->SetMaterialLighting(kOwnMaterialKey, &kLitWithHighlight, &power);
  SlideIn(*text, u"Slide Down", 1.5f);

  // One white light above and in front, to the left.
  auto light = std::make_unique<CdxDataObject>(kShapeSphere);
  const std::u16string lightName = u"Light";
  light->SetName(&lightName);
  light->values.position = {Fixed(0.2f), Fixed(0.9f), Fixed(-1.0f)};
  light->SetMaterialColor(kOwnMaterialKey, 0xFFFFFFFFu);

  for (auto* object : {&panel, &torus, &sphere, &star, &text}) {
    if (HRESULT hr = scene->AddObject(std::move(*object), false); FAILED(hr)) return hr;
  }
  if (HRESULT hr = scene->AddLight(std::move(light)); FAILED(hr)) return hr;
  const std::u16string title = u"Demo";
  document.SetTitle(&title);
  return document.AddFirstScene(std::move(scene));
}

}  // namespace demo_writer
