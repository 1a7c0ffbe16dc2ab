// The two dialogs that guide the user at the start: the start-up tasks
// (a new document from a template or blank, a file, a screen-saver slot or a
// recent file) and the getting-started tasks after a new document (preview,
// template wizard, save, help). Their "do not show again" box writes its
// setting at once, also when the dialog is then cancelled.
#pragma once

#include <wx/bitmap.h>
#include <wx/dialog.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "studio/document/templates/startup_tasks.h"

namespace studio::document {
class UiPrompts;
}  // namespace studio::document
class wxButton;
class wxCheckBox;
class wxMenu;
namespace nsTolvar {
class ProductInfo;
}

namespace studio::dialogs {

// What the dialogs ask of the studio around them.
struct StartupDialogHooks {
  // The online help: a context (command 1) or the index (command 3).
  std::function<void(uint32_t data, uint32_t command)> winHelp;
  // A command for the main window, run after the current event (the dialog stays open).
  std::function<void(uint32_t command)> postCommand;
  // A command's picture at a size, as the studio draws its commands; the
  // buttons show no picture of a command when it is not set.
  std::function<wxBitmap(uint32_t command, const std::string& label, int size)> commandIcon;
};

// The picture along the top of both dialogs.
wxBitmap MakeTasksBanner(int width, int height);

class CdlgStartupTasks : public wxDialog {
 public:
  struct Sources {
    std::u16string slotFolder;             // ends with '/'
    std::vector<std::string> recentFiles;  // newest first
    std::string currentFolder;
    studio::document::templates::SlotTitleLoader loadSlotTitle = studio::document::templates::LoadDocumentTitle;
  };

  CdlgStartupTasks(wxWindow* parent, const nsTolvar::ProductInfo& info, const Sources& sources, studio::document::UiPrompts& prompts,
                   StartupDialogHooks hooks);
  ~CdlgStartupTasks() override;

  // nsTolvar::IDOK with m_nTask (and m_strFile for an open) set, or IDCANCEL.
  int DoModal();
  uint32_t m_nTask = 0;
  std::string m_strFile;

  // What the user can do, as the controls do it; each returns true when the dialog closes with OK.
  bool CreateFromTemplate();
  bool CreateBlank();
  bool OpenFile();
  // An item of the slot menu or the recent-file menu, by its command id.
  bool ChooseSlot(uint32_t commandId);
  bool ChooseRecent(uint32_t commandId);
  // An item picked from one of the two menus, by its wx id, as the menu button hands it on.
  bool ChooseFromMenu(const wxMenu& menu, int menuId);
  void TickDoNotShow(bool ticked);
  void PressHelp();

  wxMenu& SlotMenu() { return *slotMenu_; }
  wxMenu& RecentMenu() { return *recentMenu_; }
  wxButton* SlotButton() const { return slotButton_; }
  wxButton* RecentButton() const { return recentButton_; }
  wxCheckBox* DoNotShow() const { return doNotShow_; }
  // The wx id of a menu item by its command id (menus keep ids below wx's limit).
  static int MenuIdOf(uint32_t commandId);

 private:
  void Close(uint32_t task);
  void PopUnder(wxButton* button, wxMenu& menu);

  const nsTolvar::ProductInfo& info_;
  studio::document::UiPrompts& prompts_;
  StartupDialogHooks hooks_;
  std::vector<studio::document::templates::SlotMenuItem> slots_;
  std::vector<studio::document::templates::RecentMenuItem> recent_;
  std::unique_ptr<wxMenu> slotMenu_;
  std::unique_ptr<wxMenu> recentMenu_;
  wxButton* slotButton_;
  wxButton* recentButton_;
  wxCheckBox* doNotShow_;
};

class CdlgNewPostTasks : public wxDialog {
 public:
  // `customisable`: the document came from a template with variables (the
  // wizard can run again); `blank`: a blank document (its own setting).
  CdlgNewPostTasks(wxWindow* parent, const nsTolvar::ProductInfo& info, bool customisable, bool blank,
                   studio::document::UiPrompts& prompts, StartupDialogHooks hooks);

  // Always nsTolvar::IDCANCEL: the actions run while the dialog stays open.
  int DoModal();
  // An action button by its control number (1087 "Preview" ...), as a click does it.
  void Press(uint32_t control);
  void TickDoNotShow(bool ticked);
  wxButton* Button(uint32_t control) const;
  wxCheckBox* DoNotShow() const { return doNotShow_; }

 private:
  const nsTolvar::ProductInfo& info_;
  bool blank_;
  studio::document::UiPrompts& prompts_;
  StartupDialogHooks hooks_;
  std::vector<std::pair<uint32_t, wxButton*>> buttons_;
  wxCheckBox* doNotShow_;
};

}  // namespace studio::dialogs
