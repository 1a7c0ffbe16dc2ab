// The edit engine: one table of the property codes, what each changes and
// which refreshes it needs, and the handlers the rows share.
#include <algorithm>
#include <array>
#include <cmath>
#include <memory>
#include <new>

#include "scene_model/scene_record.h"
#include "scene_model/studio_texts.h"
#include "scene_model/text_fields.h"
#include "scene_model/value_names.h"
#include "studio/document/studio_document.h"

namespace studio::document {

using namespace scene_model;

namespace {

namespace pc = property_code;

// Bundles what one handler needs for a single edit: the current scene and selected object, which
// ApplyPropertyValue dereferences only after checking both are set, the material subset key, the
// text part taken from bits 28-31 of the code, and the value and maximum. It holds references to
// the caller's values, so it lives only for the one call that builds it.
struct EditContext {
  CdxDataScene& scene;
  CdxDataObject& object;
  uint16_t key;
  uint32_t part;  // overlay text part of the code
  const PropertyValue& value;
  const PropertyValue& maximum;
};

// Declared ahead so that Handler can take a CodeRow before the row's fields are defined.
struct CodeRow;
using Handler = bool (*)(EditContext&, const CodeRow&);
using RangeField = ValueRange& (*)(ObjectValues&);
using ByteField = uint8_t& (*)(ObjectValues&);

// One row of kCodes. `item` is compared with the code after its text-part bits are stripped.
// `apply` does the edit. `redraw` and `tree` are passed back as the refreshes the edit needs.
// `range` and `byte` are accessors that choose a field of ObjectValues for the handlers that share
// one body. `arg` tells those shared handlers which slot they write.
struct CodeRow {
  uint32_t item;
  Handler apply;
  bool redraw;
  bool tree;
  RangeField range = nullptr;  // for the object range rows
  ByteField byte = nullptr;    // for the object yes/no byte rows
  int arg = 0;                 // which of a pair (colour 1/2, X/Y, intro/outro...)
};

// Packs word1 into the low 32 bits and word2 into the high 32 bits; word1 0x5 and word2 0x1 give
// 0x100000005.
uint64_t EffectWord(ValuePair p) { return static_cast<uint64_t>(p.word1) | (static_cast<uint64_t>(p.word2) << 32); }

// The range a range code carries: value and maximum, smaller first. Both ends
// must be finite numbers.
std::optional<ValueRange> RangeOf(const EditContext& c) {
  // Both the value and the maximum must read as floats; if either does not, the whole range is
  // refused.
  const auto a = c.value.Float();
  const auto b = c.maximum.Float();
  if (!a || !b) return std::nullopt;
  return ValueRange::Of(*a, *b);
}

// An exact name of `table`; unknown names are refused rather than stored as 0.
std::optional<uint32_t> NamedValue(const EditContext& c, const ValueNameEntry* table) {
  // Only a text value can be looked up, and only word1 of the matched pair is returned.
  const std::u16string* text = c.value.Text();
  if (!text) return std::nullopt;
  ValuePair v;
  if (!TextToValue(v, *text, table, false)) return std::nullopt;
  return v.word1;
}

// Keeps the top byte (alpha) of `argb` and ORs the converted colour into it.
uint32_t WithRgb(uint32_t argb, uint32_t colorref) { return (argb & 0xFF000000u) | ColorrefToRgb(colorref); }
// Alpha is capped at 255 before it goes into the top byte: 0x80112233 with 64 gives 0x40112233,
// and with 300 gives 0xFF112233.
uint32_t WithAlpha(uint32_t argb, uint32_t alpha) { return (argb & 0x00FFFFFFu) | (std::min(alpha, 255u) << 24); }

// ---- handlers ---------------------------------------------------------------------

bool Refuse(EditContext&, const CodeRow&) { return false; }
// Accept reports success without touching the object. ApplyPropertyChange then finds the stored
// form unchanged and returns true without pushing an undo snapshot. Refuse makes
// ApplyPropertyValue return false.
bool Accept(EditContext&, const CodeRow&) { return true; }

// A value that is not text is refused; the name is stored and the object marked modified
// explicitly.
bool SetName(EditContext& c, const CodeRow&) {
  const std::u16string* text = c.value.Text();
  if (!text) return false;
  c.object.SetName(text);
  c.object.SetModified();
  return true;
}

// Its row asks for a tree refresh, because the change goes through the scene's UpdateObjectId.
bool SetChild(EditContext& c, const CodeRow&) {
  const auto yes = c.value.Yes();
  if (!yes) return false;
  c.scene.UpdateObjectId(&c.object, *yes);
  return true;
}

// Yes and no pass kObjectFlagHidden in opposite argument positions of ModifyFlags; the no form
// matches the one AddObjectFlags uses.
bool SetVisible(EditContext& c, const CodeRow&) {
  const auto yes = c.value.Yes();
  if (!yes) return false;
  if (*yes) c.object.ModifyFlags(kObjectFlagHidden, 0);
  else c.object.ModifyFlags(0, kObjectFlagHidden);
  return true;
}

// Only the lit byte is passed; the power slot is null, the reverse of what SetSpecularPower
// passes.
bool SetLit(EditContext& c, const CodeRow&) {
  const auto yes = c.value.Yes();
  if (!yes) return false;
  const uint8_t lit = *yes ? 1 : 0;
  c.object.SetMaterialLighting(c.key, &lit, nullptr);
  return true;
}

// Only the last (centre) slot of SetMaterialPictureScaling is given.
bool SetPictureCentre(EditContext& c, const CodeRow&) {
  const auto yes = c.value.Yes();
  if (!yes) return false;
  const uint8_t centre = *yes ? 1 : 0;
  c.object.SetMaterialPictureScaling(c.key, nullptr, nullptr, nullptr, &centre);
  return true;
}

// Writes 1 or 0 through the row's byte accessor. Only rows 0x20005-0x20009 use this handler, and
// each of them supplies one.
bool SetObjectByte(EditContext& c, const CodeRow& row) {
  const auto yes = c.value.Yes();
  if (!yes) return false;
  row.byte(c.object.values) = *yes ? 1 : 0;
  c.object.SetModified();
  return true;
}

// The current cycleDelay is passed back in, so changing the count leaves the delay as it was.
bool SetCycleCount(EditContext& c, const CodeRow&) {
  const auto n = c.value.Unsigned();
  if (!n) return false;
  c.object.SetMotionCycle(*n, c.object.values.cycleDelay);
  return true;
}

// Reads both fill colours (defaults first) and replaces the alpha of the one `arg` selects; the
// other colour slot stays null. Colour 0xFF336699 with alpha 128 becomes 0x80336699.
bool SetMaterialAlpha(EditContext& c, const CodeRow& row) {
  const auto alpha = c.value.Unsigned();
  if (!alpha) return false;
  uint32_t colour = 0xFFFFFFFFu, colour2 = 0xFF00FFFFu;
  c.object.GetMaterialFill(c.key, &colour, &colour2, nullptr, nullptr);
  if (row.arg == 0) {
    const uint32_t v = WithAlpha(colour, *alpha);
    c.object.SetMaterialFill(c.key, nullptr, &v, nullptr, nullptr);
  } else {
    const uint32_t v = WithAlpha(colour2, *alpha);
    c.object.SetMaterialFill(c.key, nullptr, nullptr, &v, nullptr);
  }
  return true;
}

// A negative power is refused. If no material can be had for the key, the edit still reports
// success; the stored-form comparison in ApplyPropertyChange then decides whether anything
// changed.
bool SetSpecularPower(EditContext& c, const CodeRow&) {
  const auto power = c.value.Float();
  if (!power || *power < 0.0f) return false;
  // An unlit material keeps the power for when it is lit again.
  CdxDataMaterial* m = c.object.GetOrCreateMaterial(c.key);
  if (!m) return true;
  // A lit material takes the power through SetMaterialLighting. An unlit one has the field written
  // directly, which keeps the lighting flag off.
  if (m->Fields().lighting != 0) c.object.SetMaterialLighting(c.key, nullptr, &*power);
  else m->EditFields().specularPower = *power;
  return true;
}

// The part comes from the code, so 0x10040005 addresses part 1 (body). Parts 3 and above are
// accepted but change nothing.
bool SetTextAlpha(EditContext& c, const CodeRow&) {
  const auto alpha = c.value.Unsigned();
  if (!alpha) return false;
  if (c.part < 3) {
    uint32_t& colour = c.object.values.textColour[c.part];
    colour = WithAlpha(colour, *alpha);
    c.object.SetModified();
  }
  return true;
}

// Counts above 0xFFFF are clamped before narrowing: 70000 is stored as 65535.
bool SetSubsetsDraw(EditContext& c, const CodeRow&) {
  const auto n = c.value.Unsigned();
  if (!n) return false;
  c.object.SetSubsetsDrawn(static_cast<uint16_t>(std::min<uint32_t>(*n, 0xFFFF)));
  return true;
}

// `arg` 0 fills the first scale slot and 1 the second; the other slots stay null.
bool SetPictureScale(EditContext& c, const CodeRow& row) {
  const auto v = c.value.Float();
  if (!v) return false;
  c.object.SetMaterialPictureScaling(c.key, nullptr, row.arg == 0 ? &*v : nullptr, row.arg == 1 ? &*v : nullptr,
                                     nullptr);
  return true;
}

// The angle goes in the last slot of SetMaterialFill; the type and colours are left null.
bool SetFillAngle(EditContext& c, const CodeRow&) {
  const auto v = c.value.Float();
  if (!v) return false;
  c.object.SetMaterialFill(c.key, nullptr, nullptr, nullptr, &*v);
  return true;
}

// `arg` 0 and 1 choose the two entries of overlayPadding.
bool SetOverlayPadding(EditContext& c, const CodeRow& row) {
  const auto v = c.value.Float();
  if (!v) return false;
  c.object.values.overlayPadding[row.arg] = *v;
  c.object.SetModified();
  return true;
}

// Indexed by text part, then by `arg`. Parts 3 and above are accepted without a change.
bool SetTextPadding(EditContext& c, const CodeRow& row) {
  const auto v = c.value.Float();
  if (!v) return false;
  if (c.part < 3) {
    c.object.values.textPadding[c.part][row.arg] = *v;
    c.object.SetModified();
  }
  return true;
}

// arg: 0 intro delay, 1 intro duration, 2 outro delay, 3 outro duration.
bool SetOverlayTiming(EditContext& c, const CodeRow& row) {
  const auto v = c.value.Float();
  if (!v) return false;
  const float* delay = row.arg % 2 == 0 ? &*v : nullptr;
  const float* duration = row.arg % 2 == 1 ? &*v : nullptr;
  if (row.arg < 2) c.object.SetOverlayIntro(nullptr, delay, duration);
  else c.object.SetOverlayOutro(nullptr, delay, duration);
  return true;
}

// The value is clamped to 0..1, so 1.5 is stored as 1.0 and -0.2 as 0.
bool SetReflectivity(EditContext& c, const CodeRow&) {
  const auto v = c.value.Float();
  if (!v) return false;
  c.object.SetMaterialReflectivity(c.key, std::clamp(*v, 0.0f, 1.0f));
  return true;
}

// `arg` 0 gives the first offset and 1 the second.
bool SetPictureOffset(EditContext& c, const CodeRow& row) {
  const auto v = c.value.Float();
  if (!v) return false;
  c.object.SetMaterialPictureOffset(c.key, row.arg == 0 ? &*v : nullptr, row.arg == 1 ? &*v : nullptr);
  return true;
}

// The name must match kScaleBy exactly. Its value is narrowed to a byte and passed in the fourth
// slot only.
bool SetScaleBy(EditContext& c, const CodeRow&) {
  const auto v = NamedValue(c, value_names::kScaleBy);
  if (!v) return false;
  const uint8_t by = static_cast<uint8_t>(*v);
  c.object.SetScaleOptional(nullptr, nullptr, nullptr, &by);
  return true;
}

// Flags parsed from the text are passed to ModifyFlags in the same position SetVisible uses for
// hiding; its row also refreshes the tree.
bool AddObjectFlags(EditContext& c, const CodeRow&) {
  const std::u16string* text = c.value.Text();
  if (!text) return false;
  c.object.ModifyFlags(0, TextToObjectFlags(*text));
  return true;
}

// Unlike AddObjectFlags, the parsed flags replace the whole set.
bool ReplaceObjectFlags(EditContext& c, const CodeRow&) {
  const std::u16string* text = c.value.Text();
  if (!text) return false;
  c.object.SetFlags(TextToObjectFlags(*text));
  return true;
}

// arg 0 intro, 1 outro: the first flag word of the motion.
bool SetMotionEffect(EditContext& c, const CodeRow& row) {
  const std::u16string* text = c.value.Text();
  if (!text) return false;
  std::array<MotionEffectFlags, 3> effects;
  ValueRange delay, duration, speed;
  if (row.arg == 0) {
    c.object.GetIntroMotion(effects, delay, duration, speed);
    effects[0] = EffectWord(TextToMotionEffect(*text));
    c.object.SetIntroMotion(effects, delay, duration, speed);
  } else {
    c.object.GetOutroMotion(effects, delay, duration, speed);
    effects[0] = EffectWord(TextToMotionEffect(*text));
    c.object.SetOutroMotion(effects, delay, duration, speed);
  }
  return true;
}

// One text is parsed by three converters, one for each main-motion word; the last two slots stay
// null.
bool SetMainEffect(EditContext& c, const CodeRow&) {
  const std::u16string* text = c.value.Text();
  if (!text) return false;
  const MotionEffectFlags oscillate = EffectWord(TextToOscillate(*text));
  const MotionEffectFlags orbit = EffectWord(TextToOrbit(*text));
  const MotionEffectFlags breathe = EffectWord(TextToBreathe(*text));
  c.object.SetMainMotion(&oscillate, &orbit, &breathe, nullptr, nullptr);
  return true;
}

// Only the first slot (fill type) of SetMaterialFill is given.
bool SetFillType(EditContext& c, const CodeRow&) {
  const std::u16string* text = c.value.Text();
  if (!text) return false;
  const uint8_t type = TextToFillType(*text);
  c.object.SetMaterialFill(c.key, &type, nullptr, nullptr, nullptr);
  return true;
}

// The text is matched in order: none, embedded, the album prefix, a "://" anywhere, then anything
// else. Each case passes its own mode number, and the text is passed only for the last two. Album
// text is accepted but changes nothing, even if it contains "://", because the prefix is tested
// first.
bool SetPicture(EditContext& c, const CodeRow&) {
  const std::u16string* text = c.value.Text();
  if (!text) return false;
  if (*text == g_strNone) {
    c.object.SetMaterialPicture(c.key, nullptr, 0);
  } else if (*text == g_strEmbedded) {
    c.object.SetMaterialPicture(c.key, nullptr, 1);  // the embedded picture stays
  } else if (text->starts_with(g_strAlbumPrefix)) {
    // Albums are chosen in their dialog.
  } else if (text->find(u"://") != std::u16string::npos) {
    c.object.SetMaterialPicture(c.key, text, 4);
  } else {
    c.object.SetMaterialPicture(c.key, text, 2);
  }
  return true;
}

// The name must match kPictureScaleBy exactly and goes in the first scaling slot only.
bool SetPictureScaleBy(EditContext& c, const CodeRow&) {
  const auto v = NamedValue(c, value_names::kPictureScaleBy);
  if (!v) return false;
  const uint8_t by = static_cast<uint8_t>(*v);
  c.object.SetMaterialPictureScaling(c.key, &by, nullptr, nullptr, nullptr);
  return true;
}

// `arg` 0 sets the first tiling slot and 1 the second, both from the same parsed value.
bool SetTiling(EditContext& c, const CodeRow& row) {
  const std::u16string* text = c.value.Text();
  if (!text) return false;
  const uint8_t tiling = TextToTextureAddress(*text);
  c.object.SetMaterialPictureTiling(c.key, row.arg == 0 ? &tiling : nullptr, row.arg == 1 ? &tiling : nullptr);
  return true;
}

// arg 0 intro, 1 main, 2 outro.
bool SetMaterialEffect(EditContext& c, const CodeRow& row) {
  const std::u16string* text = c.value.Text();
  if (!text) return false;
  const ValuePair v = row.arg == 1 ? TextToColorEffect(*text) : TextToLighting(*text);
  const EffectFlagWords words{v.word1, v.word2};
  if (row.arg == 0) c.object.SetMaterialIntroEffect(c.key, &words, nullptr);
  else if (row.arg == 1) c.object.SetMaterialMainEffect(c.key, &words, nullptr);
  else c.object.SetMaterialOutroEffect(c.key, &words, nullptr, nullptr);
  return true;
}

// Any text is accepted, but only the none text changes anything: it detaches the overlay album.
bool SetOverlayText(EditContext& c, const CodeRow&) {
  const std::u16string* text = c.value.Text();
  if (!text) return false;
  // Sources other than none are chosen in the overlay text dialog.
  if (*text == g_strNone) c.object.DetachOverlayAlbum();
  return true;
}

// `arg` picks both the name table and the call; the mode goes in the first slot, with delay and
// duration left null.
bool SetScrollMode(EditContext& c, const CodeRow& row) {
  const auto mode = NamedValue(c, row.arg == 0 ? value_names::kIntroScroll : value_names::kOutroScroll);
  if (!mode) return false;
  if (row.arg == 0) c.object.SetOverlayIntro(&*mode, nullptr, nullptr);
  else c.object.SetOverlayOutro(&*mode, nullptr, nullptr);
  return true;
}

// Text is looked up by name and any other value is read as unsigned; anything above 2 is refused.
// Only the pointer for the addressed part is set, so code 0x20100011 (part 2) passes just the
// third slot. Parts 3 and above are accepted unchanged.
bool SetAlignment(EditContext& c, const CodeRow&) {
  std::optional<uint32_t> alignment = c.value.IsText() ? NamedValue(c, value_names::kAlignment) : c.value.Unsigned();
  if (!alignment || *alignment > 2) return false;
  if (c.part < 3) {
    const uint32_t* parts[3] = {nullptr, nullptr, nullptr};
    parts[c.part] = &*alignment;
    c.object.SetOverlayLayout(parts[0], parts[1], parts[2]);
  }
  return true;
}

// Works on a copy, turning each short field-marker prefix into the full one before the mesh stores
// the text.
bool SetText3D(EditContext& c, const CodeRow&) {
  const std::u16string* text = c.value.Text();
  if (!text) return false;
  std::u16string stored = *text;
  ReplaceFieldMarkerPrefix(stored, kShortFieldMarkerPrefix, kFieldMarkerPrefix);
  c.object.mesh.SetText(&stored);
  c.object.SetModified();
  return true;
}

// arg 0 colour 1, 1 colour 2: red, green and blue from the value, alpha kept.
bool SetMaterialColour(EditContext& c, const CodeRow& row) {
  const auto colorref = c.value.Unsigned();
  if (!colorref) return false;
  uint32_t colour = 0xFFFFFFFFu, colour2 = 0xFF00FFFFu;
  c.object.GetMaterialFill(c.key, &colour, &colour2, nullptr, nullptr);
  const uint32_t v = WithRgb(row.arg == 0 ? colour : colour2, *colorref);
  c.object.SetMaterialFill(c.key, nullptr, row.arg == 0 ? &v : nullptr, row.arg == 1 ? &v : nullptr, nullptr);
  return true;
}

// The stored colour always gets a full alpha byte (0xFF), whatever was there before.
bool SetSpecularColour(EditContext& c, const CodeRow&) {
  const auto colorref = c.value.Unsigned();
  if (!colorref) return false;
  c.object.SetMaterialSpecularColor(c.key, 0xFF000000u | ColorrefToRgb(*colorref));
  return true;
}

// Like the specular colour, the alpha byte is forced to 0xFF.
bool SetBorderColour(EditContext& c, const CodeRow&) {
  const auto colorref = c.value.Unsigned();
  if (!colorref) return false;
  c.object.SetMaterialBorderColor(c.key, 0xFF000000u | ColorrefToRgb(*colorref));
  return true;
}

// Keeps the part's alpha and replaces only its colour; parts 3 and above are accepted unchanged.
bool SetTextColour(EditContext& c, const CodeRow&) {
  const auto colorref = c.value.Unsigned();
  if (!colorref) return false;
  if (c.part < 3) {
    uint32_t& colour = c.object.values.textColour[c.part];
    colour = WithRgb(colour, *colorref);
    c.object.SetModified();
  }
  return true;
}

// Stores the whole range into the field the row's range accessor returns; only the
// 0x1000001-0x100001b rows supply one.
bool SetObjectRange(EditContext& c, const CodeRow& row) {
  const auto r = RangeOf(c);
  if (!r) return false;
  row.range(c.object.values) = *r;
  c.object.SetModified();
  return true;
}

// arg 0 intro duration, 1 outro duration, 2 main speed, 3 outro delay.
bool SetMaterialRange(EditContext& c, const CodeRow& row) {
  const auto r = RangeOf(c);
  if (!r) return false;
  switch (row.arg) {
    case 0: c.object.SetMaterialIntroEffect(c.key, nullptr, &*r); break;
    case 1: c.object.SetMaterialOutroEffect(c.key, nullptr, nullptr, &*r); break;
    case 2: c.object.SetMaterialMainEffect(c.key, nullptr, &*r); break;
    default: c.object.SetMaterialOutroEffect(c.key, nullptr, &*r, nullptr); break;
  }
  return true;
}

// Only the minimum end of the range is passed to the mesh; the maximum is dropped.
bool SetMeshVariable(EditContext& c, const CodeRow&) {
  const auto r = RangeOf(c);
  if (!r) return false;
  c.object.mesh.SetVariable(r->minimum);
  c.object.SetModified();
  return true;
}

// Both ends must be unsigned. The smaller becomes the base and a tenth of the spread becomes the
// step, each capped at 0xFFFF. Value 120 and maximum 20 give base 20 and step 10. Values 5 and
// 100000 give base 5, top 65535 and step 6553.
bool SetQuantity(EditContext& c, const CodeRow&) {
  const auto a = c.value.Unsigned();
  const auto b = c.maximum.Unsigned();
  if (!a || !b) return false;
  const uint32_t lo = std::min({*a, *b, 0xFFFFu});
  const uint32_t hi = std::min({std::max(*a, *b), 0xFFFFu});
  c.object.values.baseQuantity = static_cast<uint16_t>(lo);
  c.object.values.quantityStep = static_cast<uint16_t>((hi - lo) / 10);
  c.object.SetModified();
  return true;
}

// ---- the table ----------------------------------------------------------------------

#define RANGE(expr) +[](ObjectValues& v) -> ValueRange& { return expr; }
// The unary plus turns each captureless lambda into a plain function pointer, so it fits the
// ByteField or RangeField slot of a row.
#define BYTE(expr) +[](ObjectValues& v) -> uint8_t& { return expr; }

// FindRow scans this table in order and stops at the first match, so each item must appear once.
// The family bits of an item decide which PropertyValue accessor its handler reads.
const CodeRow kCodes[] = {
    {0x10001, SetName, false, false},
    {0x10002, Refuse, false, false},
    {0x10003, Accept, false, false},
    {0x10004, Accept, false, false},
    {0x20001, SetChild, true, true},
    {0x20002, SetVisible, true, false},
    {0x20003, SetLit, true, false},
    {0x20004, SetPictureCentre, true, false},
    {0x20005, SetObjectByte, true, false, nullptr, BYTE(v.introWithOrientation)},
    {0x20006, SetObjectByte, true, false, nullptr, BYTE(v.mainWithOrientation)},
    {0x20007, SetObjectByte, true, false, nullptr, BYTE(v.outroWithOrientation)},
    {0x20008, SetObjectByte, true, false, nullptr, BYTE(v.introWithMainEffect)},
    {0x20009, SetObjectByte, true, false, nullptr, BYTE(v.outroWithMainEffect)},
    {0x40001, SetCycleCount, false, false},
    {0x40002, SetMaterialAlpha, true, false, nullptr, nullptr, 0},
    {0x40003, SetMaterialAlpha, true, false, nullptr, nullptr, 1},
    {0x40004, SetSpecularPower, false, false},
    {0x40005, SetTextAlpha, false, false},
    {0x40006, Refuse, false, false},
    {0x40007, SetSubsetsDraw, false, false},
    {0x80001, SetPictureScale, true, false, nullptr, nullptr, 0},
    {0x80002, SetPictureScale, true, false, nullptr, nullptr, 1},
    {0x80003, SetFillAngle, true, false},
    {0x80004, SetOverlayPadding, false, false, nullptr, nullptr, 0},
    {0x80005, SetOverlayPadding, false, false, nullptr, nullptr, 1},
    {0x80006, SetTextPadding, false, false, nullptr, nullptr, 0},
    {0x80007, SetTextPadding, false, false, nullptr, nullptr, 1},
    {0x80008, SetOverlayTiming, false, false, nullptr, nullptr, 0},
    {0x80009, SetOverlayTiming, false, false, nullptr, nullptr, 1},
    {0x8000a, SetOverlayTiming, false, false, nullptr, nullptr, 2},
    {0x8000b, SetOverlayTiming, false, false, nullptr, nullptr, 3},
    {0x8000c, SetReflectivity, false, false},
    {0x8000d, SetPictureOffset, true, false, nullptr, nullptr, 0},
    {0x8000e, SetPictureOffset, true, false, nullptr, nullptr, 1},
    {0x100001, SetScaleBy, true, false},
    {0x100002, AddObjectFlags, true, true},
    {0x100003, SetMotionEffect, false, false, nullptr, nullptr, 0},
    {0x100004, SetMainEffect, false, false},
    {0x100005, SetMotionEffect, false, false, nullptr, nullptr, 1},
    {0x100006, SetFillType, true, false},
    {0x100007, SetPicture, true, false},
    {0x100008, SetPictureScaleBy, true, false},
    {0x100009, SetTiling, true, false, nullptr, nullptr, 0},
    {0x10000a, SetTiling, true, false, nullptr, nullptr, 1},
    {0x10000b, SetMaterialEffect, false, false, nullptr, nullptr, 0},
    {0x10000c, SetMaterialEffect, false, false, nullptr, nullptr, 1},
    {0x10000d, SetMaterialEffect, false, false, nullptr, nullptr, 2},
    {0x10000e, SetOverlayText, false, false},
    {0x10000f, SetScrollMode, false, false, nullptr, nullptr, 0},
    {0x100010, SetScrollMode, false, false, nullptr, nullptr, 1},
    {0x100011, SetAlignment, false, false},
    {0x100012, Accept, true, false},
    {0x100013, ReplaceObjectFlags, true, false},
    {0x100014, SetText3D, true, false},
    {0x200001, SetMaterialColour, true, false, nullptr, nullptr, 0},
    {0x200002, SetMaterialColour, true, false, nullptr, nullptr, 1},
    {0x200003, SetSpecularColour, true, false},
    {0x200004, SetBorderColour, true, false},
    {0x200005, SetTextColour, true, false},
    {0x400001, Accept, true, false},  // fonts are applied by the font operation
    {0x400002, Accept, true, false},
    {0x1000001, SetObjectRange, true, false, RANGE(v.orientation[0])},
    {0x1000002, SetObjectRange, true, false, RANGE(v.orientation[1])},
    {0x1000003, SetObjectRange, true, false, RANGE(v.orientation[2])},
    {0x1000004, SetObjectRange, true, false, RANGE(v.originOffset[0])},
    {0x1000005, SetObjectRange, true, false, RANGE(v.originOffset[1])},
    {0x1000006, SetObjectRange, true, false, RANGE(v.originOffset[2])},
    {0x1000007, SetObjectRange, true, false, RANGE(v.position[0])},
    {0x1000008, SetObjectRange, true, false, RANGE(v.position[1])},
    {0x1000009, SetObjectRange, true, false, RANGE(v.position[2])},
    {0x100000a, SetObjectRange, true, false, RANGE(v.scale[0])},
    {0x100000b, SetObjectRange, true, false, RANGE(v.scale[1])},
    {0x100000c, SetObjectRange, true, false, RANGE(v.scale[2])},
    {0x100000d, SetObjectRange, false, false, RANGE(v.introDelay)},
    {0x100000e, SetObjectRange, false, false, RANGE(v.introDuration)},
    {0x100000f, SetObjectRange, false, false, RANGE(v.introSpeed)},
    {0x1000010, SetObjectRange, false, false, RANGE(v.mainSpeed)},
    {0x1000011, SetObjectRange, true, false, RANGE(v.mainRange)},
    {0x1000012, SetObjectRange, false, false, RANGE(v.outroDelay)},
    {0x1000013, SetObjectRange, false, false, RANGE(v.outroDuration)},
    {0x1000014, SetObjectRange, false, false, RANGE(v.outroSpeed)},
    {0x1000015, SetObjectRange, false, false, RANGE(v.motionOrientation[0])},
    {0x1000016, SetObjectRange, false, false, RANGE(v.motionOrientation[1])},
    {0x1000017, SetObjectRange, false, false, RANGE(v.motionOrientation[2])},
    {0x1000018, SetObjectRange, false, false, RANGE(v.cycleDelay)},
    {0x1000019, SetObjectRange, false, false, RANGE(v.rotation[0])},
    {0x100001a, SetObjectRange, false, false, RANGE(v.rotation[1])},
    {0x100001b, SetObjectRange, false, false, RANGE(v.rotation[2])},
    {0x100001c, SetMaterialRange, false, false, nullptr, nullptr, 0},
    {0x100001d, SetMaterialRange, false, false, nullptr, nullptr, 1},
    {0x100001e, SetMaterialRange, false, false, nullptr, nullptr, 2},
    {0x100001f, SetMaterialRange, false, false, nullptr, nullptr, 3},
    {0x1000020, SetMeshVariable, true, false},
    {0x2000001, SetQuantity, false, false},
};

#undef RANGE
#undef BYTE

// The families that have rows. An unknown item in one of these families is refused; an item in any
// other family is accepted as a no-op.
constexpr uint32_t kListedFamilies[] = {pc::kText,  pc::kYesNo,  pc::kUnsigned,   pc::kFloat,         pc::kNamed,
                                        pc::kColour, pc::kFont, pc::kFloatRange, pc::kUnsignedRange};

// Strips the text part first, so 0x10040005 and 0x40005 find the same row. The search is a linear
// scan of kCodes.
const CodeRow* FindRow(PropertyCode code) {
  const uint32_t item = pc::Item(code);
  for (const CodeRow& row : kCodes)
    if (row.item == item) return &row;
  return nullptr;
}

// Compares only bits 16-27 with the listed families.
bool FamilyListed(PropertyCode code) {
  const uint32_t family = pc::Family(code);
  return std::find(std::begin(kListedFamilies), std::end(kListedFamilies), family) != std::end(kListedFamilies);
}

}  // namespace

// Applies one code to one subset key of the selected object and reports which refreshes it needs.
// A std::bad_alloc from a handler becomes a refusal; any other exception reaches the caller.
bool StudioDocument::ApplyPropertyValue(PropertyCode code, const PropertyValue& value, const PropertyValue& maximum,
                                        uint16_t key, bool& redraw, bool& refreshTree) {
  // Both outputs are set before the early returns, so callers always read defined values: redraw
  // true and no tree refresh.
  redraw = true;
  refreshTree = false;
  if (!selectedObject_ || !currentScene_) return false;
  const CodeRow* row = FindRow(code);
  // For example, 0x40008 (listed kUnsigned family, no row) returns false, while 0x800001 (family
  // 0x800000, not listed) returns true with nothing changed.
  if (!row) return !FamilyListed(code);  // an unlisted family changes nothing
  redraw = row->redraw;
  refreshTree = row->tree;
  EditContext context{*currentScene_, *selectedObject_, key, pc::TextPart(code), value, maximum};
  try {
    return row->apply(context, *row);
  } catch (const std::bad_alloc&) {
    return false;
  }
}

// An empty subset list is refused. A null list applies the edit once with `key`. The undo snapshot
// and the stored form are taken before any edit.
bool StudioDocument::ApplyPropertyChange(const std::vector<uint16_t>* subsets, PropertyCode code,
                                         const PropertyValue& value, const PropertyValue& maximum, SourcePane source,
                                         bool refresh, uint16_t key) {
  if (!selectedObject_ || !currentScene_) return false;
  if (subsets && subsets->empty()) return false;

  // The snapshot is kept only when the edit changed the object, so an edit
  // that changes nothing leaves the redo history and the modified flag alone.
  std::unique_ptr<UndoSnapshot> before = undo_.TakeCopy(record_);
  const auto formBefore = StoredObjectForm(*selectedObject_);

  bool result = false, redraw = false, tree = false;
  // The result is true if any key was accepted. The redraw and tree needs are OR'd only from the
  // keys that were accepted.
  auto applyOnce = [&](uint16_t k) {
    bool r = false, t = false;
    if (ApplyPropertyValue(code, value, maximum, k, r, t)) {
      result = true;
      redraw = redraw || r;
      tree = tree || t;
    }
  };
  if (subsets) {
    for (uint16_t k : *subsets) applyOnce(k);
  } else {
    applyOnce(key);
  }
  // When no key was accepted, the snapshot is released unpushed.
  if (!result) return false;
  const auto formAfter = StoredObjectForm(*selectedObject_);
  // The edit counts as a change unless both forms exist and compare equal; a missing form on
  // either side leads to a push.
  if (formBefore && formAfter && *formBefore == *formAfter) return true;

  // `refresh` false suppresses only the redraw and tree refresh; the control refresh and the
  // modified flag still happen.
  undo_.Push(std::move(before));
  OnObjectChanged(refresh && redraw, refresh && tree, source);
  return true;
}

// Refreshes the object controls first, then sets the modified flag, then refreshes the tree and
// views as asked. With no selected object it does nothing.
void StudioDocument::OnObjectChanged(bool redraw, bool refreshTree, SourcePane source) {
  if (!selectedObject_) return;
  host_.RefreshObjectControls(selectedObject_, &record_, currentScene_, source);
  modified_ = true;
  if (refreshTree) host_.RefreshDocumentTree();
  if (redraw) host_.UpdateAllViews(ViewHint::ObjectEdited);
}

// An existing material returns true with `created` false and no snapshot. Otherwise a snapshot is
// pushed before EnsureMaterial and dropped if that call fails, so a failure leaves no undo step.
bool StudioDocument::EnsureMaterialSubset(bool& created, uint16_t key) {
  created = false;
  // A current scene without a selected object has no material to ensure.
  if (!selectedObject_ || !currentScene_) return false;
  if (selectedObject_->FindMaterial(key)) return true;
  host_.ShowHint(kHintMaterialSubset);
  PushUndoSnapshot();
  if (FAILED(selectedObject_->EnsureMaterial(key))) {
    DropUndoSnapshot();
    return false;
  }
  modified_ = true;
  created = true;
  return true;
}

// The own-material key and keys with no material are refused before any snapshot. RemoveMaterial
// must return exactly S_OK; any other result, success codes included, drops the snapshot and
// returns false.
bool StudioDocument::DeleteMaterialSubset(uint16_t key) {
  if (!selectedObject_ || !currentScene_ || key == kOwnMaterialKey || !selectedObject_->FindMaterial(key))
    return false;
  PushUndoSnapshot();
  if (selectedObject_->RemoveMaterial(key) != S_OK) {
    DropUndoSnapshot();
    return false;
  }
  modified_ = true;
  return true;
}

}  // namespace studio::document
