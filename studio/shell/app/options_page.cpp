// The Options sheet: the "Popular" page with the start-up and getting-started
// choices, the player's settings and the reset of the one-time hints; the
// "Customize" page with the ribbon's quick access buttons.
#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/dialog.h>
#include <wx/listbook.h>
#include <wx/listbox.h>
#include <wx/listctrl.h>
#include <wx/sizer.h>
#include <wx/statbox.h>
#include <wx/stattext.h>

#include "foundation/settings.h"
#include "foundation/settings_keys.h"
#include "foundation/ui/dialog_placement.h"
#include "options_library/mendrix.h"
#include "studio/commands/string_ids.h"
#include "studio/shell/app/main_frame.h"
#include "studio/shell/ribbon/ribbon_builder.h"

namespace studio::shell {

namespace {

// The "Popular" page. Its three start-up checkboxes start from LoadAppOptions() and are read back
// through Values(). Nothing here writes them: OnAppOptions saves Values() only after OK. The
// player-settings and hint buttons act at once, whether the sheet is then confirmed or cancelled.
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
    // The casts give the braced list one element type, so it can deduce as an initializer_list of
    // wxWindow*; with three distinct checkbox pointers already typed alike it would still need
    // them, since wxCheckBox* alone would not match the loop's wxWindow* elsewhere.
    for (wxWindow* w : {static_cast<wxWindow*>(startTasks_), static_cast<wxWindow*>(newTasks_),
                        static_cast<wxWindow*>(blankTasks_)}) {
      program->Add(w, 0, wxALL, 4);
    }
    program->Add(reset, 0, wxALL, 4);
    // The order matches the fields of AppOptionsValues, the same order Values() returns them in.
    startTasks_->SetValue(values.startShowTasks);
    newTasks_->SetValue(values.newShowTasks);
    blankTasks_->SetValue(values.newShowTasksForBlank);
    // The defaults are all three ticked. This changes only the boxes, so Cancel still keeps the
    // stored values.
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
    // Wrapping at 420 pixels keeps the long text from setting the sheet's width when
    // SetSizerAndFit sizes it.
    playerText->Wrap(420);
    auto* playerButton = new wxButton(player->GetStaticBox(), 1063, "&3D Player Settings...");
    // This goes through the options library's entry point, which gives E_FAIL without calling
    // anything when the library is not loaded. The result is ignored here.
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
    // Clearing runs immediately with the settings' maker and product keys. Only success shows the
    // message, and a failure gives no feedback.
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
  // This is held by reference, so the prompts object must outlive the page. In OnAppOptions the
  // page dies with the stack-local sheet.
  StudioPrompts& prompts_;
  wxCheckBox* startTasks_;
  wxCheckBox* newTasks_;
  wxCheckBox* blankTasks_;
};

// The commands of the ribbon's tabs and File menu on the left, the quick
// access buttons on the right: Add and Remove move a command across, Move Up
// and Move Down order the buttons, Reset brings back the ribbon's own.
class RibbonCustomizePage : public wxPanel {
 public:
  // groups_ is copied once, so the offered commands stay fixed while the sheet is open. chosen_
  // starts as the ribbon's current quick access list, and every edit works on that copy. The
  // ribbon changes only when OnAppOptions applies Chosen() after OK.
  RibbonCustomizePage(wxWindow* parent, const ribbon::StudioRibbon& ribbon)
      : wxPanel(parent), ribbon_(ribbon), groups_(ribbon.CustomizableCommands()), chosen_(ribbon.QuickAccess()) {
    auto* intro = new wxStaticText(this, wxID_ANY, "Customize the Quick Access Toolbar.");
    auto* fromLabel = new wxStaticText(this, wxID_ANY, "&Choose commands from:");
    from_ = new wxChoice(this, wxID_ANY);
    for (const ribbon::StudioRibbon::CommandGroup& group : groups_) from_->Append(wxString::FromUTF8(group.label));
    from_->SetSelection(0);
    offered_ = new wxListBox(this, wxID_ANY, wxDefaultPosition, wxSize(200, 260));
    shown_ = new wxListBox(this, wxID_ANY, wxDefaultPosition, wxSize(200, 260));
    add_ = new wxButton(this, wxID_ANY, "&Add >>");
    remove_ = new wxButton(this, wxID_ANY, "<< &Remove");
    up_ = new wxButton(this, wxID_ANY, "Move &Up");
    down_ = new wxButton(this, wxID_ANY, "Move &Down");
    auto* reset = new wxButton(this, wxID_ANY, "R&eset");

    auto* middle = new wxBoxSizer(wxVERTICAL);
    // The stretch spacers on both sides centre the Add/Remove pair vertically between the lists;
    // the right column does the same for Up/Down.
    middle->AddStretchSpacer();
    middle->Add(add_, 0, wxEXPAND | wxALL, 4);
    middle->Add(remove_, 0, wxEXPAND | wxALL, 4);
    middle->AddStretchSpacer();
    auto* right = new wxBoxSizer(wxVERTICAL);
    right->AddStretchSpacer();
    right->Add(up_, 0, wxEXPAND | wxALL, 4);
    right->Add(down_, 0, wxEXPAND | wxALL, 4);
    right->AddStretchSpacer();
    auto* lists = new wxBoxSizer(wxHORIZONTAL);
    // Both lists take proportion 1, so extra width is split evenly between them while the button
    // columns keep their natural width.
    lists->Add(offered_, 1, wxEXPAND);
    lists->Add(middle, 0, wxEXPAND);
    lists->Add(shown_, 1, wxEXPAND);
    lists->Add(right, 0, wxEXPAND);
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    sizer->Add(intro, 0, wxALL, 6);
    sizer->Add(fromLabel, 0, wxLEFT | wxRIGHT | wxTOP, 6);
    sizer->Add(from_, 0, wxALL, 6);
    sizer->Add(lists, 1, wxEXPAND | wxALL, 6);
    sizer->Add(reset, 0, wxALL, 6);
    SetSizer(sizer);

    from_->Bind(wxEVT_CHOICE, [this](wxCommandEvent&) { ShowOffered(); });
    offered_->Bind(wxEVT_LISTBOX, [this](wxCommandEvent&) { UpdateButtons(); });
    offered_->Bind(wxEVT_LISTBOX_DCLICK, [this](wxCommandEvent&) { AddSelected(); });
    shown_->Bind(wxEVT_LISTBOX, [this](wxCommandEvent&) { UpdateButtons(); });
    add_->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { AddSelected(); });
    // After erasing, the same row is selected again, or the new last row when the last one went.
    // For example, removing row 2 of 3 gives min(2, 1) = 1. Removing the only entry gives min(0,
    // -1) = -1, which is wxNOT_FOUND, so nothing is selected.
    remove_->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) {
      const int row = shown_->GetSelection();
      if (row == wxNOT_FOUND) return;
      chosen_.erase(chosen_.begin() + row);
      ShowChosen(std::min(row, static_cast<int>(chosen_.size()) - 1));
    });
    up_->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { Move(-1); });
    down_->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { Move(1); });
    // The defaults are copied over any edits and nothing is selected, which disables Remove, Up
    // and Down.
    reset->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) {
      chosen_ = ribbon_.DefaultQuickAccess();
      ShowChosen(wxNOT_FOUND);
    });
    // Both lists must exist before either fill, since each fill ends in UpdateButtons, which reads
    // both selections.
    ShowOffered();
    ShowChosen(wxNOT_FOUND);
  }

  const std::vector<uint32_t>& Chosen() const { return chosen_; }

 private:
  // A missing selection (wxNOT_FOUND) is read as the first group. Rows of offered_ map one-to-one
  // to this vector because ShowOffered appends in its order.
  const std::vector<uint32_t>& Offered() const { return groups_[static_cast<size_t>(std::max(0, from_->GetSelection()))].commands; }
  void ShowOffered() {
    offered_->Clear();
    for (uint32_t command : Offered()) offered_->Append(wxString::FromUTF8(ribbon_.CommandLabel(command)));
    UpdateButtons();
  }
  // The list is rebuilt wholly from chosen_ after every change, so row i always shows chosen_[i].
  // That keeps row indices usable as vector indices in Remove, Move and AddSelected.
  void ShowChosen(int selected) {
    shown_->Clear();
    for (uint32_t command : chosen_) shown_->Append(wxString::FromUTF8(ribbon_.CommandLabel(command)));
    if (selected != wxNOT_FOUND) shown_->SetSelection(selected);
    UpdateButtons();
  }
  void AddSelected() {
    const int row = offered_->GetSelection();
    if (row == wxNOT_FOUND) return;
    const uint32_t command = Offered()[static_cast<size_t>(row)];
    // A command shows once: adding it again selects it.
    const auto found = std::find(chosen_.begin(), chosen_.end(), command);
    if (found == chosen_.end()) chosen_.push_back(command);
    // This second search finds the index whether the command was just appended or was already
    // there. For example, with chosen_ [a, b], adding b leaves the list as it is and selects row
    // 1.
    ShowChosen(static_cast<int>(std::find(chosen_.begin(), chosen_.end(), command) - chosen_.begin()));
  }
  // The entry swaps with its neighbour. Moving past either end is ignored: row 0 with by = -1
  // gives to = -1, and row 2 of 3 with by = 1 gives to = 3.
  void Move(int by) {
    const int row = shown_->GetSelection();
    const int to = row + by;
    if (row == wxNOT_FOUND || to < 0 || to >= static_cast<int>(chosen_.size())) return;
    std::swap(chosen_[static_cast<size_t>(row)], chosen_[static_cast<size_t>(to)]);
    ShowChosen(to);
  }
  // Up is off on row 0 and Down on the last row, the same bounds Move checks, so the buttons never
  // offer a move Move would ignore.
  void UpdateButtons() {
    const int row = shown_->GetSelection();
    add_->Enable(offered_->GetSelection() != wxNOT_FOUND);
    remove_->Enable(row != wxNOT_FOUND);
    up_->Enable(row != wxNOT_FOUND && row > 0);
    down_->Enable(row != wxNOT_FOUND && row + 1 < static_cast<int>(chosen_.size()));
  }

  const ribbon::StudioRibbon& ribbon_;
  const std::vector<ribbon::StudioRibbon::CommandGroup> groups_;
  // The vector's order is the toolbar's button order.
  std::vector<uint32_t> chosen_;
  wxChoice* from_;
  wxListBox* offered_;
  wxListBox* shown_;
  wxButton* add_;
  wxButton* remove_;
  wxButton* up_;
  wxButton* down_;
};

}  // namespace

// The sheet is stack-local and modal. The book owns both pages, so page and customize stay valid
// until the function returns, after ShowModal has ended.
void MainFrame::OnAppOptions() {
  wxDialog sheet(this, wxID_ANY, "Options", wxDefaultPosition, wxDefaultSize, wxDEFAULT_DIALOG_STYLE | wxRESIZE_BORDER);
  auto* book = new wxListbook(&sheet, wxID_ANY);
  auto* page = new AppOptionsPage(book, Prompts());
  book->AddPage(page, StudioString(commands::str::kOptionsPopularPage), true);
  // This stays null when there is no ribbon; the Customize page is then left out and the quick
  // access step below is skipped.
  RibbonCustomizePage* customize = nullptr;
  if (ribbon_) {
    customize = new RibbonCustomizePage(book, *ribbon_);
    book->AddPage(customize, "Customize");
  }
  book->GetListView()->SetMinSize(wxSize(124, -1));
  auto* sizer = new wxBoxSizer(wxVERTICAL);
  sizer->Add(book, 1, wxEXPAND | wxALL, 8);
  sizer->Add(sheet.CreateSeparatedButtonSizer(wxOK | wxCANCEL), 0, wxEXPAND | wxALL, 8);
  sheet.SetSizerAndFit(sizer);
  nsTolvar::KeepWholeOverParent(sheet);
  if (sheet.ShowModal() == wxID_OK) {
    // The options are saved first. The quick access list is applied to the ribbon only when it
    // differs. It is stored only if the options save succeeded, yet the ribbon is updated either
    // way. Any failure gives a single report.
    HRESULT hr = SaveAppOptions(page->Values());
    if (customize && customize->Chosen() != ribbon_->QuickAccess()) {
      ribbon_->SetQuickAccess(customize->Chosen());
      if (SUCCEEDED(hr)) hr = SaveQuickAccess(ribbon_->QuickAccess());
    }
    if (FAILED(hr)) ReportActionFailure(E_FAIL);
  }
}

}  // namespace studio::shell
