// The picture quality: resolution, multiplier and edge smoothing.
#pragma once

#include <wx/dialog.h>

#include "options_library/player_settings.h"

class wxChoice;
class wxSlider;

namespace mendrix {

// The caller runs this dialog modally and calls Store only after OK; closing it otherwise writes
// nothing.
class QualityDialog : public wxDialog {
 public:
  explicit QualityDialog(wxWindow* parent);
  void ResetDefaults();
  void Store();

 private:
  QualityValues values_;
  // Built once from the stored values; a list's selection is an index into these entries.
  SmoothingChoices fullScreen_;
  SmoothingChoices windowed_;
  wxSlider* resolution_ = nullptr;
  wxSlider* multiplier_ = nullptr;
  wxChoice* fullScreenList_ = nullptr;
  wxChoice* windowedList_ = nullptr;
};

}  // namespace mendrix
