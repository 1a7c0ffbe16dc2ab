/*
 * Builds the start-up tasks dialog and the getting-started dialog from named layouts, gives them a
 * white page, bold buttons and a drawn banner, and routes their controls to public methods. Those
 * methods do the same work whether a click or another caller invokes them. A start-up choice
 * stores its task, plus a file for an open, through Close, and DoModal maps the wx return code to
 * IDOK or IDCANCEL. The getting-started actions post commands or open help while the dialog stays
 * open. Each "do not show" tick is written to the settings at once and warns when it cannot be
 * saved.
 */
#include "studio/dialogs/startup/startup_dialogs.h"

#include <wx/accel.h>
#include <wx/artprov.h>
#include <wx/brush.h>
#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/graphics.h>
#include <wx/image.h>
#include <wx/menu.h>
#include <wx/pen.h>
#include <wx/statbmp.h>
#include <wx/statbox.h>

#include "foundation/ui/wizard_rules.h"
#include "platform/core/text.h"
#include "studio/commands/command_ids.h"
#include "studio/commands/window_ids.h"
#include "studio/dialogs/kit/dialog_kit.h"
#include "studio/document/ui_prompts.h"
#include "studio/document/start_up.h"

using namespace studio::document;

namespace studio::dialogs {
namespace {

// Passed as winHelp's command with every help topic; the hooks' comment gives 1 as a context
// request.
constexpr uint32_t kHelpContext = 1;
// The banner's height in pixels; its width follows the dialog's fitted client width.
constexpr int kBannerHeight = 64;

constexpr char16_t kSettingNotSaved[] = u"The setting could not be saved.";

// Every document kind the studio opens, in the prompt's filter form.
std::u16string OpenFilter() { return platform::Utf8ToUtf16(studio::document::DocumentTypesWildcard(true) + "||"); }

// White page, bold buttons and the banner along the top, as both dialogs look.
void DressTasksDialog(wxDialog* dialog, const std::vector<wxButton*>& buttons) {
  dialog->SetBackgroundColour(*wxWHITE);
  // The layout's button size is the least: a bold label with its picture may need more.
  for (wxButton* button : buttons) {
    button->SetFont(button->GetFont().Bold());
    // IncTo keeps the larger of each dimension. For example, a least size of 80x23 and a best size
    // of 96x26 give 96x26.
    wxSize least = button->GetMinSize();
    least.IncTo(button->GetBestSize());
    button->SetMinSize(least);
  }
  // The first layout and fit fix the client width, so the banner can be drawn exactly that wide.
  dialog->Layout();
  dialog->Fit();
  BindControl<wxStaticBitmap>(dialog, "ID_PICTURE")
      ->SetBitmap(MakeTasksBanner(dialog->GetClientSize().x, kBannerHeight));
  // The dialog is laid out again because the new bitmap changes the picture control's size.
  dialog->Layout();
  dialog->Fit();
}

wxBitmap CommandIcon(const StartupDialogHooks& hooks, uint32_t command, const std::string& label, int size) {
  // Returns wxNullBitmap when the hook is unset, so callers check IsOk before using the picture.
  return hooks.commandIcon ? hooks.commandIcon(command, label, size) : wxNullBitmap;
}

wxBitmap QuestionIcon(const StartupDialogHooks& hooks, int size) {
  // The desktop's question icon; the studio's drawn one where the theme has none.
  const wxBitmap icon = wxArtProvider::GetBitmap(wxART_QUESTION, wxART_BUTTON, wxSize(size, size));
  // The fallback is the help command's picture, which may itself be null when no commandIcon hook
  // is set.
  return icon.IsOk() ? icon : CommandIcon(hooks, studio::commands::kHelpFinder, "Help", size);
}

void ReportUnsavedSetting(HRESULT hr, UiPrompts& prompts) {
  // Only a failure prompts; the check box keeps the tick the user gave it.
  if (FAILED(hr)) prompts.Ask(kSettingNotSaved, PromptButtons::Ok, PromptIcon::Warning);
}

}  // namespace

wxBitmap MakeTasksBanner(int width, int height) {
  // Sizes of zero or less are raised to 1, so a 1x1 image is still made.
  width = std::max(width, 1);
  height = std::max(height, 1);
  wxImage image(width, height);
  {
    // The context lives in its own braces because wx writes its drawing into the image only when
    // the context is destroyed, which must happen before the bitmap is made.
    std::unique_ptr<wxGraphicsContext> gc(wxGraphicsContext::Create(image));
    gc->SetAntialiasMode(wxANTIALIAS_DEFAULT);
    gc->SetBrush(gc->CreateLinearGradientBrush(0, 0, width, 0, wxColour(28, 48, 112), wxColour(86, 44, 140)));
    gc->DrawRectangle(0, 0, width, height);
    // A beam entering a prism and leaving as a fan of colours.
    const double h = height;
    // All geometry scales with the height, so a wider banner only lengthens the rays. For example,
    // h = 64 puts the apex at (57.6, 8.96) and the base at y = 55.04, from x = 30.72 to 84.48.
    const double px = h * 0.9;
    wxGraphicsPath prism = gc->CreatePath();
    prism.MoveToPoint(px, h * 0.14);
    prism.AddLineToPoint(px + h * 0.42, h * 0.86);
    prism.AddLineToPoint(px - h * 0.42, h * 0.86);
    prism.CloseSubpath();
    gc->SetPen(wxPen(wxColour(255, 255, 255, 200), 1));
    // The incoming beam runs from the left edge at 0.62h to just left of the prism at mid-height.
    gc->StrokeLine(0, h * 0.62, px - h * 0.2, h * 0.5);
    const wxColour fan[] = {{240, 70, 70, 190},  {250, 160, 60, 190}, {250, 230, 80, 190},
                            {90, 210, 110, 190}, {80, 160, 250, 190}, {160, 100, 240, 190}};
    for (size_t i = 0; i < std::size(fan); ++i) {
      gc->SetPen(wxPen(fan[i], 3));
      // Each ray leaves a point right of the prism at mid-height and ends at the right edge. The
      // end heights step by 0.14h, from 0.15h for i = 0 to 0.85h for i = 5. The rays are drawn
      // before the prism, so its translucent fill lies over them.
      gc->StrokeLine(px + h * 0.16, h * 0.5, width, h * (0.15 + 0.14 * static_cast<double>(i)));
    }
    gc->SetPen(wxPen(wxColour(255, 255, 255, 230), 1));
    gc->SetBrush(wxBrush(wxColour(255, 255, 255, 70)));
    gc->DrawPath(prism);
  }
  return wxBitmap(image);
}

// ---- start-up tasks --------------------------------------------------------------

CdlgStartupTasks::CdlgStartupTasks(wxWindow* parent, const nsTolvar::ProductInfo& info, const Sources& sources,
                                   UiPrompts& prompts, StartupDialogHooks hooks)
    : info_(info),
      prompts_(prompts),
      hooks_(std::move(hooks)),
      slots_(studio::document::templates::SlotMenuItems(sources.slotFolder, sources.loadSlotTitle)),
      recent_(studio::document::templates::RecentMenuItems(sources.recentFiles, sources.currentFolder)),
      slotMenu_(std::make_unique<wxMenu>()),
      recentMenu_(std::make_unique<wxMenu>()) {
  // The layout must be loaded before any BindControl call can find the named controls.
  LoadDialogLayout(this, parent, "IDD_STARTUP_TASKS");
  auto* fromTemplate = BindControl<wxButton>(this, "ID_CREATE_TEMPLATE");
  auto* blank = BindControl<wxButton>(this, "ID_CREATE_BLANK");
  auto* openFile = BindControl<wxButton>(this, "ID_OPEN_FILE");
  slotButton_ = BindControl<wxButton>(this, "ID_OPEN_SLOT");
  recentButton_ = BindControl<wxButton>(this, "ID_OPEN_RECENT");
  auto* exit = BindControl<wxButton>(this, "wxID_CANCEL");
  doNotShow_ = BindControl<wxCheckBox>(this, "ID_DO_NOT_SHOW");

  for (const studio::document::templates::SlotMenuItem& item : slots_) {
    // Each item's wx id comes from its command id, so ChooseFromMenu can turn it back. A slot item
    // whose enabled flag is false stays greyed.
    slotMenu_->Append(MenuIdOf(item.commandId), wxString::FromUTF8(item.label))->Enable(item.enabled);
  }
  for (const studio::document::templates::RecentMenuItem& item : recent_) {
    recentMenu_->Append(MenuIdOf(item.commandId), wxString::FromUTF8(item.label));
  }
  // The slot button is enabled only when AnySlotExists reports a slot, and the recent button only
  // when there is at least one recent file.
  slotButton_->Enable(studio::document::templates::AnySlotExists(slots_));
  recentButton_->Enable(!recent_.empty());
  // One open picture serves both menu buttons; without the hook both stay plain.
  if (const wxBitmap openIcon = CommandIcon(hooks_, studio::commands::kFileOpen, "Open", 16); openIcon.IsOk()) {
    slotButton_->SetBitmap(openIcon);
    recentButton_->SetBitmap(openIcon);
  }

  fromTemplate->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { CreateFromTemplate(); });
  blank->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { CreateBlank(); });
  openFile->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { OpenFile(); });
  slotButton_->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { PopUnder(slotButton_, *slotMenu_); });
  recentButton_->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { PopUnder(recentButton_, *recentMenu_); });
  doNotShow_->Bind(wxEVT_CHECKBOX, [this](wxCommandEvent& event) { TickDoNotShow(event.IsChecked()); });

  // F1 becomes a wxID_HELP menu event. Together with wxEVT_HELP, both paths end in PressHelp.
  wxAcceleratorEntry help(wxACCEL_NORMAL, WXK_F1, wxID_HELP);
  SetAcceleratorTable(wxAcceleratorTable(1, &help));
  Bind(wxEVT_MENU, [this](wxCommandEvent&) { PressHelp(); }, wxID_HELP);
  Bind(wxEVT_HELP, [this](wxHelpEvent&) { PressHelp(); });

  // Dressing comes after the pictures are set, so the buttons' best sizes include them.
  DressTasksDialog(this, {fromTemplate, blank, openFile, slotButton_, recentButton_, exit});
  CentreOnScreen();
}

// The destructor is defined here, where wxMenu is a complete type, because the header only
// forward-declares wxMenu for its unique_ptr members.
CdlgStartupTasks::~CdlgStartupTasks() = default;

int CdlgStartupTasks::MenuIdOf(uint32_t commandId) {
  // ChooseFromMenu reverses this mapping with CommandOfWindowId.
  return studio::commands::WindowIdOf(commandId);
}

// Only wxID_OK maps to IDOK. The Exit button, the close box and Escape all give IDCANCEL.
int CdlgStartupTasks::DoModal() { return ShowModal() == wxID_OK ? nsTolvar::IDOK : nsTolvar::IDCANCEL; }

void CdlgStartupTasks::Close(uint32_t task) {
  // The task is stored before the dialog ends. EndModal is only for a dialog shown with ShowModal,
  // so a dialog shown otherwise sets its return code and hides instead.
  m_nTask = task;
  if (IsModal()) {
    EndModal(wxID_OK);
  } else {
    SetReturnCode(wxID_OK);
    Hide();
  }
}

bool CdlgStartupTasks::CreateFromTemplate() {
  Close(static_cast<uint32_t>(studio::document::StartupTask::CreateFromTemplate));
  return true;
}

bool CdlgStartupTasks::CreateBlank() {
  Close(static_cast<uint32_t>(studio::document::StartupTask::CreateBlank));
  return true;
}

bool CdlgStartupTasks::OpenFile() {
  FilePromptRequest request;
  request.open = true;
  request.filter = OpenFilter();
  // Cancelling the prompt keeps the dialog open.
  std::optional<std::string> file = prompts_.PromptForFile(request);
  // A cancelled prompt or an empty name returns false and leaves m_nTask and m_strFile unchanged.
  if (!file || file->empty()) return false;
  m_strFile = std::move(*file);
  Close(static_cast<uint32_t>(studio::document::StartupTask::OpenFile));
  return true;
}

bool CdlgStartupTasks::ChooseSlot(uint32_t commandId) {
  for (const studio::document::templates::SlotMenuItem& item : slots_) {
    if (item.commandId != commandId) continue;
    if (!item.enabled) return false;
    // The slot number is added to the OpenFile task. For example, slot 3 gives OpenFile + 3 with
    // m_strFile untouched. A disabled item returns false without closing.
    Close(static_cast<uint32_t>(studio::document::StartupTask::OpenFile) + static_cast<uint32_t>(item.slot));
    return true;
  }
  return false;
}

bool CdlgStartupTasks::ChooseRecent(uint32_t commandId) {
  for (const studio::document::templates::RecentMenuItem& item : recent_) {
    if (item.commandId != commandId) continue;
    // A recent file keeps the plain OpenFile task and carries its path in m_strFile.
    m_strFile = item.path;
    Close(static_cast<uint32_t>(studio::document::StartupTask::OpenFile));
    return true;
  }
  return false;
}

void CdlgStartupTasks::PopUnder(wxButton* button, wxMenu& menu) {
  // The menu opens just below the button: at y equal to the button's height, in the button's own
  // coordinates.
  const int id = button->GetPopupMenuSelectionFromUser(menu, wxPoint(0, button->GetSize().y));
  // A menu closed without a choice does nothing.
  if (id != wxID_NONE) ChooseFromMenu(menu, id);
}

bool CdlgStartupTasks::ChooseFromMenu(const wxMenu& menu, int menuId) {
  const uint32_t command = studio::commands::CommandOfWindowId(menuId);
  // Ids that map below kRecentFileFirst belong to neither menu and are refused.
  if (command < studio::commands::kRecentFileFirst) return false;
  // The two menus share their ids: the menu that was shown tells which list the item is from.
  if (&menu == slotMenu_.get()) return ChooseSlot(command);
  if (&menu == recentMenu_.get()) return ChooseRecent(command);
  return false;
}

void CdlgStartupTasks::TickDoNotShow(bool ticked) {
  // Setting the value also makes a direct call, not only a click, show the tick.
  doNotShow_->SetValue(ticked);
  ReportUnsavedSetting(studio::document::templates::WriteDoNotShowAgain(info_, studio::document::templates::kStartShowTasks, ticked), prompts_);
}

void CdlgStartupTasks::PressHelp() {
  // Help belongs to the dialog only while nothing else of the studio is open.
  if (GetParent() == nullptr && hooks_.winHelp) hooks_.winHelp(studio::document::templates::kHelpStartupTasks, kHelpContext);
}

// ---- getting started -------------------------------------------------------------

namespace {

// Pairs a control number with its layout name. The table's order sets the order of buttons_ and of
// the bold list.
struct GettingStartedControl {
  uint32_t control;
  const char* name;
};
constexpr GettingStartedControl kGettingStartedControls[] = {
    {1087, "ID_PREVIEW"}, {1094, "ID_TEMPLATE_WIZARD"}, {1089, "ID_SAVE_AS"},
    {1088, "ID_SAVE_AS_SCREENSAVER"}, {1090, "ID_TUTORIALS"}, {1091, "ID_HELP_EDITOR"},
};

// 1087 and 1094 get command pictures, and 1090 and 1091 the question icon. 1089, 1088 and any
// other number get none.
wxBitmap GettingStartedIcon(const StartupDialogHooks& hooks, uint32_t control) {
  constexpr int kSize = 32;
  switch (control) {
    case 1087: return CommandIcon(hooks, studio::commands::kPreviewPlay, "Preview", kSize);
    case 1094: return CommandIcon(hooks, studio::commands::kTemplateWizard, "Template Wizard", kSize);
    case 1090:
    case 1091: return QuestionIcon(hooks, kSize);
    default: return wxNullBitmap;
  }
}

}  // namespace

CdlgNewPostTasks::CdlgNewPostTasks(wxWindow* parent, const nsTolvar::ProductInfo& info, bool customisable, bool blank,
                                   UiPrompts& prompts, StartupDialogHooks hooks)
    : info_(info), blank_(blank), prompts_(prompts), hooks_(std::move(hooks)) {
  LoadDialogLayout(this, parent, "IDD_NEW_POST_TASKS");
  std::vector<wxButton*> bold;
  for (const GettingStartedControl& c : kGettingStartedControls) {
    auto* button = BindControl<wxButton>(this, c.name);
    buttons_.emplace_back(c.control, button);
    bold.push_back(button);
    // Whether a button is enabled depends only on its control number and on customisable.
    button->Enable(studio::document::templates::GettingStartedButtonEnabled(c.control, customisable));
    if (const wxBitmap icon = GettingStartedIcon(hooks_, c.control); icon.IsOk()) button->SetBitmap(icon);
    // The control number is captured by value, so each button presses its own entry.
    button->Bind(wxEVT_BUTTON, [this, control = c.control](wxCommandEvent&) { Press(control); });
  }
  auto* done = BindControl<wxButton>(this, "wxID_CANCEL");
  bold.push_back(done);
  doNotShow_ = BindControl<wxCheckBox>(this, "ID_DO_NOT_SHOW");
  doNotShow_->Bind(wxEVT_CHECKBOX, [this](wxCommandEvent& event) { TickDoNotShow(event.IsChecked()); });
  // Enter, typed on into the new document's window, closes the dialog and starts nothing.
  SetDefaultItem(done);
  done->SetFocus();
  DressTasksDialog(this, bold);
  CentreOnParent();
}

int CdlgNewPostTasks::DoModal() {
  // The modal result is ignored, because nothing in this dialog ends with a choice.
  ShowModal();
  return nsTolvar::IDCANCEL;
}

wxButton* CdlgNewPostTasks::Button(uint32_t control) const {
  // A linear search over the six buttons; returns nullptr for a number not in the table.
  for (const auto& [id, button] : buttons_) {
    if (id == control) return button;
  }
  return nullptr;
}

void CdlgNewPostTasks::Press(uint32_t control) {
  const studio::document::templates::GettingStartedButton* b = studio::document::templates::FindGettingStartedButton(control);
  wxButton* button = Button(control);
  // A number missing from either table, or a disabled button, returns silently, so a call acts
  // only as a click could.
  if (!b || !button || !button->IsEnabled()) return;
  // A nonzero command is posted; otherwise the entry's help topic opens. A missing hook means
  // nothing happens.
  if (b->command != 0) {
    if (hooks_.postCommand) hooks_.postCommand(b->command);
  } else if (hooks_.winHelp) {
    hooks_.winHelp(b->helpTopic, kHelpContext);
  }
}

void CdlgNewPostTasks::TickDoNotShow(bool ticked) {
  doNotShow_->SetValue(ticked);
  // Blank and template documents each write their own setting, chosen by blank_.
  ReportUnsavedSetting(studio::document::templates::WriteDoNotShowAgain(info_, studio::document::templates::GettingStartedSettingName(blank_), ticked),
                       prompts_);
}

}  // namespace studio::dialogs
