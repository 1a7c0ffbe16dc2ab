/*
 * Builds the template-values wizard: an optional start page, a grid page bound to a
 * TemplateVariableMap, and a finish page whose Finish asks the sheet to finish every page. Each
 * map entry becomes a grid property. Picture entries offer None and Edit..., where Edit... opens a
 * nested picture sheet, and folder entries are checked for picture files. Values are validated as
 * they change and again on Finish, and only then written into the map's entries.
 */
#include "studio/dialogs/editors/template_wizard_pages.h"

#include <wx/filename.h>
#include <wx/propgrid/advprops.h>
#include <wx/propgrid/manager.h>
#include <wx/propgrid/propgrid.h>
#include <wx/propgrid/props.h>
#include <wx/sizer.h>

#include "scene_model/file_types.h"
#include "scene_model/value_names_records.h"
#include "studio/dialogs/editors/property_pages.h"
#include "platform/core/text.h"
#include "studio/dialogs/kit/dialog_kit.h"

using namespace scene_model;
using namespace studio::document;

namespace studio::dialogs {

namespace {

// Entry texts of the picture combos; OnPictureChanged compares the shown text against them to pick
// a source kind.
const wxString kNoneText = "None";
const wxString kEditText = "Edit...";
const wxString kEmbeddedText = "Embedded";
const wxString kAlbumPrefix = "Album: ";

constexpr char16_t kNoPicturesQuestion[] =
    u"The folder you have selected does not contain any supported picture files.\nDo you want to select a "
    u"different folder?";
constexpr char16_t kValueRefused[] =
    u"This value cannot be used: it must not contain \">\" (and for dates and times not \"=\").";

}  // namespace

CppWizTemplateStart::CppWizTemplateStart() : CppWizardBase(SheetCaption(), 353) {
  kind = nsTolvar::WizardPageKind::Start;
  // The start page offers only Next.
  buttons.declared = buttons.current = nsTolvar::PSWIZB_NEXT;
  titleControlName = "ID_TITLE";
}

bool CppWizTemplateStart::CreatePage(wxWindow* book) {
  LoadPanelLayout(this, book, "IDD_WIZ_TEMPLATE_START");
  return true;
}

CppWizTemplateFinish::CppWizTemplateFinish() : CppWizardBase(SheetCaption(), 354) {
  kind = nsTolvar::WizardPageKind::Finish;
  buttons.declared = buttons.current = nsTolvar::PSWIZB_BACK | nsTolvar::PSWIZB_FINISH;
  titleControlName = "ID_TITLE";
}

bool CppWizTemplateFinish::CreatePage(wxWindow* book) {
  LoadPanelLayout(this, book, "IDD_WIZ_TEMPLATE_FINISH");
  return true;
}

// Finish is handed to the sheet, so any page that refuses keeps the wizard open; without a sheet
// the page simply finishes.
bool CppWizTemplateFinish::OnWizardFinish() {
  nsTolvar::CpsWizardBase* sheet = Sheet();
  return !sheet || sheet->FinishPages();
}

CppWizTemplateVariables::CppWizTemplateVariables() : CppWizardBase(SheetCaption(), 352) {
  kind = nsTolvar::WizardPageKind::AutoButtons;
  headerTitle = "Customizable Values";
  headerSubtitle = "Change below any of the values available within this template.";
}

bool CppWizTemplateVariables::CreatePage(wxWindow* book) {
  LoadPanelLayout(this, book, "IDD_WIZ_TEMPLATE_VARIABLES");
  return true;
}

bool CppWizTemplateVariables::OnInitDialog() {
  CppWizardBase::OnInitDialog();
  wxWindow* place = BindControl<wxWindow>(this, "ID_GRID_PLACE");
  auto* manager = new wxPropertyGridManager(place, wxID_ANY, wxDefaultPosition, place->GetSize(),
                                            wxPG_SPLITTER_AUTO_CENTER | wxTAB_TRAVERSAL);
  auto* sizer = new wxBoxSizer(wxVERTICAL);
  sizer->Add(manager, 1, wxEXPAND);
  place->SetSizer(sizer);
  manager->AddPage();
  manager->ShowHeader();
  manager->SetColumnTitle(0, "Property");
  manager->SetColumnTitle(1, "Value");
  grid_ = manager->GetGrid();

  // Without a map the grid stays empty and Finish has nothing to write.
  if (map) {
    for (auto& [key, item] : *map) {
      const wxString label = ToWx(item.name);
      const wxString value = ToWx(item.value);
      wxPGProperty* p = nullptr;
      switch (TemplateItemTypeOf(item)) {
        case TemplateItemType::Picture: {
          wxArrayString choices;
          choices.Add(kNoneText);
          choices.Add(kEditText);
          // An editable combo of None and Edit... that starts on the stored value as text; shown_
          // keeps the last accepted text so a cancelled edit can restore it.
          p = new wxEditEnumProperty(label, wxPG_LABEL, choices, wxArrayInt(), value);
          p->SetHelpString("One of: None, File, URL, or Album");
          shown_[p] = value;
          break;
        }
        case TemplateItemType::Folder:
          p = new wxDirProperty(label, wxPG_LABEL, value);
          p->SetHelpString("Select Folder");
          break;
        default:
          p = new wxStringProperty(label, wxPG_LABEL, value);
          break;
      }
      grid_->Append(p);
      // items_ maps each property to its map entry, which ItemOf uses in every handler.
      items_[p] = &item;
    }
  }
  grid_->Bind(wxEVT_PG_CHANGING, &CppWizTemplateVariables::OnChanging, this);
  grid_->Bind(wxEVT_PG_CHANGED, &CppWizTemplateVariables::OnChanged, this);
  // Rows are sorted, and the first one is selected when there are any.
  if (grid_->GetRoot()->GetChildCount() > 0) {
    grid_->Sort();
    wxPropertyGridIterator first = grid_->GetIterator();
    if (!first.AtEnd()) grid_->SelectProperty(*first);
  }
  return true;
}

TextSegment* CppWizTemplateVariables::ItemOf(wxPGProperty* property) const {
  const auto it = items_.find(property);
  return it == items_.end() ? nullptr : it->second;
}

void CppWizTemplateVariables::OnChanging(wxPropertyGridEvent& event) {
  TextSegment* item = ItemOf(event.GetProperty());
  if (!item) return;
  // A value that would end its field marker early is refused, not stored.
  const wxVariant v = event.GetValue();
  if (v.GetType() == "string" && !IsStorableTemplateValue(*item, FromWx(v.GetString()))) {
    event.Veto();
    // A failure behaviour of zero turns off the grid's built-in failure feedback, leaving this
    // page's prompt as the only message.
    event.SetValidationFailureBehavior(0);
    if (prompts) prompts->Ask(kValueRefused, PromptButtons::Ok, PromptIcon::Warning);
  }
}

void CppWizTemplateVariables::OnChanged(wxPropertyGridEvent& event) {
  wxPGProperty* p = event.GetProperty();
  TextSegment* item = ItemOf(p);
  if (!item) return;
  switch (TemplateItemTypeOf(*item)) {
    case TemplateItemType::Picture: OnPictureChanged(p, p->GetValueAsString()); break;
    case TemplateItemType::Folder: OnFolderChosen(p, p->GetValueAsString()); break;
    default: break;
  }
}

// Edit... opens the picture sheet. If that sheet is not finished the previous text returns, and
// either way shown_ takes what is now displayed.
void CppWizTemplateVariables::OnPictureChanged(wxPGProperty* property, const wxString& text) {
  TextSegment* item = ItemOf(property);
  if (!item) return;
  if (text == kEditText) {
    if (!EditPictureItem(property)) property->SetValueFromString(shown_[property]);
    shown_[property] = property->GetValueAsString();
    return;
  }
  if (text == kNoneText) item->pictureSourceKind = 0;
  else if (text == kEmbeddedText) item->pictureSourceKind = 1;
  else if (text.StartsWith(kAlbumPrefix)) {
  } else if (text.Contains("://")) item->pictureSourceKind = 4;
  else item->pictureSourceKind = 2;
  shown_[property] = text;
}

bool CppWizTemplateVariables::EditPictureItem(wxPGProperty* property) {
  TextSegment* item = ItemOf(property);
  if (!item) return false;
  // A one-page nested sheet without targets, so the picture page only fills its source and its
  // album option stays hidden.
  nsTolvar::CpsWizardBase sheet(this, SheetCaption());
  auto* page = new CppWizPropertyTexture;
  page->kind = nsTolvar::WizardPageKind::AutoButtons;
  page->source.sourceKind = item->pictureSourceKind;
  page->source.sourceText = item->value;
  page->prompts = prompts;
  sheet.AddPage(page);
  if (sheet.DoModal() != nsTolvar::ID_WIZFINISH) return false;
  // Only file and URL results replace the entry's value; for the other kinds the property just
  // shows the matching text.
  item->pictureSourceKind = page->source.sourceKind;
  switch (page->source.sourceKind) {
    case 1: property->SetValueFromString(kEmbeddedText); break;
    case 2:
    case 4:
      item->value = page->source.sourceText;
      property->SetValueFromString(ToWx(page->source.sourceText));
      break;
    case 16: property->SetValueFromString(shown_[property]); break;
    default: property->SetValueFromString(kNoneText); break;
  }
  return true;
}

// An empty folder is ignored. Otherwise the gallery placeholder is expanded and a trailing
// separator is added, so C:/pics becomes C:/pics/.
void CppWizTemplateVariables::OnFolderChosen(wxPGProperty* property, const wxString& folder) {
  std::u16string path = FromWx(folder);
  if (path.empty()) return;
  GalleryPathFromPlaceholder(path, GalleryFolder());
  if (path.back() != u'/' && path.back() != u'\\') path += u'/';
  property->SetValueFromString(ToWx(path));
  // The question is asked only for a folder without pictures and only when prompts is set.
  if (FolderHasPictures(&path) || !prompts) return;
  if (prompts->Ask(kNoPicturesQuestion, PromptButtons::YesNo, PromptIcon::Warning) != PromptAnswer::Yes) return;
  // Ask again once this change has been handled.
  CallAfter([this, property, path] {
    if (const auto chosen = prompts->PromptForFolder(platform::Utf16ToUtf8(path))) {
      OnFolderChosen(property, wxString::FromUTF8(*chosen));
    }
  });
}

// Walks the rows from last to first. The first refused value met stops the walk, is selected and
// keeps the sheet open; rows below it already hold their new values.
bool CppWizTemplateVariables::OnWizardFinish() {
  if (!grid_) return true;
  std::vector<wxPGProperty*> properties;
  for (wxPropertyGridIterator it = grid_->GetIterator(); !it.AtEnd(); ++it) properties.push_back(*it);
  for (auto it = properties.rbegin(); it != properties.rend(); ++it) {
    TextSegment* item = ItemOf(*it);
    if (!item) continue;
    std::u16string value = FromWx((*it)->GetValueAsString());
    // A picture showing None is stored as an empty value.
    const bool noPicture = TemplateItemTypeOf(*item) == TemplateItemType::Picture && value == u"None";
    if (noPicture) value.clear();
    if (!IsStorableTemplateValue(*item, value)) {
      if (prompts) prompts->Ask(kValueRefused, PromptButtons::Ok, PromptIcon::Warning);
      grid_->SelectProperty(*it, true);
      return false;
    }
    item->value = value;
    // "None" clears the picture whichever way it was chosen.
    if (noPicture) item->pictureSourceKind = 0;
  }
  return true;
}

// Pages are added in the order start (when asked for), values, finish, and the values page shares
// the caller's map and prompts.
TemplateWizardSheet::TemplateWizardSheet(wxWindow* parent, TemplateVariableMap& map, bool withStartPage,
                                         UiPrompts* prompts)
    : sheet_(new nsTolvar::CpsWizardBase(parent, SheetCaption())), variables_(new CppWizTemplateVariables) {
  if (withStartPage) sheet_->AddPage(new CppWizTemplateStart);
  variables_->map = &map;
  variables_->prompts = prompts;
  sheet_->AddPage(variables_);
  sheet_->AddPage(new CppWizTemplateFinish);
}

// Destroys the sheet only when Run has not already done so.
TemplateWizardSheet::~TemplateWizardSheet() {
  if (sheet_) sheet_->Destroy();
}

// The sheet is destroyed and the pointer cleared right after it closes, so Run can be called only
// once.
bool TemplateWizardSheet::Run() {
  const bool finished = sheet_->DoModal() == nsTolvar::ID_WIZFINISH;
  sheet_->Destroy();
  sheet_ = nullptr;
  return finished;
}

}  // namespace studio::dialogs
