// The studio's ribbon as wx windows: a header row (the File button with the
// application menu, quick access, help) over a wxRibbonBar built from the
// ribbon definition. Every control sends its command through the router to
// the owner that handles it; contextual tab groups are shown and hidden whole.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <wx/accel.h>
#include <wx/panel.h>
#include <wx/stopwatch.h>
#include <wx/weakref.h>

#include "studio/shell/ribbon/gallery_shape_map.h"
#include "studio/shell/ribbon/ribbon_commands.h"
#include "studio/shell/ribbon/ribbon_definition.h"

class wxFileHistory;
class wxMenu;
class wxRibbonBar;
class wxRibbonButtonBar;
class wxRibbonButtonBarEvent;
class wxRibbonPage;

namespace studio::shell::ribbon {

class RibbonEditHolder;
class RibbonImageCombo;
class RibbonMaterialCombo;
class RibbonTimeEdit;
class FoldingPanel;
class RibbonGalleryPopup;
class StudioRibbonArt;

class StudioRibbon : public wxPanel {
 public:
  StudioRibbon(wxWindow* parent, RibbonDefinition definition, RibbonCommandRouter& router);
  ~StudioRibbon() override;

  wxRibbonBar* bar() const { return bar_; }
  const RibbonDefinition& definition() const { return definition_; }

  // Contextual tab groups (cmd::kContextObject, cmd::kContextLight).
  void ShowContext(uint32_t context, bool show);
  bool IsContextShown(uint32_t context) const;
  // Shows the group and makes its first tab the active one.
  void ActivateContext(uint32_t context);
  // The label of the active tab.
  std::string ActivePageLabel() const;
  // A page's panels in order; where its tab was last drawn, in the bar's
  // coordinates (empty before that).
  static std::vector<FoldingPanel*> PanelsOf(const wxRibbonPage* page);
  wxRect TabRect(const wxRibbonPage* page) const;
  // Closes the window a folded panel opened, if any.
  void CloseOpenedPanels();
  // The ribbon's size measured again (the toolkit gives some controls their
  // height only once it has shown them): the bar is as tall as its tallest
  // page, shown or not, with its panels folded or open, so no tab squashes
  // its rows of edits and the bar keeps its height as tabs come and go.
  wxSize MeasuredSize();

  // Controls by command id; occurrence 0 is the first in tab order.
  wxWindow* FindControl(uint32_t command, int occurrence = 0) const;  // edits, combos, check boxes
  wxRibbonButtonBar* FindButtonBar(uint32_t command, int occurrence = 0) const;
  RibbonEditHolder* FindRangeEdit(uint32_t command, int occurrence = 0) const;
  RibbonTimeEdit* movieLength() const { return movieLength_.get(); }
  RibbonImageCombo* resolutionCombo() const;
  RibbonMaterialCombo* materialCombo() const;

  // Colour buttons: every button with the command shows the colour (0xRRGGBB).
  void SetRibbonColor(uint32_t command, uint32_t rgb);
  uint32_t GetRibbonColor(uint32_t command) const;  // 0 when there is no such button
  // False, with the text emptied, when no edit has the command.
  bool GetRibbonEditText(uint32_t command, std::string& text) const;

  // The Insert Object galleries' maps (0 / -1 when not there).
  uint32_t Get2DShapeId(int index) const { return Map(commands::kInsertObject2D).ShapeAt(index); }
  uint32_t Get3DShapeId(int index) const { return Map(commands::kInsertObject3D).ShapeAt(index); }
  uint32_t Get3DTextShapeId(int index) const { return Map(commands::kInsertObject3DText).ShapeAt(index); }
  int Get2DGalleryIndex(uint32_t shape) const { return Map(commands::kInsertObject2D).IndexOf(shape); }
  int Get3DGalleryIndex(uint32_t shape) const { return Map(commands::kInsertObject3D).IndexOf(shape); }
  int Get3DTextGalleryIndex(uint32_t shape) const { return Map(commands::kInsertObject3DText).IndexOf(shape); }

  // The quick access buttons of the header row, in order: the definition's
  // own (DefaultQuickAccess) until the user chooses others. SetQuickAccess
  // keeps only commands CustomizableCommands offers, each once.
  std::vector<uint32_t> DefaultQuickAccess() const;
  const std::vector<uint32_t>& QuickAccess() const { return quickAccess_; }
  void SetQuickAccess(const std::vector<uint32_t>& commands);
  // What the user may put there, by where it sits: the File menu, then each
  // tab, each a label and its buttons' commands (in order, each once).
  struct CommandGroup {
    std::string label;
    std::vector<uint32_t> commands;
  };
  std::vector<CommandGroup> CustomizableCommands() const;
  // The label a command goes by in the ribbon ("Undo", "Scene Setup").
  std::string CommandLabel(uint32_t command) const;

  // Asks the owners for every control's state and shows it.
  void RefreshStates();
  // F5 and Ctrl+F5 on the frame, sent through the router.
  void InstallAccelerators(wxWindow* frame);
  std::vector<wxAcceleratorEntry> AcceleratorEntries();

  // The drop-down a button shows (its own menu or a shared one), null when it
  // has none; its entries carry the button as their source. The application menu.
  std::unique_ptr<wxMenu> MakeDropDownMenu(uint32_t command, int occurrence = 0);
  std::unique_ptr<wxMenu> MakeApplicationMenu();
  // The application menu lists these files under its recent-documents label;
  // their entries carry wxID_FILE1.. and reach the frame's document manager.
  void SetRecentDocuments(wxFileHistory* history) { recentDocuments_ = history; }
  wxWindow* fileButton() const { return fileButton_; }
  // The command behind a window, menu entry or accelerator id (0 for none).
  uint32_t CommandOfWindow(int id) const;
  // What picking a gallery item does (the popup calls this).
  void PickGalleryItem(uint32_t gallery, int index);
  // Opens a gallery's popup under the mouse.
  // from: the button bar whose drop-down opened it, whose hover is cleared
  // when the popup closes (the popup held the pointer, so the bar never saw it leave).
  void ShowGallery(uint32_t gallery, wxRibbonButtonBar* from = nullptr);

 private:
  struct ButtonRef {
    wxRibbonButtonBar* bar;
    const RibbonElement* element;
    bool enabled = true;
  };
  struct ControlRef {
    wxWindow* window;
    const RibbonElement* element;
  };

  void BuildHeader(wxSizer* sizer);
  void BuildPage(const RibbonCategory& category);
  void BuildPanel(wxRibbonPage* page, const RibbonPanel& panel);
  // Folds panels of every page into their buttons until each page's row fits
  // the bar's width, and opens the others; true when any panel changed.
  bool FoldPanels();
  // Lays the bar out again and keeps it as tall as its tallest page.
  void RealizeBar();
  void AddButton(wxRibbonButtonBar* bar, const RibbonElement& element, bool small);
  wxWindow* AddControl(wxWindow* parent, const RibbonElement& element);
  int WindowId(uint32_t command);
  int MenuId(uint32_t command);
  void FillMenu(wxMenu& menu, const std::vector<RibbonElement>& items);
  const ButtonRef* FindButton(const wxRibbonButtonBar* bar, int id) const;
  const GalleryShapeMap& Map(uint32_t gallery) const;
  void Send(RibbonCommand command);

  void OnButtonClicked(wxRibbonButtonBarEvent& event);
  void OnDropDown(wxRibbonButtonBarEvent& event);
  void OnMenu(wxCommandEvent& event);
  void OnCheckBox(wxCommandEvent& event);
  void OnTextEnter(wxCommandEvent& event);
  void OnCombo(wxCommandEvent& event);
  void OnHeaderButton(wxCommandEvent& event);

  RibbonDefinition definition_;
  RibbonCommandRouter& router_;
  wxRibbonBar* bar_ = nullptr;
  StudioRibbonArt* art_ = nullptr;
  wxWindow* fileButton_ = nullptr;
  wxSizer* quickAccessRow_ = nullptr;
  std::vector<uint32_t> quickAccess_;
  std::vector<ButtonRef> buttons_;
  std::vector<ControlRef> controls_;
  std::vector<std::pair<uint32_t, std::unique_ptr<RibbonEditHolder>>> rangeEdits_;
  std::unique_ptr<RibbonTimeEdit> movieLength_;
  std::map<uint32_t, uint32_t> colours_;
  std::map<uint32_t, std::vector<wxRibbonPage*>> contextPages_;
  std::map<uint32_t, wxWindow*> contextCaptions_;
  std::map<uint32_t, GalleryShapeMap> galleryMaps_;
  std::map<int, uint32_t> windowCommands_;
  wxFileHistory* recentDocuments_ = nullptr;
  uint32_t menuSource_ = 0;  // the button whose drop-down is open
  wxWeakRef<RibbonGalleryPopup> gallery_;  // the open gallery, if any
  uint32_t galleryCommand_ = 0;
  wxStopWatch sinceRefresh_;
};

}  // namespace studio::shell::ribbon
