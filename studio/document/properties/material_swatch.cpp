/*
 * Plans how a material swatch is painted, without drawing it: a list of fill and raised-edge
 * steps, plus letter marks and the rect they go in. The item is either one of the multi-select
 * markers or a subset key.
 */
#include "studio/document/properties/material_swatch.h"

#include "scene_model/object_record.h"

using namespace scene_model;

namespace studio::document {
namespace {

constexpr int kSwatchWidth = 24;
constexpr int kLabelOffset = 28;
constexpr int kHalfBand = 11;

SwatchRect Offset(SwatchRect rect, int dx, int dy) { return {rect.x + dx, rect.y + dy, rect.width, rect.height}; }

}  // namespace

SwatchPlan PlanMaterialSwatch(CdxDataObject* object, SwatchRect rect, int64_t item, bool hasLabel) {
  SwatchPlan plan;
  // The label position is set even when there is no object.
  if (hasLabel) plan.labelX = rect.x + kLabelOffset;
  if (!object) return plan;
  SwatchRect swatch{rect.x, rect.y, rect.width < kSwatchWidth ? rect.width : kSwatchWidth, rect.height};

  if (item == kSwatchSelectMultiple || item == kSwatchSeveralSubsets) {
    // Three stacked cards; several subsets show them in rising reds.
    static constexpr uint32_t kReds[] = {0x9B0000, 0xCD0000, 0xFF0000};
    // Cards start at +4,+4 and each next card moves up and left by 2, ending at the swatch corner;
    // for several subsets, each card's fill comes before its edge, starting from the darkest red.
    SwatchRect card = Offset(swatch, 4, 4);
    for (int i = 0; i < 3; ++i) {
      if (item == kSwatchSeveralSubsets) plan.steps.push_back({SwatchStep::Kind::Fill, card, kReds[i]});
      plan.steps.push_back({SwatchStep::Kind::RaisedEdge, card, 0});
      card = Offset(card, -2, -2);
    }
    return plan;
  }
  if (item < 0 || item > 0xFFFF) return plan;
  const auto key = static_cast<uint16_t>(item);
  // A key with no material of its own plans nothing, unless it is the own-material key.
  if (key != kOwnMaterialKey && !object->FindMaterial(key)) return plan;

  uint32_t colour = 0;
  uint32_t colour2 = 0;
  uint8_t fillType = 0;
  float angle = 0;
  object->GetMaterialFill(key, &colour, &colour2, &fillType, &angle);
  plan.steps.push_back({SwatchStep::Kind::RaisedEdge, swatch, 0});
  const SwatchRect inner{swatch.x + 1, swatch.y + 1, swatch.width - 2, swatch.height - 2};
  plan.steps.push_back({SwatchStep::Kind::Fill, inner, colour & 0xFFFFFF});
  // A nonzero fill type paints two 11-wide bands over the plain fill, the first in colour and the
  // second in colour2, with the alpha bits masked off.
  if (fillType != 0) {
    plan.steps.push_back({SwatchStep::Kind::Fill, {inner.x, inner.y, kHalfBand, inner.height}, colour & 0xFFFFFF});
    plan.steps.push_back(
        {SwatchStep::Kind::Fill, {inner.x + kHalfBand, inner.y, kHalfBand, inner.height}, colour2 & 0xFFFFFF});
  }
  uint16_t kind = 0;
  uint8_t album = 0;
  std::u16string text;
  if (SUCCEEDED(object->GetMaterialPicture(key, &kind, &album, &text))) {
    if (kind == 1 || kind == 2) plan.marks += "P";
    if (kind == 4) plan.marks += "U";
    if (kind == 16) plan.marks += "A";
  }
  float reflectivity = 0;
  if (SUCCEEDED(object->GetMaterialReflectivity(key, &reflectivity)) && reflectivity != 0) {
    plan.marks += "\u00F7";  // a reflective material
  }
  // markRect is set only on this path; the early returns leave it at its default.
  plan.markRect = swatch;
  return plan;
}

}  // namespace studio::document
