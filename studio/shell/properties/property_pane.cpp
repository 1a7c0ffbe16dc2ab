/*
 * Builds a property grid pane from the rows that BuildPaneItems gives for one pane id, shows the
 * selected object's values through ShowObjectValues (which calls back into the slot setters at the
 * end of the file), and turns each grid edit into a GridItemChange applied to the active document.
 * Two grid managers are stacked in one sizer: a placeholder shown when there is no object to show,
 * and the real grid, of which only one is shown at a time. A load asked for while the grid is
 * still inside one of its own events is deferred: GridEventScope counts those events, and the last
 * one to end queues LoadDeferredObject. The Material pane adds a subset selector above the grid,
 * and the chosen subset is passed along with each load and each change.
 */
#include "studio/shell/properties/property_pane.h"

#include <wx/artprov.h>
#include <wx/propgrid/advprops.h>
#include <wx/sizer.h>

#include <algorithm>

#include "scene_model/object_record.h"
#include "scene_model/studio_texts.h"
#include "studio/document/studio_document.h"
#include "studio/document/properties/grid_change.h"
#include "studio/dialogs/kit/grid_properties.h"

using namespace studio::dialogs;
using namespace studio::document;

namespace studio::shell {

using namespace scene_model;

namespace {

namespace pc = studio::document::property_code;

// The object whose subsets the Material pane's selector lists; one for all panes.
const CdxDataObject* g_selectorObject = nullptr;

// Properties carry their code as an integer kept in the client-data pointer, stored by SetCode.
// Group rows are never given one.
PropertyCode CodeOf(const wxPGProperty* p) {
  return static_cast<PropertyCode>(reinterpret_cast<uintptr_t>(p->GetClientData()));
}

void SetCode(wxPGProperty* p, PropertyCode code) { p->SetClientData(reinterpret_cast<void*>(uintptr_t{code})); }

// A colour property's value may hold a plain wxColour or a wxColourPropertyValue, so both forms
// are read.
wxColour ColourOf(const wxPGProperty* p) {
  wxVariant v = p->GetValue();
  wxColour c;
  if (v.GetType() == wxS("wxColour")) {
    c << v;
  } else {
    wxColourPropertyValue cpv;
    cpv << v;
    c = cpv.m_colour;
  }
  return c;
}

// A value that cannot be read as a number gives 0, and values above 32 bits clamp: 0x100000000
// reads as 0xFFFFFFFF.
uint32_t UnsignedOf(const wxPGProperty* p) {
  unsigned long long v = 0;
  if (!p->GetValue().GetAny().GetAs(&v)) return 0;
  return v > 0xFFFFFFFFull ? 0xFFFFFFFFu : static_cast<uint32_t>(v);
}

std::u16string ObjectLabel(const std::u16string& name) { return u"Object - " + name; }

// The grid of a pane. The grid keeps its description box's height across a
// resize, so a box laid out while the pane was tall would take most of a
// short pane; after each resize the box keeps a few lines, at most a third
// of the grid, and leaves the rest to the rows.
class PaneGridManager : public wxPropertyGridManager {
 public:
  PaneGridManager(wxWindow* parent, wxWindowID id, const wxSize& size, long style)
      : wxPropertyGridManager(parent, id, wxDefaultPosition, size, style) {
    Bind(wxEVT_SIZE, &PaneGridManager::OnSized, this);
  }

  // Five text lines, or a third of the client height if that is smaller: with a 16-pixel character
  // and a 120-pixel client this is min(80, 40) = 40.
  int WantedDescBoxHeight() const { return std::min(GetCharHeight() * 5, GetClientSize().y / 3); }

 private:
  void OnSized(wxSizeEvent& event) {
    // The manager lays itself out first, and the description box height is then overridden with
    // the pane's own rule.
    OnResize(event);
    // Narrower or lower than the box's margins, GTK would be asked for negative sizes.
    const wxSize client = GetClientSize();
    if (HasFlag(wxPG_DESCRIPTION) && client.x >= FromDIP(32) && client.y >= FromDIP(32))
      SetDescBoxHeight(WantedDescBoxHeight());
  }
};

wxPropertyGridManager* NewGridManager(wxWindow* parent, wxWindowID id, long style) {
  auto* grid = new PaneGridManager(parent, id, parent->FromDIP(wxSize(200, 300)), GridStyleBeforeSized(style));
  GiveGridItsStyleOnceSized(grid, style);
  // The box gets its height at once, so the first layout already follows the same rule as every
  // resize.
  grid->SetDescBoxHeight(grid->WantedDescBoxHeight());
  return grid;
}

}  // namespace

PropertyPane::PropertyPane(wxWindow* parent, uint32_t paneId, PropertyPaneOwner* owner)
    : wxPanel(parent, wxID_ANY), paneId_(paneId), owner_(owner) {
  // Order down the pane is the label, then the selector (Material pane only), the toolbar, and the
  // two grids, both stretching; hiding the placeholder gives all the stretch to the grid.
  auto* sizer = new wxBoxSizer(wxVERTICAL);
  label_ = new wxStaticText(this, kLabelId, wxString());
  sizer->Add(label_, 0, wxEXPAND | wxALL, 2);
  if (paneId == static_cast<uint32_t>(PropertyPaneKind::Material)) {
    selector_ = new wxChoice(this, kSubsetSelectorId);
    sizer->Add(selector_, 0, wxEXPAND);
    selector_->Bind(wxEVT_CHOICE, &PropertyPane::OnSelectMaterialSubset, this);
  }
  toolbar_ = new wxToolBar(this, kToolbarId, wxDefaultPosition, wxDefaultSize, wxTB_HORIZONTAL | wxTB_FLAT);
  toolbar_->SetToolBitmapSize(wxSize(16, 16));
  toolbar_->AddTool(kExpandAllCommand, wxS("Expand All"),
                    wxArtProvider::GetBitmap(wxART_GO_DOWN, wxART_TOOLBAR, wxSize(16, 16)),
                    wxS("Expand all property groups."));
  toolbar_->AddCheckTool(kSortCommand, wxS("Sorted List or Grouped"),
                         wxArtProvider::GetBitmap(wxART_LIST_VIEW, wxART_TOOLBAR, wxSize(16, 16)), wxNullBitmap,
                         wxS("Switch between a single sorted list or grouped by category list."));
  toolbar_->Realize();
  sizer->Add(toolbar_, 0, wxEXPAND);
  // A value cut at the column's width shows whole in its tooltip.
  const long style = wxPG_SPLITTER_AUTO_CENTER | wxPG_DESCRIPTION | wxPG_TOOLTIPS;
  placeholder_ = NewGridManager(this, kPlaceholderId, style);
  grid_ = NewGridManager(this, kGridId, style);
  // Each manager needs a page before any property can be appended to it.
  placeholder_->AddPage();
  grid_->AddPage();
  sizer->Add(placeholder_, 1, wxEXPAND);
  sizer->Add(grid_, 1, wxEXPAND);
  SetSizer(sizer);
  placeholder_->Hide();

  // Properties are built before the handlers are bound, so filling in the initial values raises no
  // change events here.
  BuildPropertyGroups();

  Bind(wxEVT_SIZE, &PropertyPane::OnSize, this);
  Bind(wxEVT_TOOL, &PropertyPane::OnExpandAll, this, kExpandAllCommand);
  Bind(wxEVT_TOOL, &PropertyPane::OnSortProperties, this, kSortCommand);
  Bind(wxEVT_UPDATE_UI, &PropertyPane::OnUpdateSortProperties, this, kSortCommand);
  grid_->Bind(wxEVT_PG_CHANGING, &PropertyPane::OnPropertyChanging, this);
  grid_->Bind(wxEVT_PG_CHANGED, &PropertyPane::OnPropertyChanged, this);
  Bind(EVT_EDIT_PROPERTY_REQUEST, &PropertyPane::OnEditPropertyRequest, this);
}

// Items come in build order, and each parent index points to an earlier item. Slots map items into
// items_, and the values held once every item exists become the creation values that
// ResetToCreationValues restores.
void PropertyPane::BuildPropertyGroups() {
  wxPropertyGrid::SetBoolChoices(ToWx(g_strYes), ToWx(g_strNo));
  wxPropertyGrid::RegisterAdditionalEditors();
  const std::vector<BuiltItem> built = BuildPaneItems(paneId_);
  std::vector<wxPGProperty*> created(built.size(), nullptr);
  for (size_t i = 0; i < built.size(); ++i) {
    wxPGProperty* p = CreateItem(built[i], static_cast<int>(i));
    // The parent must come before the child; otherwise created[parent] would still be null.
    if (built[i].parent >= 0) grid_->AppendIn(created[static_cast<size_t>(built[i].parent)], p);
    else grid_->Append(p);
    created[i] = p;
    p->SetHelpString(ToWx(built[i].row->description));
    if (built[i].slot != kSlotNone) items_[static_cast<size_t>(built[i].slot)] = p;
    const ItemEditor editor = built[i].row->editor;
    if (editor == ItemEditor::ReadOnlyText || editor == ItemEditor::UnsignedDisabled) grid_->EnableProperty(p, false);
    if (editor == ItemEditor::AlphaSpin) {
      p->SetAttribute(wxPG_ATTR_MIN, 0L);
      p->SetAttribute(wxPG_ATTR_MAX, 255L);
      p->SetEditor(wxPGEditor_SpinCtrl);
    } else if (editor == ItemEditor::Unsigned || editor == ItemEditor::CycleCount) {
      p->SetAttribute(wxPG_ATTR_MIN, 0L);
      // The upper bound matches the clamp in UnsignedOf, so the grid never holds a value the
      // change path would cut.
      p->SetAttribute(wxPG_ATTR_MAX, WXVARIANT(wxULongLong(0xFFFFFFFFull)));
    }
  }
  for (wxPGProperty* p : created) {
    // Range properties keep their own creation value, and categories have none, so only the
    // remaining items go into creationValues_.
    if (auto* r = dynamic_cast<RangeGridProperty*>(p)) r->KeepCreationValue();
    else if (!p->IsCategory()) creationValues_.emplace_back(p, p->GetValue());
  }
  grid_->ExpandAll();
}

// Choice properties are cleared to no choice rather than reset to a stored value, which is why the
// second loop skips them.
void PropertyPane::ResetToCreationValues() {
  for (wxPGProperty* p : items_) {
    if (auto* r = dynamic_cast<RangeGridProperty*>(p)) r->ResetToCreationValue();
    else if (auto* choice = dynamic_cast<ChoiceGridProperty*>(p)) choice->ShowChoice(nullptr);
  }
  for (auto& [p, value] : creationValues_)
    if (!dynamic_cast<ChoiceGridProperty*>(p)) p->SetValue(value);
}

wxPGProperty* PropertyPane::CreateItem(const BuiltItem& item, int index) {
  const wxString label = ToWx(item.label);
  // Names built from the build index, such as "item3", keep every property name in the grid
  // unique.
  const wxString name = wxString::Format(wxS("item%d"), index);
  const PropertyRow& row = *item.row;
  wxPGProperty* p = nullptr;
  switch (row.editor) {
    case ItemEditor::Group: p = new wxPropertyCategory(label, name); break;
    case ItemEditor::Text:
    case ItemEditor::ReadOnlyText: p = new wxStringProperty(label, name); break;
    case ItemEditor::YesNo: p = new wxBoolProperty(label, name, false); break;
    case ItemEditor::OptionList: {
      wxPGChoices choices;
      for (const std::u16string& t : OptionTexts(row.options)) choices.Add(ToWx(t));
      p = new wxEnumProperty(label, name, choices);
      break;
    }
    case ItemEditor::Unsigned:
    case ItemEditor::UnsignedDisabled:
    case ItemEditor::AlphaSpin:
    case ItemEditor::CycleCount: p = new wxUIntProperty(label, name, row.initial); break;
    case ItemEditor::Colour:
      // The row's initial colour is packed as 0xRRGGBB here: 0x336699 gives red 0x33, green 0x66
      // and blue 0x99.
      p = new wxColourProperty(label, name,
                               wxColour((row.initial >> 16) & 0xFF, (row.initial >> 8) & 0xFF, row.initial & 0xFF));
      break;
    case ItemEditor::Range:
    case ItemEditor::UnsignedRange: {
      auto* r = new RangeGridProperty(
          label, name, row.editor == ItemEditor::Range ? RangeValueType::Float : RangeValueType::Unsigned, item.code);
      // Zero stays a valid entry unless the row replaces zero with another value.
      r->Range().SetZeroAllowed(!row.zeroReplaced);
      // A nonzero initial value shows as a plain range from that value to itself.
      if (row.initial) r->ShowRange(RangeForm::Plain, ValueRange::Of(row.initial, row.initial));
      p = r;
      break;
    }
    case ItemEditor::Choice: p = new ChoiceGridProperty(label, name, g_strNone, g_strEdit); break;
    case ItemEditor::EditButton:
    case ItemEditor::TypedEditButton:
    case ItemEditor::FontButton: {
      auto* r = new RangeGridProperty(label, name, RangeValueType::Text, item.code);
      r->SetButton(row.editor == ItemEditor::FontButton ? RangeGridProperty::Button::Font
                                                        : RangeGridProperty::Button::EditRequest,
                   row.editor == ItemEditor::TypedEditButton);
      p = r;
      break;
    }
  }
  if (row.editor != ItemEditor::Group) SetCode(p, item.code);
  return p;
}

// Slots outside 0..kSlotCount-1 give null, and Has reports exactly that.
wxPGProperty* PropertyPane::Item(int slot) const {
  return slot >= 0 && slot < kSlotCount ? items_[static_cast<size_t>(slot)] : nullptr;
}

void PropertyPane::ShowObjectName(const std::u16string* name) {
  label_->SetLabel(name ? ToWx(ObjectLabel(*name)) : wxString());
}

PropertyPane::GridEventScope::~GridEventScope() {
  // Only the outermost scope acts, and only when a load was deferred; the load then runs after the
  // current event has finished.
  if (--pane_.gridEvents_ > 0 || !pane_.loadDeferred_) return;
  pane_.CallAfter(&PropertyPane::LoadDeferredObject);
}

void PropertyPane::LoadDeferredObject() {
  // Checked again because another grid event may have started between CallAfter and this call.
  if (!loadDeferred_ || gridEvents_ > 0) return;
  loadDeferred_ = false;
  const bool force = deferredForce_;
  deferredForce_ = false;
  // The selection as it stands now: what was passed in may be gone meanwhile.
  PropertyEditTarget* document = owner_ ? owner_->ActiveDocument() : nullptr;
  if (!document) {
    LoadObject(nullptr, nullptr, nullptr, force);
    return;
  }
  LoadObject(document->CurrentScene(), document->Record(), document->SelectedObject(), force);
}

// When force is set, the Material selector is refilled even if the object is the same one the
// selector already lists.
void PropertyPane::LoadObject(const CdxDataScene* scene, const CdxDataFile* document, CdxDataObject* object,
                              bool force) {
  if (gridEvents_ > 0) {
    // New values and option lists would take away the editor the grid is
    // still handling.
    loadDeferred_ = true;
    // Force accumulates, so a forced request merged with a plain one still forces.
    deferredForce_ = deferredForce_ || force;
    return;
  }
  // With no object, or with a light on the TextOverlay pane, the pane clears everything and shows
  // the placeholder instead of the grid.
  if (!object || (IsLight(*object) && paneId_ == static_cast<uint32_t>(PropertyPaneKind::TextOverlay))) {
    g_selectorObject = nullptr;
    if (selector_) {
      selector_->Clear();
      selectorEntries_.clear();
    }
    ShowObjectName(nullptr);
    ResetToCreationValues();
    bool gridHadKeyboard = false;
    // Walks from the focused window up through its parents to find whether the keyboard was
    // anywhere inside the grid.
    for (wxWindow* w = wxWindow::FindFocus(); w && !gridHadKeyboard; w = w->GetParent()) gridHadKeyboard = w == grid_;
    grid_->Hide();
    placeholder_->Show();
    LayOutGrids();
    // A hidden grid would keep the keyboard, and Ctrl+Z and Ctrl+Y with it.
    if (wxWindow* home = gridHadKeyboard && owner_ ? owner_->KeyboardHome() : nullptr) home->SetFocus();
    return;
  }
  ShowObjectName(&object->name);
  if (paneId_ == static_cast<uint32_t>(PropertyPaneKind::Material)) {
    // The selector is refilled only for a new object or a forced load; otherwise the subset
    // follows the entry the user left chosen.
    if (object != g_selectorObject || force) {
      // Reset first, so the fill starts from no subset: -1 reaches FillMaterialSubsetEntries as
      // 0xFFFF.
      currentSubset_ = -1;
      currentSubset_ = FillSubsetSelector(object);
      g_selectorObject = object;
    } else if (selector_) {
      if (const auto key = SubsetOfEntry(selectorEntries_, selector_->GetSelection())) currentSubset_ = *key;
    }
  }
  ObjectShowContext context;
  context.scene = scene;
  context.document = document;
  // A currentSubset_ of -1 (no subset) becomes 0xFFFF here.
  context.subset = static_cast<uint16_t>(currentSubset_);
  ShowObjectValues(*object, context, *this);
  // Values that were just loaded must not count as user edits.
  grid_->GetGrid()->ClearModifiedStatus();
  placeholder_->Hide();
  grid_->Show();
  grid_->GetGrid()->Refresh();
  LayOutGrids();
}

void PropertyPane::OnSize(wxSizeEvent&) { LayOutGrids(); }

void PropertyPane::LayOutGrids() {
  // A pane too small to show anything leaves the grids as they were: laid out
  // narrower than their description box's margins they ask GTK for negative sizes.
  const wxSize client = GetClientSize();
  if (client.x < FromDIP(32) || client.y < FromDIP(32)) return;
  Layout();
  // Only a shown grid tall enough for the box's margins gets its box resized.
  for (wxPropertyGridManager* grid : {placeholder_, grid_}) {
    auto* paneGrid = static_cast<PaneGridManager*>(grid);
    if (paneGrid->IsShown() && paneGrid->GetClientSize().y >= FromDIP(32))
      paneGrid->SetDescBoxHeight(paneGrid->WantedDescBoxHeight());
  }
}

uint16_t PropertyPane::FillSubsetSelector(CdxDataObject* object) {
  // 0xFFFF, meaning no subset, both when there is no selector and when there is no object.
  if (!selector_) return 0xFFFF;
  selector_->Clear();
  selectorEntries_.clear();
  if (!object) return 0xFFFF;
  SubsetEntries entries = FillMaterialSubsetEntries(*object, static_cast<uint16_t>(currentSubset_), false);
  for (const SubsetEntry& e : entries.entries) selector_->Append(ToWx(e.text));
  selectorEntries_ = std::move(entries.entries);
  // The key returned is the subset the selection stands for, which may differ from the subset
  // passed in.
  selector_->SetSelection(entries.selected);
  return entries.key;
}

void PropertyPane::OnSelectMaterialSubset(wxCommandEvent&) {
  // The entry's own subset key; no selection chooses nothing.
  const auto key = SubsetOfEntry(selectorEntries_, selector_->GetSelection());
  if (!key) return;
  currentSubset_ = *key;
  // When the owner refuses the subset, the selector falls back to its first entry while
  // currentSubset_ keeps the key that was refused.
  if (owner_ && !owner_->SelectMaterialSubset(*key)) selector_->SetSelection(0);
}

void PropertyPane::OnPropertyChanging(wxPropertyGridEvent& event) {
  // The choice shown before, put back when "Edit..." is chosen. Vetoing that
  // choice instead would make the grid treat it as a refused value and hold a
  // message box of its own open while the editor runs.
  if (auto* choice = dynamic_cast<ChoiceGridProperty*>(event.GetProperty())) shownChoice_ = choice->GetChoiceSelection();
}

// Returns true only when the new choice is the property's second label, the "Edit..." text given
// when the property was made. In that case the grid must not be treated as changed, and the edit
// request is queued instead.
bool PropertyPane::TakeEditChoice(wxPGProperty* p) {
  auto* choice = dynamic_cast<ChoiceGridProperty*>(p);
  if (!choice) return false;
  const int index = choice->GetChoiceSelection();
  const wxPGChoices& options = choice->GetChoices();
  if (index < 0 || static_cast<unsigned>(index) >= options.GetCount() ||
      FromWx(options.GetLabel(static_cast<unsigned>(index))) != choice->Second())
    return false;
  // "Edit..." asks for the editor and keeps the value shown; the editor opens
  // once the grid's event has returned.
  if (shownChoice_ >= 0 && static_cast<unsigned>(shownChoice_) < options.GetCount() && shownChoice_ != index)
    choice->SetChoiceSelection(shownChoice_);
  // The open editor is redrawn so that it stops showing "Edit...".
  if (grid_->GetGrid()->GetSelection() == choice) grid_->GetGrid()->RefreshEditor();
  auto* request = new wxCommandEvent(EVT_EDIT_PROPERTY_REQUEST);
  request->SetInt(static_cast<int>(CodeOf(choice)));
  wxQueueEvent(this, request);
  return true;
}

void PropertyPane::OnPropertyChanged(wxPropertyGridEvent& event) {
  wxPGProperty* p = event.GetProperty();
  if (!p || p->IsCategory()) return;
  // While this scope lives, any LoadObject triggered by applying the change is deferred until the
  // event ends.
  const GridEventScope inGridEvent(*this);
  if (TakeEditChoice(p)) return;
  GridItemChange change;
  change.code = CodeOf(p);
  if (auto* r = dynamic_cast<RangeGridProperty*>(p)) {
    change.kind = GridItemKind::Range;
    change.range = &r->Range();
    change.font = &r->Font();
    change.value = PropertyValue(FromWx(p->GetValueAsString()));
  } else if (dynamic_cast<wxColourProperty*>(p)) {
    const wxColour c = ColourOf(p);
    change.kind = GridItemKind::Colour;
    // Packed with red in the low byte: red 0x12, green 0x34 and blue 0x56 give 0x563412. SetColour
    // unpacks in the same order.
    change.colorref = static_cast<uint32_t>(c.Red()) | (static_cast<uint32_t>(c.Green()) << 8) |
                      (static_cast<uint32_t>(c.Blue()) << 16);
  } else if (dynamic_cast<wxBoolProperty*>(p)) {
    change.value = PropertyValue(p->GetValue().GetBool() ? kVariantTrue : kVariantFalse);
  } else if (dynamic_cast<wxUIntProperty*>(p)) {
    change.value = PropertyValue(UnsignedOf(p));
  } else {
    change.value = PropertyValue(FromWx(p->GetValueAsString()));
  }
  // Only the Material pane applies a change to a subset; the other panes pass -1.
  const int32_t subset = paneId_ == static_cast<uint32_t>(PropertyPaneKind::Material) ? currentSubset_ : -1;
  ApplyGridPropertyChange(change, owner_ ? owner_->ActiveDocument() : nullptr, true, this, subset);

  switch (pc::Item(change.code)) {
    case 0x10001:
      // A text change of this item also renames the label above the grid.
      if (const auto* name = change.value.Text()) ShowObjectName(name);
      break;
    case 0x2000001:
      // The shown range is replaced by its snapped form, so the grid displays the value after
      // snapping.
      if (auto* r = dynamic_cast<RangeGridProperty*>(p)) r->ShowRange(RangeForm::Plain, SnapQuantity(r->Range().GetRange()));
      break;
    case 0x10000E:
      // New options drop the grid's editor of the item, which is still inside
      // its own event.
      if (change.value.Text() && *change.value.Text() == g_strNone)
        CallAfter([this] {
          if (auto* choice = dynamic_cast<ChoiceGridProperty*>(Item(kSlotOverlayText))) choice->RestoreChoices();
        });
      UpdateDependentItems(change.code, change.value, *this);
      break;
    default:
      UpdateDependentItems(change.code, change.value, *this);
      break;
  }
}

void PropertyPane::OnEditPropertyRequest(wxCommandEvent& event) {
  PropertyEditTarget* document = owner_ ? owner_->ActiveDocument() : nullptr;
  if (document) document->EditPropertyWithDialog(0xFFFF, static_cast<PropertyCode>(event.GetInt()), nullptr);
}

// Both grids are expanded, so switching between them shows the same state.
void PropertyPane::OnExpandAll(wxCommandEvent&) {
  grid_->ExpandAll();
  placeholder_->ExpandAll();
}

void PropertyPane::OnSortProperties(wxCommandEvent&) {
  // Toggles each grid's grouping: a grid whose categories are hidden gets them back, and a grouped
  // grid becomes one list.
  for (wxPropertyGridManager* g : {grid_, placeholder_})
    g->GetGrid()->EnableCategories(g->GetGrid()->HasFlag(wxPG_HIDE_CATEGORIES));
}

void PropertyPane::OnUpdateSortProperties(wxUpdateUIEvent& event) {
  // The tool shows as checked while categories are hidden, meaning the list is sorted.
  event.Check(grid_->GetGrid()->HasFlag(wxPG_HIDE_CATEGORIES));
}

bool PropertyPane::Has(int slot) const { return Item(slot) != nullptr; }

// How the text is shown depends on the property kind: as a choice, as an option of an enum, as
// range text, or as a plain string value.
void PropertyPane::SetText(int slot, const std::u16string& text) {
  wxPGProperty* p = Item(slot);
  if (auto* choice = dynamic_cast<ChoiceGridProperty*>(p)) {
    choice->ShowChoice(&text);
  } else if (auto* options = dynamic_cast<wxEnumProperty*>(p)) {
    // A value no option names shows empty rather than the last object's.
    const int index = options->GetChoices().Index(ToWx(text));
    // Clearing the value, rather than keeping the previous selection, stops the last object's
    // option from staying on screen.
    if (index >= 0) options->SetChoiceSelection(index);
    else options->SetValueToUnspecified();
  } else if (auto* r = dynamic_cast<RangeGridProperty*>(p)) {
    r->ShowText(text);
  } else {
    p->SetValue(wxVariant(ToWx(text)));
  }
}

void PropertyPane::SetYesNo(int slot, bool yes) { Item(slot)->SetValue(wxVariant(yes)); }

void PropertyPane::SetUnsigned(int slot, uint32_t value) {
  // Stored as wxULongLong, the same variant type used for the Unsigned rows' maximum.
  Item(slot)->SetValue(WXVARIANT(wxULongLong(value)));
}

void PropertyPane::SetColour(int slot, uint32_t colorref) {
  wxVariant v;
  // The argument here is a colorref with red in the low byte, unlike the 0xRRGGBB initial value
  // used in CreateItem.
  v << wxColour(colorref & 0xFF, (colorref >> 8) & 0xFF, (colorref >> 16) & 0xFF);
  Item(slot)->SetValue(v);
}

void PropertyPane::SetRange(int slot, RangeForm form, const ValueRange& range) {
  if (auto* r = dynamic_cast<RangeGridProperty*>(Item(slot))) r->ShowRange(form, range);
}

void PropertyPane::SetFont(int slot, const platform::LogFont* font) {
  if (auto* r = dynamic_cast<RangeGridProperty*>(Item(slot))) r->SetFontValue(font);
}

// Showing an item means clearing its hidden flag in the grid.
void PropertyPane::Show(int slot, bool shown) { grid_->HideProperty(Item(slot), !shown); }

void PropertyPane::Enable(int slot, bool enabled) { grid_->EnableProperty(Item(slot), enabled); }

}  // namespace studio::shell
