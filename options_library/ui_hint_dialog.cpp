#include "options_library/ui_hint_dialog.h"

#include <wx/checkbox.h>
#include <wx/panel.h>
#include <wx/sizer.h>
#include <wx/statbmp.h>
#include <wx/stattext.h>

#include <algorithm>
#include <string>

#include "options_library/ui_app.h"
#include "options_library/ui_dialog_kit.h"
#include "platform/core/resources.h"

namespace mendrix {

bool IsHintHeading(std::u16string_view line) {
  int letters = 0;
  for (char16_t c : line) {
    if (c >= u'a' && c <= u'z') return false;
    if (c >= u'A' && c <= u'Z') ++letters;
  }
  return letters >= 2;
}

HintDialog::HintDialog(wxWindow* parent, int hintId) {
  LoadLayout(this, parent, "IDD_HINT");
  Control<wxStaticBitmap>(this, "ID_HINT_ICON")->SetBitmap(SharedPictures().hint.Bitmap());
  auto* message = Control<wxPanel>(this, "ID_MESSAGE");
  const std::u16string text = hintId >= 0 ? platform::LoadString(static_cast<uint32_t>(hintId)).value_or(u"") : u"";
  // One text per line: headings bold, the rest regular. Each keeps at least its
  // own best width, so the toolkit never wraps a line again (a long address
  // cannot be broken) and the panel is as high as the lines it really draws.
  const int width = message->GetMinSize().GetWidth();
  auto* column = new wxBoxSizer(wxVERTICAL);
  size_t start = 0;
  while (start <= text.size()) {
    size_t end = text.find(u'\n', start);
    if (end == std::u16string::npos) end = text.size();
    const std::u16string_view line = std::u16string_view(text).substr(start, end - start);
    if (line.find_first_not_of(u' ') == std::u16string_view::npos) {
      if (end < text.size()) AddBlankLine(column, message);
    } else {
      auto* part = new wxStaticText(message, wxID_ANY, wxString());
      if (IsHintHeading(line)) part->SetFont(part->GetFont().Bold());
      part->SetLabelText(ToWx(std::u16string(line)));
      part->Wrap(width);
      part->SetMinSize(TextRoom(part));
      column->Add(part, 0);
    }
    start = end + 1;
  }
  message->SetSizer(column);
  const wxSize needed = column->CalcMin();
  message->SetMinSize(wxSize(std::max(width, needed.GetWidth()), std::max(64, needed.GetHeight())));
  auto* box = Control<wxCheckBox>(this, "ID_DONT_SHOW");
  FindWindow(wxID_OK)->Bind(wxEVT_BUTTON, [this, box](wxCommandEvent&) {
    ticked_ = box->GetValue();
    EndModal(wxID_OK);
  });
  EscapeCancels(this);
  Layout();
  GetSizer()->SetSizeHints(this);
  Centre();
}

}  // namespace mendrix
