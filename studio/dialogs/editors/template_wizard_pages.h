// The Template Customization Wizard: an optional start page, the page with a
// property grid of the template variables, and the finish page. The variables
// page edits the map's items in place; the document applies them after Finish.
#pragma once

#include <map>

#include "foundation/ui/wizard_base.h"
#include "studio/document/template_variables.h"
#include "studio/document/ui_prompts.h"

class wxPropertyGrid;
class wxPropertyGridEvent;
class wxPGProperty;

namespace studio::dialogs {

class CppWizTemplateStart : public nsTolvar::CppWizardBase {
 public:
  CppWizTemplateStart();
  bool CreatePage(wxWindow* book) override;
};

class CppWizTemplateVariables : public nsTolvar::CppWizardBase {
 public:
  CppWizTemplateVariables();
  bool CreatePage(wxWindow* book) override;
  bool OnInitDialog() override;
  bool OnWizardFinish() override;

  // Set before the sheet runs; null: no properties.
  studio::document::TemplateVariableMap* map = nullptr;
  studio::document::UiPrompts* prompts = nullptr;

  wxPropertyGrid* Grid() const { return grid_; }
  // The map item a grid property edits.
  scene_model::TextSegment* ItemOf(wxPGProperty* property) const;
  // A picture item's new text: sets its source kind, or opens the picture
  // page for "Edit...".
  void OnPictureChanged(wxPGProperty* property, const wxString& text);
  // A folder chosen for a folder item: checked for pictures, asked again when
  // it holds none and the user wants another.
  void OnFolderChosen(wxPGProperty* property, const wxString& folder);
  // The picture page for one picture item; true after its Finish.
  bool EditPictureItem(wxPGProperty* property);

 private:
  void OnChanging(wxPropertyGridEvent& event);
  void OnChanged(wxPropertyGridEvent& event);

  wxPropertyGrid* grid_ = nullptr;
  std::map<wxPGProperty*, scene_model::TextSegment*> items_;
  std::map<wxPGProperty*, wxString> shown_;  // picture texts before the change
};

class CppWizTemplateFinish : public nsTolvar::CppWizardBase {
 public:
  CppWizTemplateFinish();
  bool CreatePage(wxWindow* book) override;
  // Lets every interior page apply its values first.
  bool OnWizardFinish() override;
};

// The wizard as the document shows it: start page only after a new document.
class TemplateWizardSheet {
 public:
  TemplateWizardSheet(wxWindow* parent, studio::document::TemplateVariableMap& map, bool withStartPage, studio::document::UiPrompts* prompts);
  ~TemplateWizardSheet();
  TemplateWizardSheet(const TemplateWizardSheet&) = delete;
  TemplateWizardSheet& operator=(const TemplateWizardSheet&) = delete;
  nsTolvar::CpsWizardBase& Sheet() { return *sheet_; }
  CppWizTemplateVariables& Variables() { return *variables_; }
  bool Run();  // true after Finish

 private:
  nsTolvar::CpsWizardBase* sheet_;
  CppWizTemplateVariables* variables_;
};

}  // namespace studio::dialogs
