/*
 * Collects the template variables of a document into one ordered map and writes edited values back
 * into the same places. Scenes and their objects come first, then the text albums, then the
 * picture albums. GatherTemplateVariables keeps the first entry found for each key.
 * ApplyTemplateVariableValues checks every value before changing anything, then visits the places
 * in the same order. Text lines are read and rewritten by building the segments of a copy and
 * emitting each line again in its stored marker form. RunTemplateWizardOn chains gathering, the
 * wizard and the write-back.
 */
#include "studio/document/template_variables.h"

#include <functional>
#include <optional>

#include "scene_model/data_file.h"
#include "scene_model/mesh_shapes.h"
#include "scene_model/path_text_helpers.h"
#include "scene_model/text_record.h"
#include "scene_model/value_names_records.h"
#include "studio/document/undo_snapshots.h"

namespace studio::document {

using namespace scene_model;

namespace {

// A kind above this has a nonzero top byte, which is how CollectTemplateVariables recognises a
// variable segment.
constexpr uint32_t kVariableKinds = 0xFFFFFF;

// Only text variables and variable countdowns get a key here, with the same "?" + name form that
// CollectTemplateVariables stores. Any other segment gets none and keeps its own text or value
// when written.
std::optional<std::u16string> SegmentKey(const TextSegment& segment) {
  const uint32_t top = segment.kind & 0xFF000000u;
  if (top == kSegmentTextVariable || top == kSegmentVariableCountdownFlag) return u"?" + segment.name;
  return std::nullopt;
}

// True only for a mesh sourced by number with a nil GUID, numbered at or past kShapeText3D, and
// flagged as holding template variables.
bool IsText3DWithVariables(const CdxDataObject& object) {
  const CdxDataMesh& mesh = object.mesh;
  return mesh.GetSourceKind() == SourceKind::GuidNumber && mesh.SourceGuid().IsNil() &&
         mesh.SourceNumber() >= kShapeText3D && mesh.hasTemplateVariables != 0;
}

// Subset keys whose material pictures can be variables: the base material, then
// the subsets from the last to the first.
std::vector<uint16_t> PictureKeys(const CdxDataObject& object) {
  const CdxDataMesh& mesh = object.mesh;
  size_t count = mesh.subsetInfo.names.size();
  // Stored subset names count only up to kMaxStoredSubsetNames. With none stored, the built-in
  // shape's own subset count is used.
  if (count > kMaxStoredSubsetNames) count = kMaxStoredSubsetNames;
  if (count == 0) {
    count = GetBuiltInShapeSubsetCount(mesh.SourceNumber(), static_cast<uint16_t>(mesh.GetSourceKind()),
                                       mesh.SourceGuid());
  }
  std::vector<uint16_t> keys{kOwnMaterialKey};
  // Counting down with i-- > 0 avoids unsigned wrap at zero. For example, a count of 3 gives the
  // keys kOwnMaterialKey, 2, 1, 0.
  for (size_t i = count; i-- > 0;) keys.push_back(static_cast<uint16_t>(i));
  return keys;
}

// The three lines of a text with their segments, rebuilt from the stored lines.
void CollectText(TemplateVariableMap& map, const CdxDataText& text) {
  // Segments are built on a copy, so gathering leaves the stored text as it was.
  CdxDataText work(text);
  work.BuildAllSegments();
  CollectTemplateVariables(map, work.TitleSegments());
  CollectTemplateVariables(map, work.BodySegments());
  CollectTemplateVariables(map, work.FooterSegments());
}

void ApplyText(CdxDataText& text, const TemplateVariableMap& map) {
  CdxDataText work(text);
  work.BuildAllSegments();
  std::u16string line;
  // A line is replaced only when it held a written variable. `line` can be reused because
  // ApplyTemplateVariables clears it first.
  if (ApplyTemplateVariables(work.TitleSegments(), line, map)) text.SetLines(&line, nullptr, nullptr);
  if (ApplyTemplateVariables(work.BodySegments(), line, map)) text.SetLines(nullptr, &line, nullptr);
  if (ApplyTemplateVariables(work.FooterSegments(), line, map)) text.SetLines(nullptr, nullptr, &line);
}

void AddCondition(TemplateVariableMap& map, const std::u16string& variable, const std::u16string& condition) {
  if (variable.empty()) return;
  // The "?@" prefix keeps condition keys apart from the "?" + name keys of text variables. An
  // empty variable adds nothing.
  const std::u16string key = u"?@" + variable;
  if (map.count(key)) return;
  // The entry's text carries the key and the current condition, ending in "=".
  map.emplace(key, TextSegment(key + u"=" + condition + u"=", kSegmentCountdown));
}

void AddPictureItem(TemplateVariableMap& map, const std::u16string& key, const std::u16string& description,
                    uint32_t kind, uint16_t sourceKind) {
  // The first picture using a variable fixes its description and source kind; later ones with the
  // same variable are skipped.
  if (map.count(key)) return;
  TextSegment item(u":" + key + u"=" + description, kind);
  item.pictureSourceKind = sourceKind;
  map.emplace(key, std::move(item));
}

bool ContainsAny(std::u16string_view value, std::u16string_view characters) {
  return value.find_first_of(characters) != std::u16string_view::npos;
}

}  // namespace

TemplateItemType TemplateItemTypeOf(const TextSegment& item) {
  switch (item.kind & 0xFF000000u) {
    case 0x01000000u: return TemplateItemType::Text;
    case 0x03000000u: return TemplateItemType::Countdown;
    case kSegmentPictureVariable: return TemplateItemType::Picture;
    case kSegmentFolderVariable: return TemplateItemType::Folder;
    default: return TemplateItemType::Other;
  }
}

bool CollectTemplateVariables(TemplateVariableMap& map, const TextSegmentList& list) {
  bool any = false;
  for (const TextSegment& segment : list) {
    // A list counts as holding variables even when every key it has is already in the map.
    if (segment.kind <= kVariableKinds) continue;
    any = true;
    const std::u16string key = u"?" + segment.name;
    if (!map.count(key)) map.emplace(key, segment);
  }
  return any;
}

bool ApplyTemplateVariables(const TextSegmentList& list, std::u16string& out, const TemplateVariableMap& map) {
  out.clear();
  bool changed = false;
  for (const TextSegment& segment : list) {
    const std::optional<std::u16string> key = SegmentKey(segment);
    const uint32_t low = segment.kind & 0xFFFFu;
    // For a segment that is neither clock nor countdown, plain segments are copied as text. A
    // variable missing from the map is dropped from the line. A variable found in the map is
    // written as the prefix then key=value>; for example, name "City" with value "Oslo" gives the
    // prefix followed by "?City=Oslo>".
    if (low != kSegmentClock && low != kSegmentCountdown) {
      if (!key) {
        out += segment.text;
        continue;
      }
      const auto it = map.find(*key);
      if (it == map.end()) continue;
      out += kFieldMarkerPrefix;
      out += *key + u"=" + it->second.value + u">";
      changed = true;
      continue;
    }
    // Clock and countdown segments are always written back as markers. A variable one writes its
    // key, the map's value (empty when absent) and its text, and counts as a change even without a
    // map entry. Any other one keeps its own value.
    out += kFieldMarkerPrefix;
    out += low == kSegmentClock ? u"CLOCK=" : u"COUNTDOWN=";
    if (key) {
      const auto it = map.find(*key);
      out += *key + u"=";
      if (it != map.end()) out += it->second.value;
      out += u"=" + segment.text;
      changed = true;
    } else {
      out += segment.value + u"=" + segment.text;
    }
    out += u">";
  }
  return changed;
}

TemplateVariableMap GatherTemplateVariables(CdxDataFile& document) {
  TemplateVariableMap map;
  // This visiting order is the same one ApplyTemplateVariableValues follows.
  for (const auto& scene : document.SceneList()) {
    for (const auto& objectPtr : scene->ObjectList()) {
      CdxDataObject& object = *objectPtr;
      if (IsText3DWithVariables(object)) {
        // The 3D text string is placed as the body line of a temporary text so that the same
        // segment builder applies; only body segments are read.
        CdxDataText work;
        work.SetLines(nullptr, &object.mesh.text3D, nullptr);
        work.BuildAllSegments();
        CollectTemplateVariables(map, work.BodySegments());
      }
      if (object.HasOwnText()) CollectText(map, *object.OwnText());
      AddCondition(map, object.appearVariable, object.appearCondition);
      AddCondition(map, object.disappearVariable, object.disappearCondition);
      for (uint16_t key : PictureKeys(object)) {
        uint8_t flag = 0;
        std::u16string variable;
        // Pictures whose variable lookup fails, or whose flag is not 1, are not template
        // variables.
        if (object.GetMaterialPictureVariable(key, &flag, &variable) != S_OK || flag != 1) continue;
        uint16_t kind = 0;
        object.GetMaterialPicture(key, &kind, nullptr, nullptr);
        std::u16string description;
        MaterialPictureToText(&object, key, &document, description);
        AddPictureItem(map, variable, description, kSegmentPictureVariable, kind);
      }
    }
  }
  for (const auto& [id, album] : document.TextAlbumMap()) {
    for (const auto& text : album->TextList()) CollectText(map, *text);
  }
  for (const auto& [id, album] : document.TextureAlbumMap()) {
    for (const auto& picture : album->PictureList()) {
      if (!picture->IsTemplateVariable()) continue;
      uint16_t kind = 0;
      uint8_t albumId = CdxDataTexture::kNoAlbum;
      std::u16string description;
      picture->GetSource(&kind, &albumId, &description);
      SourceToText(kind, description, &document, albumId);
      // A file source becomes a picture item, a folder source a folder item, and any other source
      // a text variable.
      const uint32_t itemKind = kind == static_cast<uint16_t>(SourceKind::File)     ? kSegmentPictureVariable
                                : kind == static_cast<uint16_t>(SourceKind::Folder) ? kSegmentFolderVariable
                                                                                    : kSegmentTextVariable;
      AddPictureItem(map, picture->VariableText(), description, itemKind, kind);
    }
  }
  return map;
}

bool IsStorableTemplateValue(const TextSegment& item, std::u16string_view value) {
  const TemplateItemType type = TemplateItemTypeOf(item);
  // Picture, folder and other items are accepted without checking.
  if (type != TemplateItemType::Text && type != TemplateItemType::Countdown) return true;
  // Countdown values are also refused for "=", because find_first_of treats ">=" as a set of
  // characters. For example, "a=b" is refused for a countdown but accepted for a text variable.
  const std::u16string_view forbidden = type == TemplateItemType::Countdown ? u">=" : u">";
  if (ContainsAny(value, forbidden)) return false;
  // Stored lines decode "&#NNN;" references, so a reference is judged by what it becomes.
  std::u16string decoded(value);
  // A character reference that decodes to a refused character is refused as well.
  DecodeCharacterReferences(decoded);
  return !ContainsAny(decoded, forbidden);
}

HRESULT ApplyTemplateVariableValues(CdxDataFile& document, const TemplateVariableMap& map,
                                    UndoSnapshotStack* undo) {
  // Every value is checked before the first write, so a refused value leaves both the document and
  // the undo stack untouched.
  for (const auto& [key, item] : map) {
    if (!IsStorableTemplateValue(item, item.value)) return E_INVALIDARG;
  }
  // One snapshot covers the whole pass, so a single undo reverts every place that was written.
  if (undo) undo->Push(document);
  for (const auto& scene : document.SceneList()) {
    for (const auto& objectPtr : scene->ObjectList()) {
      CdxDataObject& object = *objectPtr;
      if (IsText3DWithVariables(object)) {
        CdxDataText work;
        work.SetLines(nullptr, &object.mesh.text3D, nullptr);
        work.BuildAllSegments();
        std::u16string line;
        if (ApplyTemplateVariables(work.BodySegments(), line, map)) {
          // The mesh is marked modified and its display text refreshed only when a variable was
          // actually written.
          object.mesh.SetModified();
          object.mesh.SetText(&line);
          object.mesh.RefreshDisplayText();
        }
      }
      // The setter is a member-function pointer, called with the value found under the "?@" key.
      const auto condition = [&](const std::u16string& variable, auto setter) {
        if (variable.empty()) return;
        const auto it = map.find(u"?@" + variable);
        if (it != map.end()) (object.*setter)(&it->second.value);
      };
      condition(object.appearVariable, &CdxDataObject::SetAppearanceCondition);
      condition(object.disappearVariable, &CdxDataObject::SetDisappearanceCondition);
      if (object.HasOwnText()) ApplyText(*object.OwnText(), map);
      for (uint16_t key : PictureKeys(object)) {
        uint8_t flag = 0;
        std::u16string variable;
        if (object.GetMaterialPictureVariable(key, &flag, &variable) != S_OK || flag != 1) continue;
        const auto it = map.find(variable);
        if (it == map.end()) continue;
        object.SetMaterialPicture(key, &it->second.value, it->second.pictureSourceKind);
      }
    }
  }
  for (const auto& [id, album] : document.TextAlbumMap()) {
    for (const auto& text : album->TextList()) ApplyText(*text, map);
  }
  for (const auto& [id, album] : document.TextureAlbumMap()) {
    for (const auto& picture : album->PictureList()) {
      if (!picture->IsTemplateVariable()) continue;
      // Picture entries are keyed by the bare variable text, with no prefix.
      const auto it = map.find(picture->VariableText());
      if (it != map.end()) picture->SetSource(it->second.pictureSourceKind, &it->second.value);
    }
  }
  return S_OK;
}

bool RunTemplateWizardOn(CdxDataFile& document, TemplateWizardUi& ui, bool fromNewTemplate, UndoSnapshotStack* undo,
                         bool* applied) {
  if (applied) *applied = false;
  TemplateVariableMap map = GatherTemplateVariables(document);
  // With nothing to customise the wizard is not shown and false is returned.
  if (map.empty()) return false;
  if (ui.RunTemplateWizard(map, fromNewTemplate)) {
    // `applied` stays false when the user finished but a value was refused; the function still
    // returns true.
    const bool written = SUCCEEDED(ApplyTemplateVariableValues(document, map, undo));
    if (applied) *applied = written;
  }
  return true;
}

}  // namespace studio::document
