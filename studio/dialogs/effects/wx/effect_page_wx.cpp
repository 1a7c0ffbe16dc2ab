/*
 * Builds the effect page's window around an EffectPage: CreatePage swaps the layout's two
 * placeholders for a GroupedCheckList and a property grid, and OnInitDialog adds one grid property
 * per item of the page's grid, nested under its parent heading. items_ runs parallel to that grid
 * and holds a property only where the item exchanges a field, which is what ShowGridValues and
 * ReadGridValues walk to copy values between page and window. A tick reads the grid, lets the page
 * change its checks and timings, then shows both again. Finish commits the open editor and reads
 * the grid before the page decides, asking any question through the prompts.
 */
#include "studio/dialogs/effects/wx/effect_page_wx.h"

#include <wx/propgrid/manager.h>
#include <wx/propgrid/propgrid.h>
#include <wx/propgrid/props.h>
#include <wx/sizer.h>

#include "studio/dialogs/effects/wx/grouped_check_list.h"
#include "studio/dialogs/kit/dialog_kit.h"
#include "studio/dialogs/kit/grid_properties.h"

using namespace scene_model;
using namespace studio::document;

namespace studio::dialogs {

namespace {

constexpr int kGridId = 311;

// Replaces a layout's placeholder panel with `window`, keeping its place in the sizer.
void PutInPlace(wxWindow* place, wxWindow* window) {
  // Throws DialogLayoutError when the placeholder sits in no sizer. The new window takes the
  // placeholder's minimum size so the layout keeps the same slot; Replace only swaps the sizer
  // entry, so the placeholder is destroyed here.
  wxSizer* sizer = place->GetContainingSizer();
  if (!sizer) throw DialogLayoutError("studio dialogs: a placeholder outside a sizer");
  window->SetMinSize(place->GetMinSize());
  sizer->Replace(place, window);
  place->Destroy();
}

// These two editors are the ones OnInitDialog builds as RangeGridProperty, and the only ones whose
// ranges ReadGridValues writes back.
bool IsRangeEditor(ItemEditor editor) { return editor == ItemEditor::Range || editor == ItemEditor::UnsignedRange; }

}  // namespace

CppWizPropertyEffect::CppWizPropertyEffect(const EffectPageValues& values, UiPrompts* prompts)
    : CppWizardBase(SheetCaption(), 107), page_(std::make_unique<EffectPage>(values)), prompts_(prompts) {
  // When the kind has no text entry, the header title, subtitle and help context keep their
  // defaults.
  if (const EffectPageText* text = FindEffectPageText(static_cast<uint32_t>(values.kind))) {
    headerTitle = ToWx(text->title);
    headerSubtitle = ToWx(text->subtitle);
    helpContextId = static_cast<int32_t>(text->helpId);
  }
}

bool CppWizPropertyEffect::CreatePage(wxWindow* book) {
  LoadPanelLayout(this, book, "IDD_WIZ_PROPERTY_EFFECT");
  list_ = new GroupedCheckList(this, 1000);
  PutInPlace(BindControl<wxPanel>(this, "ID_EFFECT_LIST_PLACE"), list_);
  // The description area under the grid explains the selected item; the grid
  // is made at the placeholder's size.
  wxWindow* place = BindControl<wxPanel>(this, "ID_GRID_PLACE");
  // The full style reaches GiveGridItsStyleOnceSized after the manager has taken the placeholder's
  // slot; the constructor gets only GridStyleBeforeSized's form of it, at the placeholder's
  // minimum size.
  const long style =
      static_cast<long>(wxPG_SPLITTER_AUTO_CENTER | wxPG_DESCRIPTION) | wxBORDER_THEME | wxTAB_TRAVERSAL;
  auto* manager =
      new wxPropertyGridManager(this, kGridId, wxDefaultPosition, place->GetMinSize(), GridStyleBeforeSized(style));
  PutInPlace(place, manager);
  GiveGridItsStyleOnceSized(manager, style);
  // grid_ is the manager's grid; OnInitDialog reaches the manager again through
  // grid_->GetParent().
  grid_ = manager->GetGrid();
  return true;
}

bool CppWizPropertyEffect::OnInitDialog() {
  CppWizardBase::OnInitDialog();
  // SetBoolChoices is static, so these Yes/No labels hold for every property grid in the process.
  wxPropertyGrid::SetBoolChoices(ToWx(u"Yes"), ToWx(u"No"));
  // One entry per grid item in grid order, so an item's parent index points into this vector.
  std::vector<wxPGProperty*> created;
  for (const EffectGridItem& entry : page_->Grid()) {
    const BuiltItem& built = entry.item;
    const wxString label = ToWx(built.label);
    // Names come from the position ("item0", "item1", ...), so they are unique however the labels
    // repeat.
    const wxString name = wxString::Format("item%zu", created.size());
    wxPGProperty* p = nullptr;
    switch (built.row->editor) {
      case ItemEditor::Group: p = new wxPropertyCategory(label, name); break;
      case ItemEditor::YesNo: p = new wxBoolProperty(label, name, false); break;
      case ItemEditor::Unsigned:
      case ItemEditor::UnsignedDisabled:
      case ItemEditor::CycleCount:
        p = new wxUIntProperty(label, name, 0);
        p->SetAttribute(wxPG_ATTR_MIN, 0L);
        // The upper limit matches the uint32_t that ReadGridValues stores.
        p->SetAttribute(wxPG_ATTR_MAX, WXVARIANT(wxULongLong(0xFFFFFFFFull)));
        break;
      case ItemEditor::Range:
      case ItemEditor::UnsignedRange: {
        auto* r = new RangeGridProperty(label, name,
                                        built.row->editor == ItemEditor::Range ? RangeValueType::Float
                                                                               : RangeValueType::Unsigned,
                                        built.code);
        // Zero is refused as input for rows whose zero the page replaces.
        r->Range().SetZeroAllowed(!built.row->zeroReplaced);
        p = r;
        break;
      }
      default: p = new wxStringProperty(label, name); break;
    }
    // An item nests only under an earlier item; a parent index that is negative or not yet created
    // puts it at top level, e.g. parent 5 while three properties exist.
    const bool nested = built.parent >= 0 && static_cast<size_t>(built.parent) < created.size() &&
                        created[static_cast<size_t>(built.parent)];
    if (nested) grid_->AppendIn(created[static_cast<size_t>(built.parent)], p);
    else grid_->Append(p);
    if (built.row->description) p->SetHelpString(ToWx(built.row->description));
    // Items the page does not exchange (and the subset total) are shown only.
    if (built.row->editor != ItemEditor::Group &&
        (!entry.hasField || built.row->editor == ItemEditor::UnsignedDisabled)) {
      grid_->EnableProperty(p, false);
    }
    created.push_back(p);
  }
  // Null for items without a field, so the show and read loops skip headings and shown-only items.
  items_.assign(created.size(), nullptr);
  for (size_t i = 0; i < created.size(); ++i) {
    if (page_->Grid()[i].hasField) items_[i] = created[i];
  }
  ShowGridValues();
  // Clearing after the first fill keeps the page's own values from counting as user edits.
  grid_->ClearModifiedStatus();
  GiveGridRoomForItsItems(static_cast<wxPropertyGridManager*>(grid_->GetParent()));
  grid_->GetParent()->Enable(page_->GridEnabled());
  // BindEffectList installs its own toggle handler; the one set next replaces it, so this order
  // keeps OnToggle as the handler.
  BindEffectList(*list_, *page_);
  list_->SetToggleHandler([this](size_t item, bool checked) { OnToggle(item, checked); });
  list_->ShowFirstChecked();
  return true;
}

// A linear search; null when the field has no item in this kind's grid or its item carries no
// property.
wxPGProperty* CppWizPropertyEffect::ItemOf(EffectField field) const {
  const std::vector<EffectGridItem>& grid = page_->Grid();
  for (size_t i = 0; i < grid.size() && i < items_.size(); ++i) {
    if (items_[i] && grid[i].field == field) return items_[i];
  }
  return nullptr;
}

void CppWizPropertyEffect::ShowGridValues() {
  const std::vector<EffectGridItem>& grid = page_->Grid();
  for (size_t i = 0; i < grid.size() && i < items_.size(); ++i) {
    wxPGProperty* p = items_[i];
    if (!p) continue;
    const EffectGridItem& entry = grid[i];
    // Properties of other types (plain strings) are neither filled nor read.
    if (auto* r = dynamic_cast<RangeGridProperty*>(p)) {
      r->ShowRange(entry.rangeForm, page_->GetRange(entry.field));
    } else if (dynamic_cast<wxBoolProperty*>(p)) {
      // Any nonzero number shows as Yes.
      p->SetValue(page_->GetNumber(entry.field) != 0);
    } else if (dynamic_cast<wxUIntProperty*>(p)) {
      p->SetValue(WXVARIANT(wxULongLong(page_->GetNumber(entry.field))));
    }
  }
  grid_->Refresh();
}

void CppWizPropertyEffect::ReadGridValues() {
  const std::vector<EffectGridItem>& grid = page_->Grid();
  for (size_t i = 0; i < grid.size() && i < items_.size(); ++i) {
    wxPGProperty* p = items_[i];
    if (!p) continue;
    const EffectGridItem& entry = grid[i];
    if (auto* r = dynamic_cast<RangeGridProperty*>(p)) {
      if (IsRangeEditor(entry.item.row->editor)) page_->SetRange(entry.field, r->Range().GetRange());
    } else if (dynamic_cast<wxBoolProperty*>(p)) {
      page_->SetNumber(entry.field, p->GetValue().GetBool() ? 1 : 0);
    } else if (dynamic_cast<wxUIntProperty*>(p)) {
      unsigned long long value = 0;
      // A value that does not convert reads as 0; larger values are clamped, e.g. 5000000000
      // becomes 4294967295.
      if (!p->GetValue().GetAny().GetAs(&value)) value = 0;
      page_->SetNumber(entry.field, static_cast<uint32_t>(std::min<unsigned long long>(value, 0xFFFFFFFFull)));
    }
  }
}

void CppWizPropertyEffect::OnToggle(size_t item, bool checked) {
  // The default timings look at what the grid shows now.
  ReadGridValues();
  // The page may change other checks too (exclusive groups), so every check is sent back to the
  // list, and the grid is redrawn because its timings can follow the ticks.
  page_->SetChecked(item, checked);
  std::vector<bool> checks;
  for (const ValueListItem& i : page_->List().items) checks.push_back(i.checked);
  list_->SetChecks(checks);
  ShowGridValues();
}

bool CppWizPropertyEffect::OnWizardFinish() {
  if (grid_) {
    // Commits the value still in the editor so it is read with the rest.
    grid_->CommitChangesFromEditor();
    ReadGridValues();
  }
  return page_->Finish([this](const std::u16string& question) {
    // Without prompts the answer counts as No.
    return prompts_ && prompts_->Ask(question, PromptButtons::YesNo, PromptIcon::Question) == PromptAnswer::Yes;
  });
}

bool RunEffectPage(wxWindow* parent, PropertyCode code, EffectPageValues& values, UiPrompts* prompts) {
  const uint32_t item = studio::document::property_code::Item(code);
  // Kinds without page text return false without opening a sheet.
  if (!FindEffectPageText(item)) return false;
  nsTolvar::CpsWizardBase sheet(parent, SheetCaption());
  // The kind is set before the page is made, since its constructor looks up the header text by it.
  values.kind = static_cast<EffectPageKind>(item);
  auto* page = new CppWizPropertyEffect(values, prompts);
  page->kind = nsTolvar::WizardPageKind::AutoButtons;
  sheet.AddPage(page);
  if (sheet.DoModal() != nsTolvar::ID_WIZFINISH) return false;
  // The sheet owns the page and is still alive here; `values` changes only after Finish.
  values = page->Page().Values();
  return true;
}

}  // namespace studio::dialogs
