#include "studio/dialogs/editors/document_dialogs.h"

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/radiobut.h>
#include <wx/spinctrl.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include <algorithm>

#include "platform/core/text.h"
#include "scene_model/scene_record.h"
#include "scene_model/text_fields.h"
#include "scene_model/value_names_records.h"
#include "studio/dialogs/kit/dialog_kit.h"

namespace studio_ui {

// ---- document information --------------------------------------------------------------

CdlgFileProperties::CdlgFileProperties(wxWindow* parent) {
  LoadDialogLayout(this, parent, "IDD_FILE_PROPERTIES");
  title_ = BindControl<wxTextCtrl>(this, "ID_TITLE");
  subject_ = BindControl<wxTextCtrl>(this, "ID_SUBJECT");
  author_ = BindControl<wxTextCtrl>(this, "ID_AUTHOR");
  comments_ = BindControl<wxTextCtrl>(this, "ID_COMMENTS");
  copyright_ = BindControl<wxTextCtrl>(this, "ID_COPYRIGHT");
}

void CdlgFileProperties::Fill(const DocumentInfo& info) {
  title_->ChangeValue(ToWx(info.title));
  subject_->ChangeValue(ToWx(info.subject));
  author_->ChangeValue(ToWx(info.author));
  comments_->ChangeValue(ToWx(info.comments));
  copyright_->ChangeValue(ToWx(info.copyright));
}

DocumentInfo CdlgFileProperties::Read() const {
  return DocumentInfo{FromWx(title_->GetValue()), FromWx(subject_->GetValue()), FromWx(author_->GetValue()),
                      FromWx(comments_->GetValue()), FromWx(copyright_->GetValue())};
}

bool CdlgFileProperties::Run(DocumentInfo& info) {
  Fill(info);
  Fit();
  if (ShowModal() != wxID_OK) return false;
  info = Read();
  return true;
}

// ---- object selection --------------------------------------------------------------------

CdlgObjectSelect::CdlgObjectSelect(wxWindow* parent, const CdxDataScene& scene) {
  LoadDialogLayout(this, parent, "IDD_OBJECT_SELECT");
  list_ = BindControl<wxChoice>(this, "ID_OBJECT_LIST");
  std::vector<std::pair<wxString, uint32_t>> rows;
  for (const auto& object : scene.ObjectList()) {
    // Only objects that can be linked to: those with an object id.
    const uint32_t objectId = object->values.childId;  // the object's own id
    if (objectId != 0) rows.emplace_back(ToWx(object->name), objectId);
  }
  std::stable_sort(rows.begin(), rows.end(), [](const auto& a, const auto& b) { return a.first.CmpNoCase(b.first) < 0; });
  list_->Append("<NONE>");
  ids_.push_back(0);
  for (const auto& [name, id] : rows) {
    list_->Append(name);
    ids_.push_back(id);
  }
  Select(0);
}

void CdlgObjectSelect::Select(uint32_t id) {
  list_->SetSelection(wxNOT_FOUND);
  for (size_t i = ids_.size(); i-- > 0;) {
    if (ids_[i] == id) {
      list_->SetSelection(static_cast<int>(i));
      return;
    }
  }
}

uint32_t CdlgObjectSelect::Chosen() const {
  const int selection = list_->GetSelection();
  return selection == wxNOT_FOUND ? 0 : ids_[static_cast<size_t>(selection)];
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

std::u16string ConditionErrorText(uint32_t status, bool appearance) {
  if (status == 0) return {};
  static const char16_t* const kProblems[] = {
      u"The specified year is not valid.",    u"The specified month is not valid.",
      u"The specified day is not valid.",     u"The specified hour is not valid.",
      u"The specified minutes are not valid.", u"The specified seconds are not valid.",
  };
  const std::u16string heading =
      appearance ? u"Appearance Condition Error." : u"Disappearance Condition Error.";
  const std::u16string problem = status >= kCountdownBadYear && status <= kCountdownBadSecond
                                     ? kProblems[status - kCountdownBadYear]
                                     : u"There is a problem accepting its format.";
  return heading + u"\n" + problem;
}

CdlgObjectConditions::CdlgObjectConditions(wxWindow* parent, UiPrompts* prompts) : prompts_(prompts) {
  LoadDialogLayout(this, parent, "IDD_OBJECT_CONDITIONS");
  appearCheck_ = BindControl<wxCheckBox>(this, "ID_APPEAR_CHECK");
  disappearCheck_ = BindControl<wxCheckBox>(this, "ID_DISAPPEAR_CHECK");
  appear_ = BindControl<wxTextCtrl>(this, "ID_APPEAR");
  disappear_ = BindControl<wxTextCtrl>(this, "ID_DISAPPEAR");
  appearCheck_->Bind(wxEVT_CHECKBOX, [this](wxCommandEvent&) { EnableEdits(); });
  disappearCheck_->Bind(wxEVT_CHECKBOX, [this](wxCommandEvent&) { EnableEdits(); });
}

void CdlgObjectConditions::EnableEdits() {
  appear_->Enable(appearCheck_->GetValue());
  disappear_->Enable(disappearCheck_->GetValue());
}

void CdlgObjectConditions::Fill(const ConditionTexts& texts) {
  appearCheck_->SetValue(!texts.appear.empty());
  disappearCheck_->SetValue(!texts.disappear.empty());
  appear_->ChangeValue(ToWx(texts.appear));
  disappear_->ChangeValue(ToWx(texts.disappear));
  EnableEdits();
}

ConditionTexts CdlgObjectConditions::Read() const {
  ConditionTexts t;
  if (appearCheck_->GetValue()) t.appear = FromWx(appear_->GetValue());
  if (disappearCheck_->GetValue()) t.disappear = FromWx(disappear_->GetValue());
  return t;
}

bool CdlgObjectConditions::Validate() {
  const ConditionTexts t = Read();
  const auto check = [&](const std::u16string& text, bool appearance, wxTextCtrl* edit) {
    if (text.empty()) return true;
    const TextSegment parsed(text, kSegmentCountdown);
    const std::u16string message = ConditionErrorText(parsed.parseStatus, appearance);
    if (message.empty()) return true;
    if (prompts_) prompts_->Ask(message, PromptButtons::Ok, PromptIcon::Warning);
    edit->SetFocus();
    return false;
  };
  return check(t.appear, true, appear_) && check(t.disappear, false, disappear_);
}

bool CdlgObjectConditions::Run(ConditionTexts& texts) {
  Fill(texts);
  Fit();
  if (ShowModal() != wxID_OK) return false;
  texts = Read();
  return true;
}

// ---- scene setup -----------------------------------------------------------------------------

wxString RedrawRateText(bool on, int32_t milliseconds) {
  if (!on || milliseconds <= 0) return "Maximum";
  return wxString::Format("%d Hertz", 1000 / std::min(milliseconds, 1000));
}

wxString FormatDelay(uint32_t seconds) {
  return wxString::Format("%u:%02u:%02u", seconds / 3600, (seconds / 60) % 60, seconds % 60);
}

std::optional<uint32_t> ParseDelay(const wxString& text) {
  unsigned long h = 0, m = 0, s = 0;
  const wxArrayString parts = wxSplit(text.Strip(wxString::both), ':');
  if (parts.size() != 3 || !parts[0].ToULong(&h) || !parts[1].ToULong(&m) || !parts[2].ToULong(&s) || m > 59 ||
      s > 59 || h > 1000000) {
    return std::nullopt;
  }
  return static_cast<uint32_t>(h * 3600 + m * 60 + s);
}

CdlgSceneSetup::CdlgSceneSetup(wxWindow* parent) {
  LoadDialogLayout(this, parent, "IDD_SCENE_SETUP");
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
  for (const char* heading : {"ID_ORDER_HEADING", "ID_RATE_HEADING"}) {
    wxWindow* w = BindControl<wxStaticText>(this, heading);
    w->SetFont(w->GetFont().Bold());
  }
  startTime_->SetRange(5, 1000);
  laterTime_->SetRange(0, 1000);
  for (wxCheckBox* c : {startCheck_, laterCheck_}) c->Bind(wxEVT_CHECKBOX, [this](wxCommandEvent&) { UpdateControls(); });
  for (wxSpinCtrl* s : {startTime_, laterTime_}) s->Bind(wxEVT_SPINCTRL, [this](wxCommandEvent&) { UpdateControls(); });
  laterAfter_->Bind(wxEVT_TEXT, [this](wxCommandEvent&) { UpdateControls(); });
}

void CdlgSceneSetup::Fill(const SceneSetupValues& v) {
  sortMain_->SetValue(v.sortMain);
  sortBackground_->SetValue(v.sortBackground);
  sortForeground_->SetValue(v.sortForeground);
  startCheck_->SetValue(v.startRedraw != 0);
  startTime_->SetValue(v.startRedraw == 0 ? 33 : static_cast<int>(std::clamp<uint32_t>(v.startRedraw, 5, 1000)));
  laterCheck_->SetValue(v.laterAfter != 0);
  laterAfter_->ChangeValue(FormatDelay(v.laterAfter == 0 ? 300 : v.laterAfter));
  laterTime_->SetValue(v.laterAfter == 0 ? 33 : static_cast<int>(std::min<uint32_t>(v.laterRedraw, 1000)));
  UpdateControls();
}

void CdlgSceneSetup::UpdateControls() {
  startTime_->Enable(startCheck_->GetValue());
  laterAfter_->Enable(laterCheck_->GetValue());
  const auto delay = ParseDelay(laterAfter_->GetValue());
  laterTime_->Enable(laterCheck_->GetValue() && delay && *delay != 0);
  startRate_->SetLabel(RedrawRateText(startCheck_->GetValue(), startTime_->GetValue()));
  laterRate_->SetLabel(RedrawRateText(laterCheck_->GetValue(), laterTime_->GetValue()));
}

SceneSetupValues CdlgSceneSetup::Read() const {
  SceneSetupValues v;
  v.sortMain = sortMain_->GetValue();
  v.sortBackground = sortBackground_->GetValue();
  v.sortForeground = sortForeground_->GetValue();
  v.startRedraw = startCheck_->GetValue() ? static_cast<uint32_t>(std::clamp(startTime_->GetValue(), 5, 1000)) : 0;
  if (laterCheck_->GetValue()) {
    // A later time at 0:00:00 would never apply; the shortest delay is one second.
    v.laterAfter = std::max<uint32_t>(ParseDelay(laterAfter_->GetValue()).value_or(300), 1);
    v.laterRedraw = static_cast<uint32_t>(std::clamp(laterTime_->GetValue(), 0, 1000));
  }
  return v;
}

bool CdlgSceneSetup::Run(SceneSetupValues& values) {
  Fill(values);
  Fit();
  if (ShowModal() != wxID_OK) return false;
  values = Read();
  return true;
}

// ---- scene reflections ----------------------------------------------------------------------

namespace {

constexpr char16_t kReflectionFilter[] =
    u"All Picture Files|*.bmp;*.dds;*.jpg;*.jpeg;*.jpe;*.png;*.tga|Bitmap Files|*.bmp|Direct Draw Surface|*.dds|"
    u"JPEG|*.jpg;*.jpeg;*.jpe|PNG|*.png|TGA|*.tga||";

void SelectByData(wxChoice* choice, const std::vector<uint32_t>& data, uint32_t value) {
  const auto it = std::find(data.begin(), data.end(), value);
  choice->SetSelection(it == data.end() ? wxNOT_FOUND : static_cast<int>(it - data.begin()));
}

uint32_t DataOf(const wxChoice* choice, const std::vector<uint32_t>& data, uint32_t fallback) {
  const int i = choice->GetSelection();
  return i == wxNOT_FOUND ? fallback : data[static_cast<size_t>(i)];
}

}  // namespace

CdlgSceneReflections::CdlgSceneReflections(wxWindow* parent, const CdxDataScene& scene, UiPrompts* prompts)
    : prompts_(prompts) {
  LoadDialogLayout(this, parent, "IDD_SCENE_REFLECTIONS");
  const char* names[5] = {"ID_SOURCE_BACKGROUND", "ID_SOURCE_RAINBOW_ROOM", "ID_SOURCE_RAINBOW_SPHERE",
                          "ID_SOURCE_PICTURE", "ID_SOURCE_EMBEDDED"};
  for (int i = 0; i < 5; ++i) sources_[i] = BindControl<wxRadioButton>(this, names[i]);
  path_ = BindControl<wxTextCtrl>(this, "ID_PICTURE_PATH");
  size_ = BindControl<wxChoice>(this, "ID_SIZE");
  distance_ = BindControl<wxChoice>(this, "ID_DISTANCE");
  mapping_ = BindControl<wxChoice>(this, "ID_MAPPING");
  const uint32_t bg = scene.backgroundColour;
  BindControl<wxWindow>(this, "ID_SWATCH")->SetBackgroundColour(wxColour((bg >> 16) & 0xFF, (bg >> 8) & 0xFF, bg & 0xFF));

  const std::pair<const char*, uint32_t> sizes[] = {{"Auto - Low Quality", 0x1000000},
                                                     {"Auto - Medium Quality", 0x1000001},
                                                     {"Auto - High Quality", 0x1000002}};
  for (const auto& [label, value] : sizes) {
    size_->Append(label);
    sizes_.push_back(value);
  }
  for (uint32_t n = 2; n <= 1024; n *= 2) {
    size_->Append(wxString::Format("%u x %u", n, n));
    sizes_.push_back(n);
  }
  const std::pair<const char*, uint32_t> distances[] = {{"Very Close", 5000}, {"Close", 2500},       {"Near", 1000},
                                                         {"Small Room", 200},  {"Medium Room", 150}, {"Large Room", 130},
                                                         {"Distant", 120}};
  for (const auto& [label, value] : distances) {
    distance_->Append(label);
    distances_.push_back(value);
  }
  const std::pair<const char*, uint32_t> mappings[] = {
      {"Picture on 6 sides", 0x10000000},
      {"Picture on 4 walls, roof & floor approximated", 0x10000001},
      {"Picture on wall behind viewer", 0x10000002},
      {"Wrap to 4 walls, roof & floor approximated", 0x11000000},
      {"Cylindrical Wall Wrap, roof & floor approximated", 0x11000003},
      {"Cylindrical Wall Wrap, roof & floor approximated (far stitch)", 0x11000004},
      {"Spherical Wrap", 0x11000001},
      {"Spherical Wrap (far stitch)", 0x11000002}};
  for (const auto& [label, value] : mappings) {
    mapping_->Append(label);
    mappings_.push_back(value);
  }
  path_->Bind(wxEVT_TEXT, [this](wxCommandEvent&) { sources_[3]->SetValue(true); });
  BindControl<wxButton>(this, "ID_BROWSE")->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) {
    if (!prompts_) return;
    FilePromptRequest request{true, kReflectionFilter, u"", std::string(path_->GetValue().utf8_str())};
    if (auto chosen = prompts_->PromptForFile(request)) {
      path_->ChangeValue(wxString::FromUTF8(*chosen));
      sources_[chosen->empty() ? 0 : 3]->SetValue(true);
      path_->SetInsertionPointEnd();
    }
  });
}

void CdlgSceneReflections::Fill(const ReflectionChoice& c) {
  start_ = c;
  sources_[static_cast<int>(c.source)]->SetValue(true);
  const bool embedded = c.source == ReflectionChoice::Source::Embedded;
  sources_[4]->Show(embedded);
  std::u16string path = c.pictureFile;
  GalleryPathFromPlaceholder(path, GalleryFolder());
  path_->ChangeValue(ToWx(path));
  if (!path.empty()) path_->SetInsertionPointEnd();
  SelectByData(size_, sizes_, c.size);
  SelectByData(distance_, distances_, c.distance);
  SelectByData(mapping_, mappings_, c.pictureMode >= 0x10000000 ? c.pictureMode : 0x10000001);
  Layout();
}

ReflectionChoice CdlgSceneReflections::Read() const {
  ReflectionChoice c = start_;
  for (int i = 0; i < 5; ++i)
    if (sources_[i]->GetValue()) c.source = static_cast<ReflectionChoice::Source>(i);
  c.pictureFile = FromWx(path_->GetValue());
  if (c.source == ReflectionChoice::Source::Picture) GalleryPathToPlaceholder(c.pictureFile, GalleryFolder());
  c.size = DataOf(size_, sizes_, start_.size);
  c.distance = DataOf(distance_, distances_, start_.distance);
  // A stored mapping the list does not name stays as it was.
  c.pictureMode = DataOf(mapping_, mappings_, start_.pictureMode);
  return c;
}

bool CdlgSceneReflections::Run(ReflectionChoice& choice) {
  Fill(choice);
  Fit();
  if (ShowModal() != wxID_OK) return false;
  choice = Read();
  return true;
}

}  // namespace studio_ui
