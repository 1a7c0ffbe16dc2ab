// The small modal dialogs of the document's commands: document information,
// object selection, conditions, scene setup and scene reflections. Each fills
// its controls from a value record (Fill) and reads them back (Read); Run
// shows it modally and hands back the values after OK.
#pragma once

#include <wx/dialog.h>

#include <cstdint>
#include <string>
#include <vector>

#include "studio/document/document_editors.h"

class wxCheckBox;
class wxChoice;
class wxRadioButton;
class wxSpinCtrl;
class wxStaticText;
class wxTextCtrl;

namespace studio_ui {

class CdlgFileProperties : public wxDialog {
 public:
  explicit CdlgFileProperties(wxWindow* parent);
  void Fill(const DocumentInfo& info);
  DocumentInfo Read() const;
  bool Run(DocumentInfo& info);

 private:
  wxTextCtrl* title_;
  wxTextCtrl* subject_;
  wxTextCtrl* author_;
  wxTextCtrl* comments_;
  wxTextCtrl* copyright_;
};

// Lists the scene's objects that have an object id, sorted by name, after "<NONE>".
class CdlgObjectSelect : public wxDialog {
 public:
  CdlgObjectSelect(wxWindow* parent, const CdxDataScene& scene);
  // Preselects the object with this id (0: "<NONE>"); an id not listed selects nothing.
  void Select(uint32_t id);
  // The chosen object's id; 0 for "<NONE>" or no selection.
  uint32_t Chosen() const;
  bool Run(uint32_t& chosen);
  wxChoice* List() const { return list_; }

 private:
  wxChoice* list_;
  std::vector<uint32_t> ids_;  // by list position
};

class CdlgNameEdit : public wxDialog {
 public:
  explicit CdlgNameEdit(wxWindow* parent);
  void Fill(const std::u16string& name);
  std::u16string Read() const;
  bool Run(std::u16string& name);

 private:
  wxTextCtrl* name_;
};

// The message for a condition's parse status; empty for status 0.
std::u16string ConditionErrorText(uint32_t parseStatus, bool appearance);

class CdlgObjectConditions : public wxDialog {
 public:
  CdlgObjectConditions(wxWindow* parent, UiPrompts* prompts);
  void Fill(const ConditionTexts& texts);
  // Unticked conditions come back empty.
  ConditionTexts Read() const;
  // OK's check: the first condition that does not parse is reported and focused.
  bool Validate() override;
  bool Run(ConditionTexts& texts);

 private:
  void EnableEdits();
  UiPrompts* prompts_;
  wxCheckBox* appearCheck_;
  wxCheckBox* disappearCheck_;
  wxTextCtrl* appear_;
  wxTextCtrl* disappear_;
};

// "%d Hertz" for a redraw time, "Maximum" for none.
wxString RedrawRateText(bool on, int32_t milliseconds);

class CdlgSceneSetup : public wxDialog {
 public:
  explicit CdlgSceneSetup(wxWindow* parent);
  void Fill(const SceneSetupValues& values);
  SceneSetupValues Read() const;
  bool Run(SceneSetupValues& values);
  void UpdateControls();

 private:
  wxCheckBox* sortMain_;
  wxCheckBox* sortBackground_;
  wxCheckBox* sortForeground_;
  wxCheckBox* startCheck_;
  wxSpinCtrl* startTime_;
  wxStaticText* startRate_;
  wxCheckBox* laterCheck_;
  wxTextCtrl* laterAfter_;
  wxSpinCtrl* laterTime_;
  wxStaticText* laterRate_;
};

// "h:mm:ss" for seconds, and back (nothing for a malformed text).
wxString FormatDelay(uint32_t seconds);
std::optional<uint32_t> ParseDelay(const wxString& text);

class CdlgSceneReflections : public wxDialog {
 public:
  CdlgSceneReflections(wxWindow* parent, const CdxDataScene& scene, UiPrompts* prompts);
  void Fill(const ReflectionChoice& choice);
  ReflectionChoice Read() const;
  bool Run(ReflectionChoice& choice);

 private:
  UiPrompts* prompts_;
  wxRadioButton* sources_[5];
  wxTextCtrl* path_;
  wxChoice* size_;
  wxChoice* distance_;
  wxChoice* mapping_;
  std::vector<uint32_t> sizes_, distances_, mappings_;
  ReflectionChoice start_;
};

}  // namespace studio_ui
