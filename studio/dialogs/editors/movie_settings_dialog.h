// "Customize Movie Resolutions": the video standard whose resolutions the
// ribbon's movie list offers. NTSC, PAL, or Both (neither standard chosen:
// every row).
#pragma once

#include <wx/dialog.h>

class wxRadioButton;

namespace studio::dialogs {

class CdlgMovieSettings : public wxDialog {
 public:
  explicit CdlgMovieSettings(wxWindow* parent);

  // -1 both, 0 NTSC, 1 PAL (anything else shows as both).
  void Fill(int videoFormat);
  int Read() const;
  // Shows the dialog with `videoFormat`; on OK it holds the choice.
  bool Run(int& videoFormat);

 private:
  wxRadioButton* ntsc_ = nullptr;
  wxRadioButton* pal_ = nullptr;
  wxRadioButton* both_ = nullptr;
};

}  // namespace studio::dialogs
