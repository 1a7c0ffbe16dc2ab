/*
 * Runs the set-up wizard's finish page. The constructor declares the page as a finish page with
 * Back and Finish buttons. CreatePage loads the panel and wires the example button. OnInitDialog
 * resets the choices and shows them, hiding and disabling the studio and shortcut boxes when the
 * studio is not installed. OnWizardFinish reads the three boxes back into choices, which the
 * caller copies after the wizard ends.
 */
#include "options_library/ui_setup_finish_page.h"

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/utils.h>
#include <wx/xrc/xmlres.h>

#include <chrono>
#include <optional>
#include <thread>

#include "options_library/library_state.h"
#include "options_library/ui_app.h"

namespace mendrix {

SetupFinishPage::SetupFinishPage() : CppWizardBase(ToWx(State().info.ProductName()), 10002) {
  kind = nsTolvar::WizardPageKind::Finish;
  buttons.declared = buttons.current = nsTolvar::PSWIZB_BACK | nsTolvar::PSWIZB_FINISH;
  titleControlName = "ID_TITLE";
}

bool SetupFinishPage::CreatePage(wxWindow* book) {
  // A panel that fails to load stops page creation with an E_FAIL error rather than a false
  // return.
  if (!Layouts().LoadPanel(this, book, "IDD_WIZ_WELCOME_FINISH")) ThrowHr(E_FAIL);
  Control<wxButton>(this, "ID_PLAY_EXAMPLE")->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { OnPlayExample(); });
  return true;
}

bool SetupFinishPage::OnInitDialog() {
  CppWizardBase::OnInitDialog();
  // Choices start from their defaults each time the page initializes, so earlier ticks do not
  // carry over.
  choices = SetupChoices{};
  auto* studio = Control<wxCheckBox>(this, "ID_RUN_STUDIO");
  auto* shortcut = Control<wxCheckBox>(this, "ID_SHORTCUT");
  if (!StudioInstalled(State().info)) {
    choices = InitialSetupChoices(false);
    for (wxCheckBox* box : {studio, shortcut}) {
      box->Hide();
      box->Disable();
    }
  }
  studio->SetValue(choices.runStudio);
  shortcut->SetValue(choices.shortcut);
  Control<wxCheckBox>(this, "ID_SCREEN_SAVER")->SetValue(choices.screenSaver);
  Layout();
  return true;
}

bool SetupFinishPage::OnWizardFinish() {
  // The other pages are finished before the boxes are read. Hidden boxes still report the values
  // set at initialization.
  if (nsTolvar::CpsWizardBase* sheet = Sheet()) sheet->FinishPages();
  choices.screenSaver = Control<wxCheckBox>(this, "ID_SCREEN_SAVER")->GetValue();
  choices.runStudio = Control<wxCheckBox>(this, "ID_RUN_STUDIO")->GetValue();
  choices.shortcut = Control<wxCheckBox>(this, "ID_SHORTCUT")->GetValue();
  return true;
}

void SetupFinishPage::OnPlayExample() {
  // The busy cursor covers both the one-second measurement and the start of the example.
  wxBusyCursor wait;
  const std::optional<CpuTimes> before = ReadCpuTimes();
  // The load check looks at one second of the machine's work.
  std::this_thread::sleep_for(std::chrono::seconds(1));
  const std::optional<CpuTimes> after = ReadCpuTimes();
  // If either CPU reading or the idle share is missing, no warning is shown; the example plays in
  // every case.
  if (before && after) {
    if (const std::optional<double> idle = IdleShare(*before, *after)) {
      if (const std::optional<std::u16string> message = BusyComputerMessage(*idle)) {
        CurrentShell().Prompt(*message, PromptStyle::OkInformation);
      }
    }
  }
  PlayExample(State().info, State().templatesFolder);
}

}  // namespace mendrix
