/*
 * Implements each OptionUi entry point the same way: make sure the window system is up, build the
 * dialog on DialogParent(), run it modally and return how it ended. ThrowIfFailed turns a failure
 * to bring up the window system into an exception before any dialog exists.
 */
#include "options_library/ui_window_ui.h"

#include "foundation/ui/wizard_base.h"
#include "options_library/library_state.h"
#include "options_library/ui_about_dialog.h"
#include "options_library/ui_app.h"
#include "options_library/ui_dialog_kit.h"
#include "options_library/ui_eco_mode_dialog.h"
#include "options_library/ui_hint_dialog.h"
#include "options_library/ui_import_slot_dialog.h"
#include "options_library/ui_quality_dialog.h"
#include "options_library/ui_settings_dialog.h"
#include "options_library/ui_setup_finish_page.h"

namespace mendrix {

namespace {
void NeedWindows() { ThrowIfFailed(EnsureWindowSystem()); }
}  // namespace

int WindowUi::RunAbout(const char16_t* caption, const char16_t* body, const char16_t* link) {
  NeedWindows();
  AboutDialog dialog(DialogParent());
  dialog.SetTexts(caption, body, link);
  return RunModal(dialog);
}

bool WindowUi::RunHint(int id) {
  NeedWindows();
  HintDialog dialog(DialogParent(), id);
  // True only when the hint was closed with OK and its "do not show again" box was ticked; Escape
  // gives false.
  return RunModal(dialog) == IDOK && dialog.ticked();
}

int WindowUi::RunSettings(SettingsForm form) {
  NeedWindows();
  SettingsDialog dialog(DialogParent(), form);
  return RunModal(dialog);
}

int WindowUi::RunQuality() {
  NeedWindows();
  QualityDialog dialog(DialogParent());
  const int end = RunModal(dialog);
  // Settings are written only after OK; any other ending leaves them as they were.
  if (end == IDOK) dialog.Store();
  return end;
}

int WindowUi::RunEcoMode() {
  NeedWindows();
  EcoModeDialog dialog(DialogParent());
  return RunModal(dialog);
}

int WindowUi::RunImport(const std::u16string& packagePath) {
  NeedWindows();
  ImportSlotDialog dialog(DialogParent(), packagePath);
  return RunModal(dialog);
}

bool WindowUi::RunSetupWizard(SetupChoices& choices) {
  NeedWindows();
  nsTolvar::CpsWizardBase sheet(DialogParent(), ToWx(State().info.ProductName()));
  sheet.SetWatermark(SharedPictures().watermark.Bitmap());
  sheet.SetHeaderBitmap(SharedPictures().header.Bitmap());
  auto* page = new SetupFinishPage;
  sheet.AddPage(page);
  sheet.Prepare();
  // Any end other than finishing, such as cancelling, returns false and leaves the caller's
  // choices untouched.
  if (RunModal(sheet) != nsTolvar::ID_WIZFINISH) return false;
  choices = page->choices;
  return true;
}


}  // namespace mendrix
