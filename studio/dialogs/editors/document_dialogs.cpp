/*
 * Gives the document commands their modal dialogs: document information, object selection, name,
 * appearance and disappearance conditions, scene setup and scene reflections. Each dialog loads a
 * named layout and binds its controls by name. Fill puts a value record into the controls through
 * the dialog's model, and Read hands the control values back to that model to turn them into the
 * returned record. Run calls Fill, then ShowModal, then Read, and overwrites the caller's value
 * only after OK, so Cancel leaves it untouched and returns false. The conditions, scene setup and
 * reflections dialogs also pass control events to their model while the dialog is open.
 */
#include "studio/dialogs/editors/document_dialogs.h"

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/radiobut.h>
#include <wx/sizer.h>
#include <wx/spinctrl.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include <algorithm>

#include "platform/core/text.h"
#include "scene_model/scene_record.h"
#include "scene_model/text_fields.h"
#include "scene_model/value_names_records.h"
#include "studio/dialogs/kit/dialog_kit.h"
#include "studio/dialogs/kit/wx_ui_prompts.h"

using namespace scene_model;
using namespace studio::document;

namespace studio::dialogs {

// ---- document information --------------------------------------------------------------

CdlgFileProperties::CdlgFileProperties(wxWindow* parent) {
  // The layout is loaded before any BindControl call, because each control is looked up in it by
  // its name.
  LoadDialogLayout(this, parent, "IDD_FILE_PROPERTIES");
  title_ = BindControl<wxTextCtrl>(this, "ID_TITLE");
  subject_ = BindControl<wxTextCtrl>(this, "ID_SUBJECT");
  author_ = BindControl<wxTextCtrl>(this, "ID_AUTHOR");
  comments_ = BindControl<wxTextCtrl>(this, "ID_COMMENTS");
  copyright_ = BindControl<wxTextCtrl>(this, "ID_COPYRIGHT");
}

void CdlgFileProperties::Fill(const DocumentInfo& stored) {
  // The stored strings are converted to the control form first; Read applies the reverse
  // conversion, so a Fill followed by Read gives back the stored form.
  const DocumentInfo info = DocumentInfoForControls(stored);
  title_->ChangeValue(ToWx(info.title));
  subject_->ChangeValue(ToWx(info.subject));
  author_->ChangeValue(ToWx(info.author));
  comments_->ChangeValue(ToWx(info.comments));
  copyright_->ChangeValue(ToWx(info.copyright));
}

DocumentInfo CdlgFileProperties::Read() const {
  return DocumentInfoForStoring(
      DocumentInfo{FromWx(title_->GetValue()), FromWx(subject_->GetValue()), FromWx(author_->GetValue()),
                   FromWx(comments_->GetValue()), FromWx(copyright_->GetValue())});
}

bool CdlgFileProperties::Run(DocumentInfo& info) {
  Fill(info);
  Fit();
  if (ShowModal() != wxID_OK) return false;
  info = Read();
  return true;
}

// ---- object selection --------------------------------------------------------------------

CdlgObjectSelect::CdlgObjectSelect(wxWindow* parent, const CdxDataScene& scene) : scene_(scene) {
  LoadDialogLayout(this, parent, "IDD_OBJECT_SELECT");
  list_ = BindControl<wxChoice>(this, "ID_OBJECT_LIST");
  // Building a model here means model_ is never null, which Chosen depends on, even when Run is
  // not used.
  Select(0);
}

void CdlgObjectSelect::Select(uint32_t id) {
  // Only objects that can be linked to are listed: those with an object id.
  model_ = std::make_unique<ObjectSelectModel>(scene_, id ? scene_.FindObjectById(id) : nullptr,
                                                              false, true);
  list_->Clear();
  for (const auto& entry : model_->Entries()) list_->Append(ToWx(entry.text));
  // The entries are appended in the model's order, so the model's index and the choice position
  // are the same number.
  list_->SetSelection(model_->selected ? static_cast<int>(*model_->selected) : wxNOT_FOUND);
}

uint32_t CdlgObjectSelect::Chosen() const {
  const int selection = list_->GetSelection();
  // Chosen is const but still writes to the model, because only the unique_ptr is const, not the
  // object it points to. The control's current selection replaces the model's one, and Ok then
  // decides which object that means.
  model_->selected.reset();
  if (selection != wxNOT_FOUND) model_->selected = static_cast<size_t>(selection);
  const CdxDataObject* chosen = model_->Ok();
  // When Ok gives no object, the result is 0, the "<NONE>" id.
  return chosen ? chosen->values.childId : 0;
}

bool CdlgObjectSelect::Run(uint32_t& chosen) {
  Select(chosen);
  Fit();
  if (ShowModal() != wxID_OK) return false;
  chosen = Chosen();
  return true;
}

// ---- name ------------------------------------------------------------------------------------

CdlgNameEdit::CdlgNameEdit(wxWindow* parent) {
  LoadDialogLayout(this, parent, "IDD_NAME_EDIT");
  name_ = BindControl<wxTextCtrl>(this, "ID_NAME");
}

void CdlgNameEdit::Fill(const std::u16string& name) { name_->ChangeValue(ToWx(name)); }
std::u16string CdlgNameEdit::Read() const { return FromWx(name_->GetValue()); }

bool CdlgNameEdit::Run(std::u16string& name) {
  Fill(name);
  Fit();
  if (ShowModal() != wxID_OK) return false;
  name = Read();
  return true;
}

// ---- conditions ------------------------------------------------------------------------------

CdlgObjectConditions::CdlgObjectConditions(wxWindow* parent, UiPrompts* prompts,
                                           std::function<void(wxTextCtrl*, wxWindow*)> insertValue)
    : prompts_(prompts) {
  LoadDialogLayout(this, parent, "IDD_OBJECT_CONDITIONS");
  BindDialogHelp(this, 401);
  appearCheck_ = BindControl<wxCheckBox>(this, "ID_APPEAR_CHECK");
  disappearCheck_ = BindControl<wxCheckBox>(this, "ID_DISAPPEAR_CHECK");
  appear_ = BindControl<wxTextCtrl>(this, "ID_APPEAR");
  disappear_ = BindControl<wxTextCtrl>(this, "ID_DISAPPEAR");
  appearCheck_->Bind(wxEVT_CHECKBOX, [this](wxCommandEvent&) { EnableEdits(); });
  disappearCheck_->Bind(wxEVT_CHECKBOX, [this](wxCommandEvent&) { EnableEdits(); });
  const std::pair<const char*, std::pair<wxTextCtrl*, wxCheckBox*>> menus[] = {
      {"ID_APPEAR_MENU", {appear_, appearCheck_}}, {"ID_DISAPPEAR_MENU", {disappear_, disappearCheck_}}};
  // Each menu button is tied to its own edit and check box; with no insertValue, both buttons are
  // hidden and nothing is bound to them.
  for (const auto& [name, target] : menus) {
    wxButton* button = BindControl<wxButton>(this, name);
    if (!insertValue) {
      button->Hide();
      continue;
    }
    // The pointers are copied out so the lambda can capture them by value.
    const auto [edit, check] = target;
    button->Bind(wxEVT_BUTTON, [this, insertValue, button, edit, check](wxCommandEvent&) {
      insertValue(edit, button);
      // A value given ticks its condition.
      check->SetValue(!edit->GetValue().empty());
      // This runs after the tick changes, so an edit that just got a value is enabled straight
      // away.
      EnableEdits();
    });
  }
}

// An edit can be typed in only while its condition is ticked. Fill and every check box click call
// this.
void CdlgObjectConditions::EnableEdits() {
  appear_->Enable(appearCheck_->GetValue());
  disappear_->Enable(disappearCheck_->GetValue());
}

void CdlgObjectConditions::Fill(const ConditionTexts& texts) {
  // A condition starts ticked exactly when it has text.
  appearCheck_->SetValue(!texts.appear.empty());
  disappearCheck_->SetValue(!texts.disappear.empty());
  appear_->ChangeValue(ToWx(texts.appear));
  disappear_->ChangeValue(ToWx(texts.disappear));
  EnableEdits();
}

ObjectConditionsModel CdlgObjectConditions::ModelOfControls() const {
  // The model gets the text of both edits, even unticked ones, together with the tick states; Read
  // and Validate both start from this.
  ObjectConditionsModel model(FromWx(appear_->GetValue()), FromWx(disappear_->GetValue()));
  model.appearanceCheck = appearCheck_->GetValue();
  model.disappearanceCheck = disappearCheck_->GetValue();
  return model;
}

ConditionTexts CdlgObjectConditions::Read() const {
  ObjectConditionsModel model = ModelOfControls();
  // An unticked condition returns empty whatever its edit holds; for example, disappearance
  // unticked with text "x" returns u"".
  return ConditionTexts{model.appearanceCheck ? model.appearance : u"",
                        model.disappearanceCheck ? model.disappearance : u""};
}

bool CdlgObjectConditions::Validate() {
  using Field = ObjectConditionsModel::Field;
  ObjectConditionsModel model = ModelOfControls();
  // When no prompts were given, messages go through a prompt object built over this dialog.
  WxUiPrompts fallback(this);
  // Ok names the first condition it refuses, or None. Returning false from Validate keeps the
  // dialog open after OK.
  const Field refused = model.Ok(prompts_ ? *prompts_ : fallback);
  if (refused == Field::None) return true;
  (refused == Field::Appearance ? appear_ : disappear_)->SetFocus();
  return false;
}

bool CdlgObjectConditions::Run(ConditionTexts& texts) {
  Fill(texts);
  Fit();
  if (ShowModal() != wxID_OK) return false;
  texts = Read();
  return true;
}

// ---- scene setup -----------------------------------------------------------------------------

wxString FormatDelay(uint32_t seconds) {
  // The hours wrap at 24, so 90061 seconds (25 h 1 min 1 s) shows as "1:01:01".
  return wxString::Format("%u:%02u:%02u", (seconds / 3600) % 24, (seconds / 60) % 60, seconds % 60);
}

std::optional<uint32_t> ParseDelay(const wxString& text) {
  unsigned long h = 0, m = 0, s = 0;
  // Spaces around the text are trimmed, and it must then split into exactly three numbers; "
  // 1:02:03 " gives 3723.
  const wxArrayString parts = wxSplit(text.Strip(wxString::both), ':');
  // Hours above 23 or minutes or seconds above 59 are refused, so the result is at most 86399.
  if (parts.size() != 3 || !parts[0].ToULong(&h) || !parts[1].ToULong(&m) || !parts[2].ToULong(&s) || m > 59 ||
      s > 59 || h > 23) {
    return std::nullopt;
  }
  return static_cast<uint32_t>(h * 3600 + m * 60 + s);
}

CdlgSceneSetup::CdlgSceneSetup(wxWindow* parent) {
  LoadDialogLayout(this, parent, "IDD_SCENE_SETUP");
  BindDialogHelp(this, 333);
  sortMain_ = BindControl<wxCheckBox>(this, "ID_SORT_MAIN");
  sortBackground_ = BindControl<wxCheckBox>(this, "ID_SORT_BACKGROUND");
  sortForeground_ = BindControl<wxCheckBox>(this, "ID_SORT_FOREGROUND");
  startCheck_ = BindControl<wxCheckBox>(this, "ID_START_CHECK");
  startTime_ = BindControl<wxSpinCtrl>(this, "ID_START_TIME");
  startRate_ = BindControl<wxStaticText>(this, "ID_START_RATE");
  laterCheck_ = BindControl<wxCheckBox>(this, "ID_LATER_CHECK");
  laterAfter_ = BindControl<wxTextCtrl>(this, "ID_LATER_AFTER");
  laterTime_ = BindControl<wxSpinCtrl>(this, "ID_LATER_TIME");
  laterRate_ = BindControl<wxStaticText>(this, "ID_LATER_RATE");
  // Both headings are set in bold.
  for (const char* heading : {"ID_ORDER_HEADING", "ID_RATE_HEADING"}) {
    wxWindow* w = BindControl<wxStaticText>(this, heading);
    w->SetFont(w->GetFont().Bold());
  }
  // The paragraphs break at the width of the longest check box, whole words on each line.
  const int width = std::max({sortMain_->GetBestSize().x, sortForeground_->GetBestSize().x, sortBackground_->GetBestSize().x});
  for (const char* paragraph : {"ID_ORDER_TEXT", "ID_RATE_TEXT", "ID_RATE_FURTHER", "ID_RATE_MINIMUM"}) {
    BindControl<wxStaticText>(this, paragraph)->Wrap(width);
  }
  // Called after the wrapping so the dialog's least size includes the taller wrapped paragraphs.
  if (GetSizer()) GetSizer()->SetSizeHints(this);
  // The spin controls hold their values within these ranges.
  startTime_->SetRange(5, 1000);
  laterTime_->SetRange(0, 1000);
  // Each tick, spin or typed character in the start and later fields goes through UpdateControls.
  // The sort boxes have no handler; their state is taken in ReadControls.
  for (wxCheckBox* c : {startCheck_, laterCheck_}) c->Bind(wxEVT_CHECKBOX, [this](wxCommandEvent&) { UpdateControls(); });
  for (wxSpinCtrl* s : {startTime_, laterTime_}) s->Bind(wxEVT_SPINCTRL, [this](wxCommandEvent&) { UpdateControls(); });
  laterAfter_->Bind(wxEVT_TEXT, [this](wxCommandEvent&) { UpdateControls(); });
}

void CdlgSceneSetup::Fill(const SceneSetupValues& v) {
  // Each Fill starts a new model from the values, and every control is set from that model's
  // control state.
  model_ = SceneSetupModel(v);
  const SceneSetupControls& c = model_.Controls();
  // The drawing order flags use bit 0x1 for main, 0x2 for background and 0x4 for foreground; flags
  // 5 tick main and foreground.
  sortMain_->SetValue((c.drawingOrderFlags & 0x1) != 0);
  sortBackground_->SetValue((c.drawingOrderFlags & 0x2) != 0);
  sortForeground_->SetValue((c.drawingOrderFlags & 0x4) != 0);
  startCheck_->SetValue(c.startCheck);
  startTime_->SetValue(c.startEdit);
  laterCheck_->SetValue(c.laterCheck);
  // ChangeValue sends no text event, so filling does not call UpdateControls.
  laterAfter_->ChangeValue(FormatDelay(c.pickerSecondsOfDay));
  laterTime_->SetValue(c.laterEdit);
  ShowLabels();
}

void CdlgSceneSetup::ReadControls() {
  SceneSetupControls& c = model_.Controls();
  // This packs the flags in the reverse of Fill's unpacking.
  c.drawingOrderFlags = (sortMain_->GetValue() ? 0x1u : 0u) | (sortBackground_->GetValue() ? 0x2u : 0u) |
                        (sortForeground_->GetValue() ? 0x4u : 0u);
  c.startCheck = startCheck_->GetValue();
  c.startEdit = startTime_->GetValue();
  c.laterCheck = laterCheck_->GetValue();
  c.laterEdit = laterTime_->GetValue();
  // A half-typed time leaves the last good one in place.
  if (const auto time = ParseDelay(laterAfter_->GetValue())) c.pickerSecondsOfDay = *time;
}

void CdlgSceneSetup::ShowLabels() {
  const SceneSetupControls& c = model_.Controls();
  startTime_->Enable(c.startEditEnabled);
  laterAfter_->Enable(c.pickerEnabled);
  laterTime_->Enable(c.laterEditEnabled);
  startRate_->SetLabel(ToWx(c.startRateLabel));
  laterRate_->SetLabel(ToWx(c.laterRateLabel));
}

void CdlgSceneSetup::UpdateControls() {
  // The model must see the current controls before it works out the enabling and labels that
  // ShowLabels shows.
  ReadControls();
  model_.UpdateControls(false, true);
  ShowLabels();
}

SceneSetupValues CdlgSceneSetup::Read() {
  // The controls are read again here so the last edits reach Ok even when no event followed them.
  ReadControls();
  return model_.Ok();
}

bool CdlgSceneSetup::Run(SceneSetupValues& values) {
  Fill(values);
  Fit();
  if (ShowModal() != wxID_OK) return false;
  values = Read();
  return true;
}

// ---- scene reflections ----------------------------------------------------------------------

CdlgSceneReflections::CdlgSceneReflections(wxWindow* parent, const CdxDataScene& scene, UiPrompts* prompts,
                                           PictureBrowser browsePicture)
    : scene_(scene), prompts_(prompts) {
  LoadDialogLayout(this, parent, "IDD_SCENE_REFLECTIONS");
  BindDialogHelp(this, 398);
  // The name order matches the values of ReflectionChoice::Source, because ShowSource and Read
  // convert between a source and its array index.
  const char* names[5] = {"ID_SOURCE_BACKGROUND", "ID_SOURCE_RAINBOW_ROOM", "ID_SOURCE_RAINBOW_SPHERE",
                          "ID_SOURCE_PICTURE", "ID_SOURCE_EMBEDDED"};
  for (int i = 0; i < 5; ++i) sources_[i] = BindControl<wxRadioButton>(this, names[i]);
  path_ = BindControl<wxTextCtrl>(this, "ID_PICTURE_PATH");
  size_ = BindControl<wxChoice>(this, "ID_SIZE");
  distance_ = BindControl<wxChoice>(this, "ID_DISTANCE");
  mapping_ = BindControl<wxChoice>(this, "ID_MAPPING");
  // The entries are appended in their list order, so the model's indices are the choice positions.
  const std::pair<wxChoice*, const std::vector<ListEntry>*> lists[] = {
      {size_, &ReflectionSizeEntries()},
      {distance_, &ReflectionDistanceEntries()},
      {mapping_, &ReflectionMappingEntries()}};
  for (const auto& [choice, entries] : lists) {
    for (const auto& entry : *entries) choice->Append(ToWx(entry.text));
  }
  // model_ is empty until Fill, so any text event before that is ignored. A typed path can change
  // the source in the model, and the radio buttons then follow.
  path_->Bind(wxEVT_TEXT, [this](wxCommandEvent&) {
    if (!model_) return;
    model_->PathEdited(FromWx(path_->GetValue()));
    ShowSource();
  });
  BindControl<wxButton>(this, "ID_BROWSE")->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) {
    if (!prompts_ || !model_) return;
    FilePromptRequest request{true, std::u16string(kReflectionPictureFilter), u"",
                              std::string(path_->GetValue().utf8_str())};
    // The chosen file comes back as UTF-8 and is converted to UTF-16 before the model gets it.
    if (auto chosen = prompts_->PromptForFile(request)) PictureChosen(FromWx(wxString::FromUTF8(*chosen)));
  });
  wxButton* gallery = BindControl<wxButton>(this, "ID_GALLERY");
  // Without a picture browser the Gallery button is hidden and nothing is bound to it.
  if (browsePicture) {
    gallery->Bind(wxEVT_BUTTON, [this, gallery, browsePicture](wxCommandEvent&) {
      if (!model_) return;
      if (auto chosen = browsePicture(gallery, std::u16string(kReflectionPictureFilter))) {
        PictureChosen(*chosen);
      }
    });
  } else {
    gallery->Hide();
  }
}

void CdlgSceneReflections::PictureChosen(const std::u16string& path) {
  // The edit shows the model's path after the choice, which can differ from the chosen one.
  // ChangeValue keeps this from reaching PathEdited again.
  model_->PictureChosen(path);
  path_->ChangeValue(ToWx(model_->path));
  path_->SetInsertionPointEnd();
  ShowSource();
}

void CdlgSceneReflections::ShowSource() { sources_[static_cast<int>(model_->choice)]->SetValue(true); }

void CdlgSceneReflections::Fill(const ReflectionChoice& c) {
  // A new model is made on each Fill from the choice, the scene's background colour and the
  // gallery folder.
  model_.emplace(c, scene_.backgroundColour, GalleryFolder());
  const uint32_t bg = model_->backgroundColorref;  // 0x00BBGGRR
  BindControl<wxWindow>(this, "ID_SWATCH")
      ->SetBackgroundColour(wxColour(bg & 0xFF, (bg >> 8) & 0xFF, (bg >> 16) & 0xFF));
  ShowSource();
  // The embedded source's button is shown only when the model allows it.
  sources_[4]->Show(model_->embeddedChoiceShown);
  path_->ChangeValue(ToWx(model_->path));
  if (!model_->path.empty()) path_->SetInsertionPointEnd();
  const auto select = [](wxChoice* choice, const std::optional<size_t>& index) {
    choice->SetSelection(index ? static_cast<int>(*index) : wxNOT_FOUND);
  };
  select(size_, model_->sizeIndex);
  select(distance_, model_->distanceIndex);
  select(mapping_, model_->mappingIndex);
  // The layout is redone because showing or hiding that button changes the rows.
  Layout();
}

ReflectionChoice CdlgSceneReflections::Read() {
  // When several buttons report ticked, the last one wins; when none does, the model keeps its
  // current source.
  for (int i = 0; i < 5; ++i) {
    if (sources_[i]->GetValue()) model_->choice = static_cast<ReflectionChoice::Source>(i);
  }
  model_->path = FromWx(path_->GetValue());
  const auto index = [](const wxChoice* choice) {
    const int i = choice->GetSelection();
    // A choice with nothing selected gives no index.
    return i == wxNOT_FOUND ? std::nullopt : std::optional<size_t>(static_cast<size_t>(i));
  };
  model_->sizeIndex = index(size_);
  model_->distanceIndex = index(distance_);
  model_->mappingIndex = index(mapping_);
  return model_->Ok();
}

bool CdlgSceneReflections::Run(ReflectionChoice& choice) {
  Fill(choice);
  // Sized and bounded now by what the shown controls need: the layout was
  // fitted as loaded, every source shown, and a fit alone stays within that
  // least size, which wx lowers only once the dialog is on the screen (it
  // shrank there by the hidden source's row).
  GetSizer()->SetSizeHints(this);
  if (ShowModal() != wxID_OK) return false;
  choice = Read();
  return true;
}

}  // namespace studio::dialogs
