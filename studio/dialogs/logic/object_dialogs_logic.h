// The document information fields' line breaks, the object chooser's list and the
// appearance and disappearance conditions with their error texts.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "studio/document/dialog_messages.h"
#include "studio/document/document_editors.h"

namespace scene_model {
class CdxDataFile;
class CdxDataObject;
class CdxDataScene;
}  // namespace scene_model

namespace studio::dialogs {

// The document information strings between the document's form (CR LF line
// breaks; FillDocumentInfo / WriteBackDocumentInfo) and the fields' (LF).
studio::document::DocumentInfo DocumentInfoForControls(const studio::document::DocumentInfo& stored);
studio::document::DocumentInfo DocumentInfoForStoring(const studio::document::DocumentInfo& edited);

inline constexpr std::u16string_view kNoObjectEntry = u"<NONE>";

class ObjectSelectModel {
 public:
  struct Entry {
    std::u16string text;
    const scene_model::CdxDataObject* object;  // null for "<NONE>"
  };

  // Objects whose id is 0 are listed when `withoutId`, the others when `withId`.
  ObjectSelectModel(const scene_model::CdxDataScene& scene, const scene_model::CdxDataObject* preset, bool withoutId = true,
                    bool withId = true);

  // "<NONE>" first, then the names in sorted order.
  const std::vector<Entry>& Entries() const { return entries_; }
  // None when the preset object is not listed.
  std::optional<size_t> selected;

  // The chosen object; with nothing selected the preset comes back unchanged.
  const scene_model::CdxDataObject* Ok() const;

 private:
  std::vector<Entry> entries_;
  const scene_model::CdxDataObject* preset_;
};

// The warning for a condition's parse status: the heading, a line break and
// the problem; empty for status 0.
std::u16string ConditionErrorText(uint32_t parseStatus, studio::document::DialogMessage heading);
// The parse status of a condition read as a countdown target.
uint32_t ConditionParseStatus(const std::u16string& condition);

class ObjectConditionsModel {
 public:
  ObjectConditionsModel(std::u16string appearance, std::u16string disappearance);

  std::u16string appearance;
  std::u16string disappearance;
  bool appearanceCheck = false;
  bool disappearanceCheck = false;

  enum class Field { None, Appearance, Disappearance };
  // The field that keeps the dialog open (its error shown), or None after
  // which the conditions of unticked checks are empty.
  Field Ok(studio::document::UiPrompts& prompts);
};

}  // namespace studio::dialogs
