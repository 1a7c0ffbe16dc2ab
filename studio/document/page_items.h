// The items of the picture-layout and overlay-padding pages: what each shows
// for the object, and how the page's Finish applies them through the edit
// engine (one ApplyPropertyChange per item, in a fixed order).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "studio/document/property_code.h"
#include "studio/document/property_value.h"

namespace scene_model {
class CdxDataObject;
}  // namespace scene_model

namespace studio::document {

class StudioDocument;

enum class PageItemKind { Number, YesNo, Choice, Colour };

struct PageItem {
  PropertyCode code = 0;
  std::u16string label;
  PageItemKind kind = PageItemKind::Number;
  std::vector<std::u16string> choices;  // Choice items
  float number = 0;                     // Number: as shown (percentages x 100)
  bool yes = false;
  std::u16string choice;
  uint32_t colorref = 0;  // 0x00BBGGRR
  float shownScale = 1;   // shown = stored x shownScale
};

// Picture layout of one subset, in the order the rows are shown (as in the
// property pane): Scale By, Scale X %, Scale Y %, Center, Tiling X, Tiling Y,
// Border Color, Offset X %, Offset Y %.
std::vector<PageItem> PictureLayoutItems(const scene_model::CdxDataObject& object, uint16_t key);
// Overlay Padding X and Y, then Padding X and Y of each text part the object's
// overlay shows (own text: each non-empty line; story album: all three).
std::vector<PageItem> OverlayPaddingItems(const scene_model::CdxDataObject& object);

// The value an item hands to the edit engine.
PropertyValue PageItemValue(const PageItem& item);
// Picture Offset X and Y are enabled while Picture Center is not Yes.
bool PictureOffsetEnabled(const std::vector<PageItem>& items);

// The picture page's Finish: every item for every subset of the list (or `key`),
// in the order Scale By, Tiling Y, Tiling X, Scale Y %, Scale X %, Center,
// Border Color, Offset Y %, Offset X %.
void ApplyPictureLayout(StudioDocument& document, const std::vector<PageItem>& items,
                        const std::vector<uint16_t>* subsets, uint16_t key);
// The padding page's Finish.
void ApplyOverlayPadding(StudioDocument& document, const std::vector<PageItem>& items);

}  // namespace studio::document
