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

namespace studio::dialogs {

class CdlgFileProperties : public wxDialog {
 public:
  explicit CdlgFileProperties(wxWindow* parent);
  // The strings as the document stores them (CR LF line breaks).
  void Fill(const studio::document::DocumentInfo& info);
  studio::document::DocumentInfo Read() const;
  bool Run(studio::document::DocumentInfo& info);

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
  std::unique_ptr<studio::dialogs::ObjectSelectModel> model_;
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
  CdlgObjectConditions(wxWindow* parent, studio::document::UiPrompts* prompts,
                       std::function<void(wxTextCtrl*, wxWindow*)> insertValue = {});
  void Fill(const studio::document::ConditionTexts& texts);
  // Unticked conditions come back empty.
  studio::document::ConditionTexts Read() const;
  // OK's check: the first condition that does not parse is reported and focused.
  bool Validate() override;
  bool Run(studio::document::ConditionTexts& texts);

 private:
  studio::dialogs::ObjectConditionsModel ModelOfControls() const;
  void EnableEdits();
  studio::document::UiPrompts* prompts_;
  wxCheckBox* appearCheck_;
  wxCheckBox* disappearCheck_;
  wxTextCtrl* appear_;
  wxTextCtrl* disappear_;
};

class CdlgSceneSetup : public wxDialog {
 public:
  explicit CdlgSceneSetup(wxWindow* parent);
  void Fill(const studio::document::SceneSetupValues& values);
  studio::document::SceneSetupValues Read();
  bool Run(studio::document::SceneSetupValues& values);
  // After any change: the model reads the controls and sets labels and enabling.
  void UpdateControls();

 private:
  void ReadControls();
  void ShowLabels();
  studio::dialogs::SceneSetupModel model_{studio::document::SceneSetupValues{}};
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
  CdlgSceneReflections(wxWindow* parent, const scene_model::CdxDataScene& scene, studio::document::UiPrompts* prompts,
                       PictureBrowser browsePicture = {});
  void Fill(const studio::document::ReflectionChoice& choice);
  studio::document::ReflectionChoice Read();
  bool Run(studio::document::ReflectionChoice& choice);

 private:
  void ShowSource();
  void PictureChosen(const std::u16string& path);
  const scene_model::CdxDataScene& scene_;
  studio::document::UiPrompts* prompts_;
  wxRadioButton* sources_[5];
  wxTextCtrl* path_;
  wxChoice* size_;
  wxChoice* distance_;
  wxChoice* mapping_;
  std::optional<studio::dialogs::SceneReflectionsModel> model_;
};

}  // namespace studio::dialogs
