/*
 * Builds the editable rows of the picture-layout and overlay-padding pages from an object's
 * current values, turns each row back into a PropertyValue, and applies the rows through
 * StudioDocument::ApplyPropertyChange. A Number row holds the shown value, which is the stored
 * value times shownScale, and PageItemValue divides that factor back out. The Apply functions read
 * only a row's code, kind and value fields, so labels and choice lists are for display alone.
 */
#include "studio/document/page_items.h"

#include "scene_model/object_record.h"
#include "scene_model/value_names.h"
#include "studio/document/studio_document.h"

namespace studio::document {

using namespace scene_model;

namespace {

// ApplyPictureLayout finds rows by these codes, so it never applies a row built with any other
// code.
constexpr PropertyCode kScaleBy = 0x100008, kTilingX = 0x100009, kTilingY = 0x10000a, kScaleX = 0x80001,
                       kScaleY = 0x80002, kCentre = 0x20004, kBorder = 0x200004, kOffsetX = 0x8000d,
                       kOffsetY = 0x8000e, kOverlayPaddingX = 0x80004, kOverlayPaddingY = 0x80005,
                       kTextPaddingX = 0x80006, kTextPaddingY = 0x80007;

// Copies names up to the first row whose name is null, so every table must end in such a row.
std::vector<std::u16string> Names(const ValueNameEntry* table) {
  std::vector<std::u16string> out;
  for (const ValueNameEntry* row = table; row->name; ++row) out.emplace_back(row->name);
  return out;
}

// With scale 100, a stored 1.5 shows as 150, and shownScale keeps the 100 so that PageItemValue
// can return 1.5.
PageItem Number(PropertyCode code, const char16_t* label, float stored, float scale = 1) {
  PageItem item;
  item.code = code;
  item.label = label;
  item.number = stored * scale;
  item.shownScale = scale;
  return item;
}

PageItem Choice(PropertyCode code, const char16_t* label, const ValueNameEntry* table, std::u16string current) {
  PageItem item;
  item.code = code;
  item.label = label;
  item.kind = PageItemKind::Choice;
  item.choices = Names(table);
  item.choice = std::move(current);
  return item;
}

}  // namespace

std::vector<PageItem> PictureLayoutItems(const CdxDataObject& object, uint16_t key) {
  // These starting values are what the rows show for any output a getter leaves unwritten.
  uint8_t scaleBy = 0, centre = 0, tileX = 0, tileY = 0;
  float scaleX = 1, scaleY = 1, offsetX = 0, offsetY = 0;
  uint32_t border = 0xFF000000u;
  object.GetMaterialPictureScaling(key, &scaleBy, &scaleX, &scaleY, &centre);
  object.GetMaterialPictureTiling(key, &tileX, &tileY);
  object.GetMaterialPictureOffset(key, &offsetX, &offsetY);
  object.GetMaterialBorderColor(key, &border);

  std::u16string text;
  std::vector<PageItem> items;
  // text is reused for each choice row; Choice takes its own copy at the call, so later
  // conversions leave earlier rows unchanged.
  ScaleByToText(scaleBy, text);
  items.push_back(Choice(kScaleBy, u"Picture Scale By", value_names::kPictureScaleBy, text));
  items.push_back(Number(kScaleX, u"Picture Scale X %", scaleX, 100));
  items.push_back(Number(kScaleY, u"Picture Scale Y %", scaleY, 100));
  PageItem centreItem;
  centreItem.code = kCentre;
  centreItem.label = u"Picture Center";
  centreItem.kind = PageItemKind::YesNo;
  centreItem.yes = centre != 0;
  items.push_back(centreItem);
  TextureAddressToText(tileX, text);
  items.push_back(Choice(kTilingX, u"Picture Tiling X", value_names::kPictureTiling, text));
  TextureAddressToText(tileY, text);
  items.push_back(Choice(kTilingY, u"Picture Tiling Y", value_names::kPictureTiling, text));
  PageItem borderItem;
  borderItem.code = kBorder;
  borderItem.label = u"Picture Border Color";
  borderItem.kind = PageItemKind::Colour;
  borderItem.colorref = ArgbToColorref(border);
  items.push_back(borderItem);
  items.push_back(Number(kOffsetX, u"Picture Offset X %", offsetX));
  items.push_back(Number(kOffsetY, u"Picture Offset Y %", offsetY));
  return items;
}

std::vector<PageItem> OverlayPaddingItems(const CdxDataObject& object) {
  std::vector<PageItem> items;
  items.push_back(Number(kOverlayPaddingX, u"Overlay Padding X", object.values.overlayPadding[0]));
  items.push_back(Number(kOverlayPaddingY, u"Overlay Padding Y", object.values.overlayPadding[1]));
  // Padding rows are added only for the parts marked here; for any kind other than 1 or 16, none
  // are, which leaves just the two overlay rows.
  bool parts[3] = {false, false, false};
  CdxDataText own;
  uint8_t album = kNoOverlayAlbum;
  uint16_t kind = 0;
  object.GetOverlayText(&album, &own, &kind);
  if (kind == 1) {
    parts[0] = !own.Title().empty();
    parts[1] = !own.Body().empty();
    parts[2] = !own.Footer().empty();
  } else if (kind == 16) {
    parts[0] = parts[1] = parts[2] = true;
  }
  static const char16_t* const kPartNames[3] = {u"Title", u"Body", u"Footer"};
  for (uint32_t part = 0; part < 3; ++part) {
    if (!parts[part]) continue;
    const std::u16string name(kPartNames[part]);
    // WithTextPart combines the code with the part index, so each part's rows carry their own
    // code; for part 1 the labels become Body Padding X and Body Padding Y.
    PageItem x = Number(property_code::WithTextPart(kTextPaddingX, part), u"", object.values.textPadding[part][0]);
    x.label = name + u" Padding X";
    PageItem y = Number(property_code::WithTextPart(kTextPaddingY, part), u"", object.values.textPadding[part][1]);
    y.label = name + u" Padding Y";
    items.push_back(x);
    items.push_back(y);
  }
  return items;
}

PropertyValue PageItemValue(const PageItem& item) {
  switch (item.kind) {
    // Undoes the display scale: a shown value of 150 with shownScale 100 returns 1.5.
    case PageItemKind::Number: return PropertyValue(item.number / item.shownScale);
    case PageItemKind::YesNo: return PropertyValue(item.yes ? kVariantTrue : kVariantFalse);
    case PageItemKind::Choice: return PropertyValue(item.choice);
    case PageItemKind::Colour: return PropertyValue(item.colorref);
  }
  return PropertyValue();
}

bool PictureOffsetEnabled(const std::vector<PageItem>& items) {
  // The first Center row decides; with no Center row at all, the offsets stay enabled.
  for (const PageItem& item : items)
    if (item.code == kCentre) return !item.yes;
  return true;
}

void ApplyPictureLayout(StudioDocument& document, const std::vector<PageItem>& items,
                        const std::vector<uint16_t>* subsets, uint16_t key) {
  // Finish applies in its own fixed order, not in the order the rows are shown.
  static constexpr PropertyCode kApplyOrder[] = {kScaleBy, kTilingY, kTilingX, kScaleY,  kScaleX,
                                                 kCentre,  kBorder,  kOffsetY, kOffsetX};
  // For key k, walks kApplyOrder and applies every row with each code in turn, so the order of the
  // rows does not matter and any row whose code is missing from the list is skipped.
  const auto apply = [&](uint16_t k) {
    for (const PropertyCode code : kApplyOrder) {
      for (const PageItem& item : items) {
        if (item.code == code)
          document.ApplyPropertyChange(nullptr, item.code, PageItemValue(item), PropertyValue(), nullptr, true, k);
      }
    }
  };
  // A subset list replaces key entirely, so an empty list applies nothing.
  if (subsets) {
    for (uint16_t k : *subsets) apply(k);
  } else {
    apply(key);
  }
}

void ApplyOverlayPadding(StudioDocument& document, const std::vector<PageItem>& items) {
  // Applies every row, in list order, to the object's own material.
  for (const PageItem& item : items) {
    document.ApplyPropertyChange(nullptr, item.code, PageItemValue(item), PropertyValue(), nullptr, true,
                                 kOwnMaterialKey);
  }
}

}  // namespace studio::document
