/*
 * Runs the eco mode dialog: it loads the redraw values from the library state into values_, lets
 * the user change the two on/off flags, the low-battery flag and the two times, and writes them
 * back on OK. Every control event goes through UpdateControls, which reads the controls into
 * values_, checks and clamps the times, then calls Show to write values_ back to the controls. The
 * flags updating_, refusing_ and checkPending_ keep these round trips from starting each other
 * again.
 */
#include "options_library/ui_eco_mode_dialog.h"

#include <wx/checkbox.h>
#include <wx/sizer.h>
#include <wx/spinbutt.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/valtext.h>

#include <utility>

#include "options_library/library_state.h"
#include "options_library/ui_app.h"
#include "options_library/ui_dialog_kit.h"

namespace mendrix {

EcoModeDialog::EcoModeDialog(wxWindow* parent) {
  LoadLayout(this, parent, "IDD_ECO_MODE");
  for (const char* name : {"ID_RATE_GROUP", "ID_BATTERY_GROUP", "ID_POWER_GROUP"}) SetBoxBold(this, name);
  mainsOn_ = Control<wxCheckBox>(this, "ID_MAINS_ON");
  batteryOn_ = Control<wxCheckBox>(this, "ID_BATTERY_ON");
  lowBattery_ = Control<wxCheckBox>(this, "ID_LOW_BATTERY");
  mainsTime_ = Control<wxTextCtrl>(this, "ID_MAINS_TIME");
  batteryTime_ = Control<wxTextCtrl>(this, "ID_BATTERY_TIME");
  mainsRate_ = Control<wxStaticText>(this, "ID_MAINS_RATE");
  batteryRate_ = Control<wxStaticText>(this, "ID_BATTERY_RATE");
  values_ = ReadEcoValues(State().info);
  // Fills the controls from the stored values without reading them, since the controls are still
  // empty at this point.
  UpdateControls(true, false);

  // Binds one spin button to one time field through a member pointer, so both spins share the same
  // code.
  const auto bindSpin = [this](const char* name, int EcoValues::*time) {
    auto* spin = Control<wxSpinButton>(this, name);
    spin->SetRange(-32768, 32767);
    const auto step = [this, time](int delta) {
      // Reads the typed text first, so the step starts from what the user sees; if that text does
      // not parse, the click does nothing.
      if (!UpdateControls(false, true)) return;
      values_.*time = SpinRedrawTime(values_.*time, delta);
      UpdateControls(true, false);
    };
    // Vetoing keeps the button's own position unchanged, so only values_ holds the time; up passes
    // -1 and down passes 1 to SpinRedrawTime.
    spin->Bind(wxEVT_SPIN_UP, [step](wxSpinEvent& e) { e.Veto(); step(-1); });
    spin->Bind(wxEVT_SPIN_DOWN, [step](wxSpinEvent& e) { e.Veto(); step(1); });
  };
  bindSpin("ID_MAINS_SPIN", &EcoValues::mainsTime);
  bindSpin("ID_BATTERY_SPIN", &EcoValues::batteryTime);
  for (wxTextCtrl* edit : {mainsTime_, batteryTime_}) {
    // Times are whole milliseconds: only digits can be typed.
    edit->SetValidator(wxTextValidator(wxFILTER_DIGITS));
    edit->Bind(wxEVT_TEXT, [this](wxCommandEvent&) {
      // Reads without clamping, so a half-typed time just returns false with no message box;
      // Show's own writes are skipped while updating_ is set.
      if (!updating_) UpdateControls(false, true);
    });
    edit->Bind(wxEVT_KILL_FOCUS, [this](wxFocusEvent& e) {
      e.Skip();
      // One check per leaving: the refusal's own message box also takes the focus away.
      if (refusing_ || checkPending_) return;
      checkPending_ = true;
      // Deferred until the focus change is over; checkPending_ keeps a second leaving from queuing
      // another check before this one runs.
      CallAfter([this] {
        UpdateControls(true, true);
        checkPending_ = false;
      });
    });
  }
  for (wxCheckBox* box : {mainsOn_, batteryOn_}) {
    box->Bind(wxEVT_CHECKBOX, [this](wxCommandEvent&) { UpdateControls(false, true); });
  }
  FindWindow("ID_RESET")->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { ResetDefaults(); });
  Bind(wxEVT_BUTTON, [this](wxCommandEvent&) {
    // A refused time keeps the dialog open and writes nothing.
    if (!UpdateControls(true, true)) return;
    WriteEcoValues(State().info, values_);
    EndModal(wxID_OK);
  }, wxID_OK);
  BindHelp(this, 10012);
  GetSizer()->SetSizeHints(this);
  Centre();
}

void EcoModeDialog::ResetDefaults() {
  values_ = DefaultEcoValues();
  UpdateControls(true, false);
}

bool EcoModeDialog::UpdateControls(bool clamp, bool readControls) {
  if (readControls) {
    values_.mainsOn = mainsOn_->GetValue();
    values_.batteryOn = batteryOn_->GetValue();
    values_.lowBatterySlow = lowBattery_->GetValue();
    // The flags are read first; if the first time fails to parse, the second is never read, though
    // the flags are already stored in values_.
    for (auto [edit, time] : {std::pair{mainsTime_, &values_.mainsTime}, std::pair{batteryTime_, &values_.batteryTime}}) {
      int value = 0;
      if (!ParseRedrawTime(FromWx(edit->GetValue()), &value)) {
        // Leaving a field half typed is allowed; only a finished value is refused,
        // once (the message box itself takes the focus away from the field).
        if (!clamp || refusing_) return false;
        refusing_ = true;
        CurrentShell().Prompt(RedrawTimeRefusal(FromWx(edit->GetValue())), PromptStyle::OkWarning);
        edit->SetFocus();
        // The focus coming back, and the box's own leaving, are not a new leaving of the field.
        CallAfter([this] { refusing_ = false; });
        return false;
      }
      *time = value;
    }
  }
  if (clamp) {
    values_.mainsTime = ClampRedrawTime(values_.mainsTime);
    values_.batteryTime = ClampRedrawTime(values_.batteryTime);
  }
  Show();
  return true;
}

void EcoModeDialog::Show() {
  updating_ = true;
  mainsOn_->SetValue(values_.mainsOn);
  batteryOn_->SetValue(values_.batteryOn);
  lowBattery_->SetValue(values_.lowBatterySlow);
  const wxString mains = wxString::Format("%d", values_.mainsTime);
  const wxString battery = wxString::Format("%d", values_.batteryTime);
  // Rewrites a field only when its text differs from the value, so unchanged fields are left as
  // they are.
  if (mainsTime_->GetValue() != mains) mainsTime_->ChangeValue(mains);
  if (batteryTime_->GetValue() != battery) batteryTime_->ChangeValue(battery);
  mainsRate_->SetLabel(ToWx(RateLabel(values_.mainsOn, values_.mainsTime)));
  batteryRate_->SetLabel(ToWx(RateLabel(values_.batteryOn, values_.batteryTime)));
  // A time can be edited only while its flag is on.
  mainsTime_->Enable(values_.mainsOn);
  batteryTime_->Enable(values_.batteryOn);
  updating_ = false;
}

}  // namespace mendrix
