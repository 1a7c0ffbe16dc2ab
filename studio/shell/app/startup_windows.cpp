#include "studio/shell/app/startup_windows.h"

#include <wx/filefn.h>
#include <wx/gdicmn.h>

#include "foundation/product_info.h"
#include "foundation/settings_keys.h"
#include "foundation/ui/wizard_rules.h"
#include "platform/core/text.h"
#include "studio/commands/command_ids.h"
#include "studio/dialogs/kit/wx_ui_prompts.h"
#include "studio/dialogs/startup/startup_dialogs.h"
#include "studio/shell/app/config_doc.h"
#include "studio/shell/app/main_frame.h"
#include "studio/shell/ribbon/ribbon_icons.h"

using namespace studio::document;

namespace studio::shell {
namespace {

constexpr uint32_t kHelpIndex = 3;

}  // namespace

std::optional<StartupTaskChoice> RunStartupTasksDialog(MainFrame& frame, const nsTolvar::ProductInfo& info,
                                                       const std::string& slotPattern) {
  studio::dialogs::CdlgStartupTasks::Sources sources;
  sources.slotFolder = platform::Utf8ToUtf16(slotPattern.substr(0, slotPattern.rfind('/') + 1));
  const wxFileHistory* history = frame.Manager()->GetFileHistory();
  for (size_t i = 0; i < history->GetCount(); ++i) {
    sources.recentFiles.emplace_back(history->GetHistoryFile(i).utf8_str());
  }
  sources.currentFolder = std::string(wxGetCwd().utf8_str());
  studio::dialogs::WxUiPrompts prompts;
  // Nothing of the studio is shown yet: the dialog stands alone, and F1 opens its help page.
  auto* dialog = new studio::dialogs::CdlgStartupTasks(
      nullptr, info, sources, prompts,
      {[&frame](uint32_t data, uint32_t command) { frame.Web().WinHelp(data, command); }, nullptr,
       ribbon::MakeCommandIcon});
  std::optional<StartupTaskChoice> choice;
  if (dialog->DoModal() == nsTolvar::IDOK) choice = StartupTaskChoice{dialog->m_nTask, dialog->m_strFile};
  dialog->Destroy();
  return choice;
}

void RunGettingStartedDialog(MainFrame& frame) {
  ConfigDoc* doc = frame.ActiveDocument();
  if (!doc) return;
  nsTolvar::ProductInfo info;
  nsTolvar::ProductInfo::Load(info, nsTolvar::settings_keys::kProduct);
  const bool customisable = doc->Core().TemplateCustomised();
  const bool blank = !doc->Core().FromTemplate();
  studio::dialogs::StartupDialogHooks hooks;
  hooks.winHelp = [&frame](uint32_t data, uint32_t command) { frame.Web().WinHelp(data, command); };
  // Posted: each runs after the click, over the document, while the dialog stays open.
  hooks.postCommand = [&frame](uint32_t command) {
    frame.CallAfter([&frame, command] {
      if (command == commands::kHelpIndex) {
        frame.Web().WinHelp(0, kHelpIndex);
      } else {
        ribbon::RibbonCommand posted;
        posted.id = command;
        frame.SendRibbonCommand(posted);
      }
    });
  };
  // The buttons show the ribbon's pictures of their commands.
  hooks.commandIcon = ribbon::MakeCommandIcon;
  auto* dialog = new studio::dialogs::CdlgNewPostTasks(&frame, info, customisable, blank, frame.EditorPrompts(), hooks);
  dialog->DoModal();
  dialog->Destroy();
}

void ShowStartedFrame(MainFrame& frame) {
  // Without a window manager a maximised window keeps its size: start at the
  // size of the screen's work area.
  frame.SetSize(wxGetClientDisplayRect());
  frame.Maximize();
  frame.Show();
}

}  // namespace studio::shell
