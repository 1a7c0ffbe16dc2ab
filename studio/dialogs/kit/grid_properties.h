// The grid items of the property panes. RangeGridProperty is the string-valued
// item of every number, range, button and font entry: its text is checked and
// put into its normal form whenever it is set, however the grid sets it.
// ChoiceGridProperty is the "None" / current text / "Edit..." list.
#pragma once

#include <wx/event.h>
#include <wx/propgrid/manager.h>
#include <wx/propgrid/props.h>

#include "foundation/ui/wx_text.h"
#include "studio/document/property_code.h"
#include "studio/document/properties/object_values.h"
#include "studio/document/range_text.h"

namespace studio::dialogs {

// Asks the pane to open the editor of the property (the int is its code).
wxDECLARE_EVENT(EVT_EDIT_PROPERTY_REQUEST, wxCommandEvent);

// A grid made with its description box lays that box out on its first resize
// before it knows its own width, which GTK refuses as a negative size. So a
// grid manager is made with `style` less wxPG_DESCRIPTION (GridStyleBeforeSized)
// and, once placed, given its full style here, after a resize.
constexpr long GridStyleBeforeSized(long style) { return style & ~static_cast<long>(wxPG_DESCRIPTION); }
void GiveGridItsStyleOnceSized(wxPropertyGridManager* manager, long style);
// Once the grid holds its items: the description box is given room for its
// caption and three lines of help, which it keeps however the manager is
// resized on the way to its final size (a window manager's framing left it too
// low for its caption, or the first small sizes most of the manager), and the
// manager is kept from less height than the grid asks for its items (as many
// as it shows without scrolling) over that box.
void GiveGridRoomForItsItems(wxPropertyGridManager* manager);

using nsTolvar::FromWx;
using nsTolvar::ToWx;

class RangeGridProperty : public wxStringProperty {
 public:
  enum class Button { None, EditRequest, Font };

  RangeGridProperty(const wxString& label, const wxString& name, studio::document::RangeValueType type, studio::document::PropertyCode code);

  studio::document::PropertyCode Code() const { return code_; }
  studio::document::RangeTextValue& Range() { return range_; }
  const studio::document::RangeTextValue& Range() const { return range_; }
  // Shows a stored value; no change is reported.
  void ShowRange(studio::document::RangeForm form, const scene_model::ValueRange& range);
  void ShowText(const std::u16string& text);
  // The font of a font item (null clears it) and its text.
  void SetFontValue(const platform::LogFont* font);
  const platform::LogFont& Font() const { return font_; }
  // A button; `typing` keeps the text editable beside it.
  void SetButton(Button button, bool typing);

  // The value the item was created with, kept and shown again.
  void KeepCreationValue();
  void ResetToCreationValue();

  bool ValidateValue(wxVariant& value, wxPGValidationInfo& info) const override;
  void OnSetValue() override;
  bool OnEvent(wxPropertyGrid* grid, wxWindow* primary, wxEvent& event) override;

 private:
  void SetOwnValue(const std::u16string& text);

  studio::document::PropertyCode code_;
  studio::document::RangeTextValue range_;
  studio::document::RangeTextValue creation_;
  Button button_ = Button::None;
  platform::LogFont font_;
  bool internalUpdate_ = false;
};

class ChoiceGridProperty : public wxEnumProperty {
 public:
  ChoiceGridProperty(const wxString& label, const wxString& name, const std::u16string& first,
                     const std::u16string& second);
  // The options become first, `text` when it differs, second; `text` is shown.
  void ShowChoice(const std::u16string* text);
  // Back to the two standard options when a custom text is listed.
  void RestoreChoices();
  const std::u16string& Second() const { return second_; }

 private:
  std::u16string first_;
  std::u16string second_;
};

}  // namespace studio::dialogs
