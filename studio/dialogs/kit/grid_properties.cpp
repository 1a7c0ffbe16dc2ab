/*
 * Helps property grid managers get sizes GTK accepts, and defines the grid item types of the
 * property panes. RangeGridProperty keeps a RangeTextValue beside the wx string value. Text the
 * grid sets is parsed into that range and rewritten in its normal form. The item's own updates go
 * through SetOwnValue, whose flag keeps OnSetValue from parsing them again. Its optional button
 * either queues EVT_EDIT_PROPERTY_REQUEST with the property code or opens a font dialog.
 * ChoiceGridProperty rebuilds its choices from two fixed options and an optional current text.
 */
#include "studio/dialogs/kit/grid_properties.h"

#include <wx/fontdlg.h>
#include <wx/propgrid/propgrid.h>

#include <algorithm>

#include "foundation/ui/wx_font.h"
#include "platform/core/text.h"

using namespace studio::document;

namespace studio::dialogs {

void GiveGridItsStyleOnceSized(wxPropertyGridManager* manager, long style) {
  // The manager is laid out at its placed size before the description flag is added.
  manager->SendSizeEvent();
  manager->SetWindowStyleFlag(style);
}

void GiveGridRoomForItsItems(wxPropertyGridManager* manager) {
  // The box is four text lines high plus 8 DIP; text 15 px high at 100% scale gives 68 px.
  const int box = manager->GetCharHeight() * 4 + manager->FromDIP(8);
  manager->SetDescBoxHeight(box, true);
  // Told before the manager's own handling of each resize, which then sizes the box so.
  manager->Bind(wxEVT_SIZE, [manager, box](wxSizeEvent& event) {
    manager->SetDescBoxHeight(box, false);
    event.Skip();
  });
  // The box, the splitter and the borders, as the manager has just laid them out.
  wxPropertyGrid* grid = manager->GetGrid();
  // Clamped at 0 for a grid not yet laid out taller than its manager.
  const int rest = std::max(0, manager->GetSize().y - grid->GetSize().y);
  // Cleared so that the best size counts the items just added.
  grid->InvalidateBestSize();
  wxSize least = manager->GetMinSize();
  // Width -1 never wins in IncTo, so only the height can rise.
  least.IncTo(wxSize(-1, grid->GetBestSize().y + rest));
  manager->SetMinSize(least);
}

using namespace scene_model;

wxDEFINE_EVENT(EVT_EDIT_PROPERTY_REQUEST, wxCommandEvent);

namespace {

void QueueEditRequest(wxWindow* from, PropertyCode code) {
  // The event is queued, not processed at once, so the pane handles it after the grid's button
  // handling returns; wxQueueEvent takes ownership of it.
  auto* event = new wxCommandEvent(EVT_EDIT_PROPERTY_REQUEST);
  event->SetInt(static_cast<int>(code));
  wxQueueEvent(from, event);
}

}  // namespace

RangeGridProperty::RangeGridProperty(const wxString& label, const wxString& name, RangeValueType type,
                                     PropertyCode code)
    : wxStringProperty(label, name, wxString()), code_(code), range_(type) {
  // Stores the property code as pointer-sized client data.
  SetClientData(reinterpret_cast<void*>(static_cast<uintptr_t>(code)));
  // Text items start empty; the other types show their range's starting text.
  if (type != RangeValueType::Text) SetOwnValue(range_.Text());
}

void RangeGridProperty::SetOwnValue(const std::u16string& text) {
  // The flag marks this SetValue as the item's own, so OnSetValue leaves the text as given.
  internalUpdate_ = true;
  SetValue(wxVariant(ToWx(text)));
  internalUpdate_ = false;
}

void RangeGridProperty::ShowRange(RangeForm form, const ValueRange& range) {
  ShowRangeForm(range_, form, range);
  SetOwnValue(range_.Text());
}

void RangeGridProperty::ShowText(const std::u16string& text) { SetOwnValue(text); }

void RangeGridProperty::SetFontValue(const platform::LogFont* font) {
  // A null font clears the item to a default LogFont.
  font_ = font ? *font : platform::LogFont{};
  SetOwnValue(FontValueText(font_, platform::kDefaultPixelsPerInch));
}

void RangeGridProperty::SetButton(Button button, bool typing) {
  button_ = button;
  // Without typing the text is read-only and only the button changes the value; Button::None
  // leaves the editor as it was.
  if (button != Button::None) SetEditor(wxPGEditor_TextCtrlAndButton);
  ChangeFlag(wxPG_PROP_NOEDITOR, !typing);
}

bool RangeGridProperty::ValidateValue(wxVariant& value, wxPGValidationInfo& info) const {
  if (range_.Type() == RangeValueType::Text) return true;
  // Parses a copy, because validation is const and must not change the range. On success the grid
  // receives the normalised text.
  RangeTextValue typed = range_;
  if (const auto error = typed.ParseRangeText(FromWx(value.GetString()))) {
    info.SetFailureMessage(ToWx(error->message));
    return false;
  }
  value = wxVariant(ToWx(typed.Text()));
  return true;
}

void RangeGridProperty::KeepCreationValue() { creation_ = range_; }

void RangeGridProperty::ResetToCreationValue() {
  range_ = creation_;
  // The font is cleared too, since the creation value holds only the range.
  font_ = platform::LogFont{};
  SetOwnValue(range_.Text());
}

void RangeGridProperty::OnSetValue() {
  // The grid may set a value without reading it through StringToValue, so the
  // text is read here as well; a refused text leaves the value shown before.
  if (internalUpdate_ || range_.Type() == RangeValueType::Text) return;
  const std::u16string text = FromWx(m_value.GetString());
  // Parses only text that differs from the range's. A refused parse leaves the range unchanged, so
  // the next line shows its old text again.
  if (text != range_.Text()) range_.ParseRangeText(text);
  m_value = wxVariant(ToWx(range_.Text()));
}

bool RangeGridProperty::OnEvent(wxPropertyGrid* grid, wxWindow* primary, wxEvent& event) {
  if (!grid->IsMainButtonEvent(event)) return wxStringProperty::OnEvent(grid, primary, event);
  if (button_ == Button::EditRequest) {
    QueueEditRequest(grid, code_);
    // The click changes no value here; the pane opens the editor once the queued request arrives.
    return false;
  }
  if (button_ == Button::Font) {
    wxFontData data;
    data.SetInitialFont(nsTolvar::WxFontFromLogFont(font_));
    // Effects are turned off, so only face, size and style are offered.
    data.EnableEffects(false);
    wxFontDialog dialog(grid, data);
    if (dialog.ShowModal() != wxID_OK) return false;
    font_ = nsTolvar::LogFontFromWx(dialog.GetFontData().GetChosenFont());
    // Returning true tells the grid that the click changed the value.
    SetValueInEvent(wxVariant(ToWx(FontValueText(font_, platform::kDefaultPixelsPerInch))));
    return true;
  }
  return false;
}

ChoiceGridProperty::ChoiceGridProperty(const wxString& label, const wxString& name, const std::u16string& first,
                                       const std::u16string& second)
    : wxEnumProperty(label, name), first_(first), second_(second) {
  ShowChoice(nullptr);
}

void ChoiceGridProperty::ShowChoice(const std::u16string* text) {
  wxPGChoices choices;
  // The first option is shown when `text` is null or not among the options.
  int shown = 0;
  for (const std::u16string& option : ChoiceOptions(first_, second_, text)) {
    // Read before Add, the count is the index this option will get.
    if (text && option == *text) shown = static_cast<int>(choices.GetCount());
    choices.Add(ToWx(option));
  }
  SetChoices(choices);
  SetChoiceSelection(shown);
}

void ChoiceGridProperty::RestoreChoices() {
  // More than two choices means a custom text is listed between the standard options.
  if (GetChoices().GetCount() > 2) ShowChoice(nullptr);
}

}  // namespace studio::dialogs
