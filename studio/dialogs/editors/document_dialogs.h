// The small modal dialogs of the document's commands: document information,
// object selection, conditions, scene setup and scene reflections. Each fills
// its controls from a value record (Fill) and reads them back (Read) through
// its model in studio/dialogs/logic, which makes every decision; Run shows it
// modally and hands back the values after OK.
#pragma once

#include <wx/dialog.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "studio/dialogs/kit/dialog_kit.h"
#include "studio/dialogs/logic/object_dialogs_logic.h"
#include "studio/dialogs/logic/scene_dialogs_logic.h"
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
  // The strings as the document stores them (CR LF line breaks).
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
  CdlgObjectSelect(wxWindow* parent, const scene_model::CdxDataScene& scene);
  // Preselects the object with this id (0 or an id no object has: "<NONE>").
  void Select(uint32_t id);
  // The chosen object's id; 0 for "<NONE>". With nothing selected the
  // preselected object comes back.
  uint32_t Chosen() const;
  bool Run(uint32_t& chosen);
  wxChoice* List() const { return list_; }

 private:
  const scene_model::CdxDataScene& scene_;
  wxChoice* list_;
  std::unique_ptr<dialog_logic::ObjectSelectModel> model_;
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

class CdlgObjectConditions : public wxDialog {
 public:
  // `insertValue` puts the date or time its menu button's user picks into an
  // edit; without it the menu buttons are hidden.
  CdlgObjectConditions(wxWindow* parent, UiPrompts* prompts,
                       std::function<void(wxTextCtrl*, wxWindow*)> insertValue = {});
  void Fill(const ConditionTexts& texts);
  // Unticked conditions come back empty.
  ConditionTexts Read() const;
  // OK's check: the first condition that does not parse is reported and focused.
  bool Validate() override;
  bool Run(ConditionTexts& texts);

 private:
  dialog_logic::ObjectConditionsModel ModelOfControls() const;
  void EnableEdits();
  UiPrompts* prompts_;
  wxCheckBox* appearCheck_;
  wxCheckBox* disappearCheck_;
  wxTextCtrl* appear_;
  wxTextCtrl* disappear_;
};

class CdlgSceneSetup : public wxDialog {
 public:
  explicit CdlgSceneSetup(wxWindow* parent);
  void Fill(const SceneSetupValues& values);
  SceneSetupValues Read();
  bool Run(SceneSetupValues& values);
  // After any change: the model reads the controls and sets labels and enabling.
  void UpdateControls();

 private:
  void ReadControls();
  void ShowLabels();
  dialog_logic::SceneSetupModel model_{SceneSetupValues{}};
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

// The later-redraw field holds a time of day as "h:mm:ss" (the model keeps
// whole days of a longer time); nothing for a malformed text or 24 h or more.
wxString FormatDelay(uint32_t seconds);
std::optional<uint32_t> ParseDelay(const wxString& text);

class CdlgSceneReflections : public wxDialog {
 public:
  // `browsePicture` serves the Gallery button, hidden without it.
  CdlgSceneReflections(wxWindow* parent, const scene_model::CdxDataScene& scene, UiPrompts* prompts,
                       PictureBrowser browsePicture = {});
  void Fill(const ReflectionChoice& choice);
  ReflectionChoice Read();
  bool Run(ReflectionChoice& choice);

 private:
  void ShowSource();
  void PictureChosen(const std::u16string& path);
  const scene_model::CdxDataScene& scene_;
  UiPrompts* prompts_;
  wxRadioButton* sources_[5];
  wxTextCtrl* path_;
  wxChoice* size_;
  wxChoice* distance_;
  wxChoice* mapping_;
  std::optional<dialog_logic::SceneReflectionsModel> model_;
};

}  // namespace studio_ui
