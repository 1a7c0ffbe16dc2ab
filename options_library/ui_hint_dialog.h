// A one-time hint: its text with bold headings and the "do not show again" box.
#pragma once

#include <wx/dialog.h>

#include <string_view>

namespace mendrix {

// A hint line shown bold: a heading, written in capitals ("KEEP IN TOUCH").
bool IsHintHeading(std::u16string_view line);

class HintDialog : public wxDialog {
 public:
  HintDialog(wxWindow* parent, int hintId);
  bool ticked() const { return ticked_; }

 private:
  bool ticked_ = false;
};

}  // namespace mendrix
