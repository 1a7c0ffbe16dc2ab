// One vocabulary of names for the model's coded values and bit sets (shapes,
// object flags, motions, colour effects, fills, picture scaling and tiling,
// sources, alignment, overlay scrolling): the tables, and the rules by which a
// value becomes text and text becomes a value. The studio shows and parses
// values only through these.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace scene_model {

// One table row. A value is a pair of words; a 64-bit effect word is its low
// half as word 1 and its high half as word 2; single-word values use word 2 = 0.
// A table ends with a row whose name is null.
struct ValueNameEntry {
  uint32_t word1;
  uint32_t word2;
  const char16_t* name;
  uint32_t reserved;
};

struct ValuePair {
  uint32_t word1 = 0;
  uint32_t word2 = 0;
  bool operator==(const ValuePair&) const = default;
};

namespace value_names {
extern const ValueNameEntry kShapes[];
extern const ValueNameEntry kObjectFlags[];
extern const ValueNameEntry kScaleBy[];
extern const ValueNameEntry kMotion[];        // intro and outro effect word 1
extern const ValueNameEntry kTwist[];         // intro and outro effect word 2
extern const ValueNameEntry kExpandShrink[];  // intro and outro effect word 3
extern const ValueNameEntry kOscillate[];     // main effect word 1
extern const ValueNameEntry kOrbitRotate[];   // main effect word 2
extern const ValueNameEntry kBreathe[];       // main effect word 3
extern const ValueNameEntry kFillType[];
extern const ValueNameEntry kPictureScaleBy[];
extern const ValueNameEntry kPictureTiling[];
extern const ValueNameEntry kLighting[];      // the material's intro and outro effects
extern const ValueNameEntry kColorEffect[];   // the material's main effect
extern const ValueNameEntry kPictureSource[];
extern const ValueNameEntry kTextSource[];
extern const ValueNameEntry kAlignment[];
extern const ValueNameEntry kIntroScroll[];
extern const ValueNameEntry kOutroScroll[];
}  // namespace value_names

// Appends ", " when text is not empty, then name.
void AppendWithComma(std::u16string_view name, std::u16string& text);

// Bits mode names every row sharing a bit with the pair (and "Unknown" for
// bits no row covers); exact mode names the first equal row. Without append an
// empty result becomes "Unknown" and false.
bool FlagsToText(const ValueNameEntry* table, uint32_t word1, uint32_t word2, std::u16string& text, bool bits,
                 bool append);

// Bits mode ORs the rows named in a comma-separated text ("None" alone is
// (0,0) and true; otherwise false, unknown parts ignored). Exact mode takes the
// first row with exactly that name (true), else leaves `out` and gives false.
bool TextToValue(ValuePair& out, std::u16string_view text, const ValueNameEntry* table, bool bits);

// Overwrites the eight fallback names from the module's string resources.
void LoadValueNameFallbacks();

bool ShapeToText(uint32_t shape, std::u16string& text);
bool ObjectFlagsToText(uint32_t flags, uint32_t groupMask, std::u16string& text);
uint32_t TextToObjectFlags(std::u16string_view text);
bool ScaleByToText(uint8_t value, std::u16string& text);
bool FillTypeToText(uint8_t value, std::u16string& text);
bool TextureMappingToText(uint8_t value, std::u16string& text);
bool TextureAddressToText(uint8_t value, std::u16string& text);
uint8_t TextToFillType(std::u16string_view text);
uint8_t TextToTextureAddress(std::u16string_view text);
bool MotionEffectToText(ValuePair motion, ValuePair twist, ValuePair expandShrink, std::u16string& text);
ValuePair TextToMotionEffect(std::u16string_view text);
bool MotionCycleToText(ValuePair oscillate, ValuePair orbitRotate, ValuePair breathe, std::u16string& text);
ValuePair TextToOscillate(std::u16string_view text);
ValuePair TextToOrbit(std::u16string_view text);
ValuePair TextToBreathe(std::u16string_view text);
bool LightingToText(ValuePair effect, std::u16string& text);
ValuePair TextToLighting(std::u16string_view text);
bool ColorEffectToText(ValuePair effect, std::u16string& text);
ValuePair TextToColorEffect(std::u16string_view text);
bool AlignmentToText(uint32_t value, std::u16string& text);
bool ScrollModeToText(uint32_t mode, bool intro, std::u16string& text);
bool PictureSourceToText(uint16_t kind, std::u16string& text);
bool StorySourceToText(uint16_t kind, std::u16string& text);

}  // namespace scene_model
