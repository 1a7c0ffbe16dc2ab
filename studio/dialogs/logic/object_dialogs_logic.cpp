#include "studio/dialogs/logic/object_dialogs_logic.h"

#include <algorithm>
#include <utility>

#include "scene_model/data_file.h"
#include "scene_model/scene_record.h"
#include "scene_model/text_fields.h"
#include "studio/dialogs/logic/text_lines.h"

using namespace scene_model;
using namespace studio::document;

namespace studio::dialogs {

namespace {
DocumentInfo EachString(const DocumentInfo& in, std::u16string (*convert)(std::u16string_view)) {
  return DocumentInfo{convert(in.title), convert(in.subject), convert(in.author), convert(in.comments),
                      convert(in.copyright)};
}
}  // namespace

DocumentInfo DocumentInfoForControls(const DocumentInfo& stored) { return EachString(stored, &ToControlText); }
DocumentInfo DocumentInfoForStoring(const DocumentInfo& edited) { return EachString(edited, &FromControlText); }

// Object selection ------------------------------------------------------------

ObjectSelectModel::ObjectSelectModel(const CdxDataScene& scene, const CdxDataObject* preset, bool withoutId,
                                     bool withId)
    : preset_(preset) {
  for (const auto& object : scene.ObjectList()) {
    const bool hasId = object->values.childId != 0;
    if ((!hasId && withoutId) || (hasId && withId)) entries_.push_back(Entry{object->name, object.get()});
  }
  // The list sorts by text regardless of case; equal names keep the scene's order.
  const auto fold = [](char16_t c) { return c >= u'A' && c <= u'Z' ? static_cast<char16_t>(c - u'A' + u'a') : c; };
  std::stable_sort(entries_.begin(), entries_.end(), [&](const Entry& a, const Entry& b) {
    return std::lexicographical_compare(a.text.begin(), a.text.end(), b.text.begin(), b.text.end(),
                                        [&](char16_t x, char16_t y) { return fold(x) < fold(y); });
  });
  entries_.insert(entries_.begin(), Entry{std::u16string(kNoObjectEntry), nullptr});
  if (!preset) {
    selected = 0;
    return;
  }
  for (size_t i = entries_.size(); i-- > 1;) {
    if (entries_[i].object == preset) {
      selected = i;
      break;
    }
  }
}

const CdxDataObject* ObjectSelectModel::Ok() const {
  if (!selected || *selected >= entries_.size()) return preset_;
  return entries_[*selected].object;
}

// Conditions ------------------------------------------------------------------

std::u16string ConditionErrorText(uint32_t parseStatus, DialogMessage heading) {
  if (parseStatus == kCountdownValid) return {};
  DialogMessage problem = DialogMessage::ConditionFormat;
  if (parseStatus >= kCountdownBadYear && parseStatus <= kCountdownBadSecond) {
    problem = static_cast<DialogMessage>(static_cast<uint32_t>(DialogMessage::ConditionYear) +
                                         (parseStatus - kCountdownBadYear));
  }
  return DialogMessageText(heading) + u"\n" + DialogMessageText(problem);
}

uint32_t ConditionParseStatus(const std::u16string& condition) {
  return TextSegment(condition, kSegmentCountdown).parseStatus;
}

ObjectConditionsModel::ObjectConditionsModel(std::u16string appearanceText, std::u16string disappearanceText)
    : appearance(std::move(appearanceText)), disappearance(std::move(disappearanceText)) {
  appearanceCheck = !appearance.empty();
  disappearanceCheck = !disappearance.empty();
}

ObjectConditionsModel::Field ObjectConditionsModel::Ok(UiPrompts& prompts) {
  const struct {
    bool checked;
    const std::u16string& text;
    DialogMessage heading;
    Field field;
  } fields[] = {{appearanceCheck, appearance, DialogMessage::AppearanceConditionError, Field::Appearance},
                {disappearanceCheck, disappearance, DialogMessage::DisappearanceConditionError, Field::Disappearance}};
  for (const auto& f : fields) {
    if (!f.checked || f.text.empty()) continue;
    const uint32_t status = ConditionParseStatus(f.text);
    if (status != kCountdownValid) {
      prompts.Ask(ConditionErrorText(status, f.heading), PromptButtons::Ok, PromptIcon::Warning);
      return f.field;
    }
  }
  if (!appearanceCheck) appearance.clear();
  if (!disappearanceCheck) disappearance.clear();
  return Field::None;
}

}  // namespace studio::dialogs
