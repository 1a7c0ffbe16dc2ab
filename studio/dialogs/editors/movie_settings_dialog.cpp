/*
 * Shows a video-format number as three radio buttons and turns the checked button back into that
 * number. Run fills the buttons, fits the dialog, and writes the value back only when the user
 * closes it with OK.
 */
#include "studio/dialogs/editors/movie_settings_dialog.h"

#include <wx/radiobut.h>

#include "studio/dialogs/kit/dialog_kit.h"
#include "studio/document/jobs/movie_output_settings.h"

using namespace studio::document;

namespace studio::dialogs {

CdlgMovieSettings::CdlgMovieSettings(wxWindow* parent) {
  LoadDialogLayout(this, parent, "IDD_MOVIE_SETTINGS");
  ntsc_ = BindControl<wxRadioButton>(this, "ID_NTSC");
  pal_ = BindControl<wxRadioButton>(this, "ID_PAL");
  both_ = BindControl<wxRadioButton>(this, "ID_BOTH");
}

void CdlgMovieSettings::Fill(int videoFormat) {
  const VideoFormatRadios radios = RadiosForVideoFormat(videoFormat);
  ntsc_->SetValue(radios.ntsc);
  pal_->SetValue(radios.pal);
  // Both is checked only when the mapping picks neither standard, and Read never looks at it: the
  // value comes from the other two buttons alone.
  both_->SetValue(!radios.ntsc && !radios.pal);
}

int CdlgMovieSettings::Read() const { return VideoFormatFromRadios({ntsc_->GetValue(), pal_->GetValue()}); }

bool CdlgMovieSettings::Run(int& videoFormat) {
  Fill(videoFormat);
  Fit();
  if (ShowModal() != wxID_OK) return false;
  videoFormat = Read();
  return true;
}

}  // namespace studio::dialogs
