// The Options sheet: the "Popular" page with the start-up and getting-started
// choices, the player's settings and the reset of the one-time hints.
#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/dialog.h>
#include <wx/listbook.h>
#include <wx/listctrl.h>
#include <wx/sizer.h>
#include <wx/statbox.h>
#include <wx/stattext.h>

#include "foundation/settings.h"
#include "foundation/settings_keys.h"
#include "options_library/mendrix.h"
#include "studio/commands/string_ids.h"
#include "studio/shell/app/main_frame.h"

namespace studio::shell {

namespace {

class AppOptionsPage : public wxPanel {
 public:
  AppOptionsPage(wxWindow* parent, StudioPrompts& prompts) : wxPanel(parent), prompts_(prompts) {
    const AppOptionsValues values = LoadAppOptions();
    auto* program = new wxStaticBoxSizer(wxVERTICAL, this, "Program Options");
    startTasks_ = new wxCheckBox(program->GetStaticBox(), 1061, "Show Startup &Tasks window on application start.");
    newTasks_ = new wxCheckBox(program->GetStaticBox(), 1064, "Show &Getting Started tasks after creating a new document.");
    blankTasks_ = new wxCheckBox(program->GetStaticBox(), 1065,
                                 "Show Getting Started tasks after creating a new &blank document.");
    auto* reset = new wxButton(program->GetStaticBox(), 1001, "&Reset to Defaults");
    for (wxWindow* w : {static_cast<wxWindow*>(startTasks_), static_cast<wxWindow*>(newTasks_),
                        static_cast<wxWindow*>(blankTasks_)}) {
      program->Add(w, 0, wxALL, 4);
    }
    program->Add(reset, 0, wxALL, 4);
    startTasks_->SetValue(values.startShowTasks);
    newTasks_->SetValue(values.newShowTasks);
    blankTasks_->SetValue(values.newShowTasksForBlank);
    reset->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) {
      startTasks_->SetValue(true);
      newTasks_->SetValue(true);
      blankTasks_->SetValue(true);
    });

    auto* player = new wxStaticBoxSizer(wxVERTICAL, this, "3D Player Options");
    auto* playerText = new wxStaticText(player->GetStaticBox(), wxID_ANY,
                                        "You can change settings related to the 3D player and its use as a screen "
                                        "saver.  These include image quality, economy mode settings and selecting "
                                        "which screen saver slots are available for playback.");
    playerText->Wrap(420);
    auto* playerButton = new wxButton(player->GetStaticBox(), 1063, "&3D Player Settings...");
    playerButton->Bind(wxEVT_BUTTON, [](wxCommandEvent&) { DoOption(1100); });
    player->Add(playerText, 0, wxALL, 4);
    player->Add(playerButton, 0, wxALL, 4);

    auto* hints = new wxStaticBoxSizer(wxVERTICAL, this, "Hints");
    auto* hintsText = new wxStaticText(hints->GetStaticBox(), wxID_ANY,
                                       "The program from time-to-time will offer useful information in the form of "
                                       "hints that can be turned off.\nClick the 'Reset All Hints' button to turn "
                                       "all hints back on.");
    hintsText->Wrap(420);
    auto* hintsButton = new wxButton(hints->GetStaticBox(), 1094, "Reset All &Hints");
    hintsButton->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) {
      if (SUCCEEDED(nsTolvar::ClearHints(nsTolvar::settings_keys::kMaker, nsTolvar::settings_keys::kProduct)))
        prompts_.Info(StudioString(commands::str::kHintsReenabled));
    });
    hints->Add(hintsText, 0, wxALL, 4);
    hints->Add(hintsButton, 0, wxALL, 4);

    auto* sizer = new wxBoxSizer(wxVERTICAL);
    sizer->Add(program, 0, wxEXPAND | wxALL, 6);
    sizer->Add(player, 0, wxEXPAND | wxALL, 6);
    sizer->Add(hints, 0, wxEXPAND | wxALL, 6);
    SetSizer(sizer);
  }

  AppOptionsValues Values() const {
    return {startTasks_->GetValue(), newTasks_->GetValue(), blankTasks_->GetValue()};
  }

 private:
  StudioPrompts& prompts_;
  wxCheckBox* startTasks_;
  wxCheckBox* newTasks_;
  wxCheckBox* blankTasks_;
};

}  // namespace

void MainFrame::OnAppOptions() {
  wxDialog sheet(this, wxID_ANY, "Options", wxDefaultPosition, wxDefaultSize, wxDEFAULT_DIALOG_STYLE | wxRESIZE_BORDER);
  auto* book = new wxListbook(&sheet, wxID_ANY);
  auto* page = new AppOptionsPage(book, Prompts());
  book->AddPage(page, StudioString(commands::str::kOptionsPopularPage), true);
  book->GetListView()->SetMinSize(wxSize(124, -1));
  auto* sizer = new wxBoxSizer(wxVERTICAL);
  sizer->Add(book, 1, wxEXPAND | wxALL, 8);
  sizer->Add(sheet.CreateSeparatedButtonSizer(wxOK | wxCANCEL), 0, wxEXPAND | wxALL, 8);
  sheet.SetSizerAndFit(sizer);
  if (sheet.ShowModal() == wxID_OK) {
    if (FAILED(SaveAppOptions(page->Values()))) ReportActionFailure(E_FAIL);
  }
}

}  // namespace studio::shell
