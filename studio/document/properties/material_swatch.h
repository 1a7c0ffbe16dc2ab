// The material swatch drawn in material lists and combos, as a plan of simple
// drawing steps so it can be checked without a display. Colours are 0xRRGGBB.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace scene_model {
class CdxDataObject;
}  // namespace scene_model

namespace studio::document {

inline constexpr int64_t kSwatchSeveralSubsets = -2;
inline constexpr int64_t kSwatchSelectMultiple = -3;

struct SwatchRect {
  int x = 0;
  int y = 0;
  int width = 0;
  int height = 0;
  bool operator==(const SwatchRect&) const = default;
};

struct SwatchStep {
  enum class Kind { Fill, RaisedEdge } kind;
  SwatchRect rect;
  uint32_t colour = 0;  // fills only
  bool operator==(const SwatchStep&) const = default;
};

struct SwatchPlan {
  std::vector<SwatchStep> steps;  // in drawing order
  std::string marks;              // UTF-8; drawn bold and centred in markRect
  SwatchRect markRect;
  std::optional<int> labelX;      // where the label starts, when there is one
};

// item: a subset key (0xFFFF the object's own material), -2 several subsets,
// -3 "Select Multiple...". A null object or a subset without a material of its
// own gives no swatch, only the label.
SwatchPlan PlanMaterialSwatch(scene_model::CdxDataObject* object, SwatchRect rect, int64_t item, bool hasLabel);

}  // namespace studio::document
