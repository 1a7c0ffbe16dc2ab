// The frame's menu and key commands beside the ribbon: the document keys, the
// objects' clipboard commands while the canvas or the objects tree has the
// keyboard, the View commands of the panes and the message bar, and the
// commands of the context menus and the getting-started tasks.
#include "studio/shell/app/main_frame.h"

#include <wx/textentry.h>
#include <wx/utils.h>

#include "options_library/mendrix.h"
#include "platform/core/folders.h"
#include "platform/core/process.h"
#include "studio/commands/string_ids.h"
#include "studio/shell/app/config_doc.h"
#include "studio/shell/app/frame_view_owners.h"
#include "studio/shell/app/startup_windows.h"

using namespace studio::document;

namespace studio::shell {

void MainFrame::BuildKeys() {
  // The ribbon's own keys (F5, Ctrl+F5) and the usual document keys. Delete
  // and the clipboard keys stay with the focused edit; the ribbon has those buttons.
  ribbon_->InstallAccelerators(this);
  std::vector<wxAcceleratorEntry> entries = ribbon_->AcceleratorEntries();
  entries.emplace_back(wxACCEL_CTRL, 'N', wxID_NEW);
  entries.emplace_back(wxACCEL_CTRL, 'O', wxID_OPEN);
  entries.emplace_back(wxACCEL_CTRL, 'S', wxID_SAVE);
  entries.emplace_back(wxACCEL_CTRL, 'Z', wxID_UNDO);
  entries.emplace_back(wxACCEL_CTRL, 'Y', wxID_REDO);
  entries.emplace_back(wxACCEL_NORMAL, WXK_F2, kIdObjectRename);
  entries.emplace_back(wxACCEL_NORMAL, WXK_F1, wxID_HELP);
  SetAcceleratorTable(wxAcceleratorTable(static_cast<int>(entries.size()), entries.data()));

  for (int id : std::initializer_list<int>{kIdViewObjects, kIdViewAxis, kIdViewGeneral, kIdViewMaterial,
                                           kIdViewMotion, kIdViewOverlay, kIdViewMessageBar, kIdMessageBarButton,
                                           kIdAppOptions, kIdPlaylistEditor, kIdVisitShapesOnline, wxID_HELP,
                                           wxID_ABOUT, kIdNewDocumentTasks, wxID_CUT, wxID_COPY, wxID_PASTE,
                                           wxID_DELETE, kIdObjectRename, kIdInsertLight}) {
    Bind(wxEVT_MENU, &MainFrame::OnCommand, this, id);
    Bind(wxEVT_UPDATE_UI, &MainFrame::OnUpdateCommand, this, id);
  }
  // Ctrl+C, Ctrl+X and Ctrl+V act on objects while the canvas or the objects
  // tree has the keyboard; a text control keeps them for its text.
  Bind(wxEVT_CHAR_HOOK, [this](wxKeyEvent& event) {
    const int modifiers = event.GetModifiers();
    const int key = event.GetKeyCode();
    int command = 0;
    if (modifiers == wxMOD_CONTROL) command = key == 'C' ? wxID_COPY : key == 'X' ? wxID_CUT : key == 'V' ? wxID_PASTE : 0;
    // The key's window is the one that has the keyboard.
    auto* focus = dynamic_cast<wxWindow*>(event.GetEventObject());
    const auto within = [focus](wxWindow* area) {
      for (wxWindow* w = focus; w; w = w->GetParent())
        if (w == area) return true;
      return false;
    };
    if (!command || !focus || dynamic_cast<wxTextEntry*>(focus) ||
        !((canvasOwner_ && within(canvasOwner_->Canvas())) || (objectsOwner_ && within(objectsOwner_->Pane())))) {
      event.Skip();
      return;
    }
    // The command's own state says whether there is anything to act on.
    wxUpdateUIEvent state(command);
    state.SetEventObject(this);
    OnUpdateCommand(state);
    if (!state.GetEnabled()) return;
    wxCommandEvent run(wxEVT_MENU, command);
    OnCommand(run);
  });
}

void MainFrame::OnCommand(wxCommandEvent& event) {
  const int id = event.GetId();
  if (IsPaneCommand(id)) {
    TogglePane(id);
    return;
  }
  if (ConfigDoc* doc = ActiveDocument()) {
    StudioDocument& core = doc->Core();
    switch (id) {
      case wxID_CUT:
        core.EditCut();
        return;
      case wxID_COPY:
        core.EditCopy();
        return;
      case wxID_PASTE:
        core.EditPaste();
        return;
      case wxID_DELETE:
        core.ObjectDelete();
        return;
      case kIdObjectRename:
        core.ObjectRename();
        FillCentre();
        return;
      case kIdInsertLight:
        core.AddLightSource(true, true);
        return;
      default:
        break;
    }
  }
  switch (id) {
    case kIdViewMessageBar:
      if (messageBar_->IsShown()) messageBar_->Dismiss();
      else if (messageBarTextId_ != 0) SetMessageBarBanner(bannerState_ ? bannerState_ : 1, 1);
      centre_->Layout();
      break;
    case kIdMessageBarButton:
      OnMessageBarButton();
      break;
    case kIdAppOptions:
      OnAppOptions();
      break;
    case kIdNewDocumentTasks:
      RunGettingStartedDialog(*this);
      break;
    case kIdPlaylistEditor: {
      wxBusyCursor busy;
      if (FAILED(platform::SpawnDetached({platform::ExecutableFolder() + "/lisquor"}))) {
        Prompts().Error(StudioString(commands::str::kPlaylistEditorFailed));
      }
      break;
    }
    case kIdVisitShapesOnline:
      Web().OpenProductWebPage(u"resources/objects/?");
      break;
    case wxID_HELP:
      Web().WinHelp(0, 3);
      break;
    case wxID_ABOUT:
      DoOption(1000);
      break;
    default:
      break;
  }
}

void MainFrame::OnUpdateCommand(wxUpdateUIEvent& event) {
  const int id = event.GetId();
  if (IsPaneCommand(id)) {
    event.Check(PaneCommandShown(id));
    return;
  }
  if (id == kIdViewMessageBar) {
    event.Check(messageBar_->IsShown());
    event.Enable(messageBarTextId_ != 0);
    return;
  }
  ConfigDoc* doc = ActiveDocument();
  switch (id) {
    case wxID_CUT:
    case wxID_COPY:
    case wxID_DELETE:
    case kIdObjectRename:
      event.Enable(doc && doc->Core().SelectedObject());
      break;
    case wxID_PASTE:
      event.Enable(doc && doc->Core().ClipboardValid());
      break;
    case kIdInsertLight:
      event.Enable(doc && doc->Core().CurrentScene());
      break;
    default:
      break;
  }
}

}  // namespace studio::shell
