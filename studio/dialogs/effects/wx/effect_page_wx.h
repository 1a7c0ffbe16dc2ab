// The effect and style page on wx: the grouped check list of effects beside a
// property grid of the stage's timings, in a one-page wizard sheet. The page
// shows an EffectPage and forwards the user's ticks and grid edits to it.
#pragma once

#include <memory>
#include <vector>

#include "foundation/ui/wizard_base.h"
#include "studio/dialogs/effects/effect_page.h"
#include "studio/document/document_editors.h"

class wxPGProperty;
class wxPropertyGrid;
class wxPropertyGridEvent;

namespace studio::dialogs {

class GroupedCheckList;

class CppWizPropertyEffect : public nsTolvar::CppWizardBase {
 public:
  // `prompts` asks the culling question; without it Finish with both culls is refused.
  CppWizPropertyEffect(const EffectPageValues& values, studio::document::UiPrompts* prompts);

  bool CreatePage(wxWindow* book) override;
  bool OnInitDialog() override;
  bool OnWizardFinish() override;

  EffectPage& Page() { return *page_; }
  GroupedCheckList* List() const { return list_; }
  wxPropertyGrid* Grid() const { return grid_; }
  // The grid item showing a field, or null when the kind has none.
  wxPGProperty* ItemOf(EffectField field) const;

  // The page's values into the grid, and the grid's into the page.
  void ShowGridValues();
  void ReadGridValues();

 private:
  void OnToggle(size_t item, bool checked);

  std::unique_ptr<EffectPage> page_;
  studio::document::UiPrompts* prompts_;
  GroupedCheckList* list_ = nullptr;
  wxPropertyGrid* grid_ = nullptr;
  // By grid item of the page: the window's property (null for headings).
  std::vector<wxPGProperty*> items_;
};

// The document's effect editor: a one-page sheet for `code` over `values`;
// true after Finish, with the page's values written into `values`.
bool RunEffectPage(wxWindow* parent, studio::document::PropertyCode code, studio::document::EffectPageValues& values, studio::document::UiPrompts* prompts);

}  // namespace studio::dialogs
