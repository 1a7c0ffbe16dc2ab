/*
 * Looks up what the built-in shape codes provide and classifies mesh files by extension. The
 * subset table and the variable table list inclusive code ranges that are searched in order, and
 * the first matching row wins. Codes that fall between rows get no subset names and no variable.
 * GetMeshFileKind looks only at the text from the last dot onwards.
 */
#include "scene_model/mesh_shapes.h"

#include "platform/core/text.h"

namespace scene_model {

namespace {

using Names = std::vector<std::u16string_view>;

// Both bounds are inclusive; a row with first == last covers one code.
struct SubsetRow {
  uint32_t first;
  uint32_t last;
  const Names* names;
};

const Names kFrontBack = {u"Front", u"Back"};
const Names kCube = {u"Front", u"Back", u"Left", u"Right", u"Bottom", u"Top"};
const Names kSidesTopBottom = {u"Sides", u"Top", u"Bottom"};
const Names kSides = {u"Sides"};
const Names kSidesBottom = {u"Sides", u"Bottom"};
const Names kFrontBackSides = {u"Front", u"Back", u"Sides"};
const Names kSurface = {u"Surface"};
const Names kDomeBottom = {u"Dome", u"Bottom"};
const Names kBalloon = {u"Envelope",     u"Basket Front",  u"Basket Back", u"Basket Left",
                        u"Basket Right", u"Basket Bottom", u"Basket Top"};
const Names kNone = {};

// Codes between rows, such as 0x10000001 and 0x10000002 between the cube and the prisms, match no
// row and get no names.
const SubsetRow kSubsetRows[] = {
    {0x00000000, 0x0FFFFFFF, &kFrontBack},      // flat shapes
    {0x10000000, 0x10000000, &kCube},
    {0x10000003, 0x100000FF, &kSidesTopBottom},  // prisms
    {0x10000103, 0x100001FF, &kSides},           // tunnels
    {0x10000203, 0x100002FF, &kSidesBottom},     // pyramids
    {0x10000303, 0x100003FF, &kSides},           // diamonds
    {0x10000600, 0x100006FF, &kFrontBackSides},  // 3D stars
    {0x10000700, 0x100007FF, &kFrontBackSides},  // rounded extrusions
    {0x10001104, 0x10001104, &kFrontBackSides},
    {0x10001001, 0x10001002, &kSurface},  // spheres
    {0x10001003, 0x10001003, &kSidesTopBottom},  // cylinder
    {0x10001004, 0x10001004, &kSidesBottom},     // cone
    {0x10001005, 0x10001005, &kSides},           // bicone
    {0x10001006, 0x10001006, &kDomeBottom},      // hemisphere
    {0x11000001, 0x11000003, &kSurface},         // spheroid, droplet, balloon
    {0x11000006, 0x11000006, &kSurface},         // egg
    {0x11000004, 0x11000004, &kBalloon},         // hot air balloon
    {0x11000005, 0x11000005, &kSurface},         // torus
    {0xF0000000, 0xFFFFFFFF, &kFrontBackSides},  // 3D text and glyphs
};

struct VariableRow {
  uint32_t first;
  uint32_t last;
  float defaultValue;
  float minimum;
  float maximum;
};

// The bounds stay just inside 0 and 1, so a clamped variable never reaches either end exactly.
constexpr float kLow = 0.00001f;
constexpr float kHigh = 0.99999f;

// The torus row alone allows values up to almost 2; every other row allows kLow..kHigh.
const VariableRow kVariableRows[] = {
    {0x00000102, 0x00000102, 0.5f, kLow, kHigh},   // washer
    {0x00000103, 0x00000103, 0.25f, kLow, kHigh},  // halo
    {0x00000104, 0x00000104, 0.2f, kLow, kHigh},   // square rounded
    {0x00000701, 0x000007FF, 0.2f, kLow, kHigh},   // rounded n-gons
    {0x00000603, 0x00000603, 0.3f, kLow, kHigh},   // 3 point star
    {0x00000604, 0x000006FF, 0.5f, kLow, kHigh},   // other stars
    {0x10000603, 0x10000603, 0.3f, kLow, kHigh},
    {0x10000604, 0x100006FF, 0.5f, kLow, kHigh},
    {0x10000701, 0x100007FF, 0.2f, kLow, kHigh},
    {0x10001104, 0x10001104, 0.2f, kLow, kHigh},
    {0x11000005, 0x11000005, 0.5f, kLow, 1.99999f},  // torus
};

}  // namespace

const std::vector<std::u16string_view>& BuiltInShapeSubsetNames(uint32_t code) {
  for (const SubsetRow& row : kSubsetRows)
    if (code >= row.first && code <= row.last) return *row.names;
  return kNone;
}

bool BuiltInShapeVariable(uint32_t code, ShapeVariable& out) {
  for (const VariableRow& row : kVariableRows) {
    if (code >= row.first && code <= row.last) {
      out = {row.defaultValue, row.minimum, row.maximum};
      return true;
    }
  }
  // On a miss `out` is reset to the defaults, so callers read the FLT_MIN..FLT_MAX range together
  // with the false result.
  out = ShapeVariable{};
  return false;
}

uint16_t GetMeshFileKind(std::u16string_view path) {
  // The extension keeps its dot and is matched without regard to ASCII case, so "a.tar.OBJ" is
  // Wavefront. In "dir.v2\\mesh", the last dot lies in a folder name, so the result is
  // kMeshFileNone.
  const size_t dot = path.rfind(u'.');
  if (dot == std::u16string_view::npos) return kMeshFileNone;
  const std::u16string_view ext = path.substr(dot);
  if (platform::AsciiEqualsNoCase(ext, u".x")) return kMeshFileDirectX;
  if (platform::AsciiEqualsNoCase(ext, u".obj")) return kMeshFileWavefront;
  if (platform::AsciiEqualsNoCase(ext, u".PMDLX")) return kMeshFileScrambled;
  return kMeshFileNone;
}

}  // namespace scene_model
