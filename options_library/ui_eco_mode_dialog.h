// Eco mode: the redraw times on mains and on battery.
#pragma once

#include <wx/dialog.h>

#include "options_library/player_settings.h"

class wxCheckBox;
class wxStaticText;
class wxTextCtrl;

namespace mendrix {

class EcoModeDialog : public wxDialog {
 public:
  explicit EcoModeDialog(wxWindow* parent);
  void ResetDefaults();
  // Reads the controls (false after "Enter an integer."), limits, shows.
  bool UpdateControls(bool clamp, bool readControls);
  const EcoValues& values() const { return values_; }

 private:
  void Show();
  EcoValues values_;
  wxCheckBox* mainsOn_ = nullptr;
  wxCheckBox* batteryOn_ = nullptr;
  wxCheckBox* lowBattery_ = nullptr;
  wxTextCtrl* mainsTime_ = nullptr;
  wxTextCtrl* batteryTime_ = nullptr;
  wxStaticText* mainsRate_ = nullptr;
  wxStaticText* batteryRate_ = nullptr;
  bool updating_ = false;
  bool refusing_ = false;
  bool checkPending_ = false;
};

}  // namespace mendrix
