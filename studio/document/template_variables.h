// Template variables: the named values a template's texts, conditions, material
// pictures and picture albums share. The document gathers them into one map (a
// variable used in several places appears once), the wizard edits the map's
// values, and the values are written back into every place in the same order.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <string_view>

#include "platform/core/hresult.h"
#include "scene_model/text_fields.h"

namespace scene_model {
class CdxDataFile;
}  // namespace scene_model

namespace studio::document {

class UndoSnapshotStack;

// Keys: "?" + name for text variables and variable countdowns of text lines,
// "?@" + name for object conditions, the variable text for pictures. Ordinal order.
using TemplateVariableMap = std::map<std::u16string, scene_model::TextSegment>;

// The item type of a map entry (the top byte of its kind).
enum class TemplateItemType { Text, Countdown, Picture, Folder, Other };
TemplateItemType TemplateItemTypeOf(const scene_model::TextSegment& item);

// Adds a copy of every variable segment (kind above 0xFFFFFF) of `list` whose
// key is new. True when the list held any variable segment.
bool CollectTemplateVariables(TemplateVariableMap& map, const scene_model::TextSegmentList& list);

// Rebuilds one line in its stored marker form with the map's values. True when
// the line held a variable that was written.
bool ApplyTemplateVariables(const scene_model::TextSegmentList& list, std::u16string& out, const TemplateVariableMap& map);

// Every variable of the document, visiting scenes and their objects (3D text,
// own overlay text, appearance and disappearance conditions, material pictures
// from the base material to the last subset backwards), then story albums, then
// picture albums.
TemplateVariableMap GatherTemplateVariables(scene_model::CdxDataFile& document);

// Whether `value` can be stored for `item`: a value that would end the field
// marker it is written into (">"; for variable countdowns also "=", which splits
// the marker's parts) is refused, also when it arrives as a character reference.
bool IsStorableTemplateValue(const scene_model::TextSegment& item, std::u16string_view value);

// Writes the map's values back into every place of the document. One undo
// snapshot goes on `undo` first (when given). E_INVALIDARG, with the document and
// the undo stack untouched, when any value is not storable.
HRESULT ApplyTemplateVariableValues(scene_model::CdxDataFile& document, const TemplateVariableMap& map,
                                    UndoSnapshotStack* undo);

// What the wizard is shown with and how it ended.
class TemplateWizardUi {
 public:
  virtual ~TemplateWizardUi() = default;
  // Edits the map's values in place; true when the user finished the wizard.
  // `withStartPage` adds the start page (right after a new document).
  virtual bool RunTemplateWizard(TemplateVariableMap& map, bool withStartPage) = 0;
};

// Gathers, shows the wizard and applies after Finish. Returns whether the
// document has anything to customise; `applied` (optional) tells whether the
// values were written.
bool RunTemplateWizardOn(scene_model::CdxDataFile& document, TemplateWizardUi& ui, bool fromNewTemplate, UndoSnapshotStack* undo,
                         bool* applied);

}  // namespace studio::document
