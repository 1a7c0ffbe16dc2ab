#include "studio/shell/ribbon/ribbon_builder.h"

#include <algorithm>
#include <functional>
#include <set>

#include <wx/bmpbuttn.h>
#include <wx/checkbox.h>
#include <wx/colordlg.h>
#include <wx/combobox.h>
#include <wx/dcbuffer.h>
#include <wx/filehistory.h>
#include <wx/menu.h>
#include <wx/ribbon/bar.h>
#include <wx/ribbon/buttonbar.h>
#include <wx/ribbon/control.h>
#include <wx/ribbon/page.h>
#include <wx/ribbon/panel.h>
#include <wx/settings.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/weakref.h>

#include "studio/commands/window_ids.h"
#include "studio/shell/ribbon/ribbon_art.h"
#include "studio/shell/ribbon/ribbon_controls.h"
#include "studio/shell/ribbon/ribbon_edit_values.h"
#include "studio/shell/ribbon/ribbon_folding_panel.h"
#include "studio/shell/ribbon/ribbon_gallery_popup.h"
#include "studio/shell/ribbon/ribbon_icons.h"

namespace studio::shell::ribbon {
namespace {

constexpr int kLargeIcon = 32;
constexpr int kSmallIcon = 16;
constexpr int kRowsPerColumn = 3;
constexpr long kRefreshMs = 250;

wxString Text(const std::string& utf8) { return wxString::FromUTF8(utf8); }

// Menu texts keep their mnemonics; ribbon buttons show none.
wxString ButtonText(const std::string& utf8) {
  wxString text = Text(utf8);
  text.Replace("&", "");
  return text;
}

// The File button: the application button's flat look, its text always shown.
class FileButton : public wxWindow {
 public:
  FileButton(wxWindow* parent, const wxString& label) : wxWindow(parent, wxID_ANY), label_(label) {
    SetBackgroundStyle(wxBG_STYLE_PAINT);
    SetFont(GetFont().Bold());
    const wxSize text = GetTextExtent(label_);
    SetMinSize(wxSize(std::max(FromDIP(55), text.x + FromDIP(20)), text.y + FromDIP(10)));
    Bind(wxEVT_PAINT, [this](wxPaintEvent&) {
      wxAutoBufferedPaintDC dc(this);
      dc.SetBackground(wxBrush(wxSystemSettings::GetColour(wxSYS_COLOUR_HIGHLIGHT)));
      dc.Clear();
      dc.SetTextForeground(wxSystemSettings::GetColour(wxSYS_COLOUR_HIGHLIGHTTEXT));
      const wxSize size = GetClientSize();
      const wxSize text = dc.GetTextExtent(label_);
      dc.DrawText(label_, (size.x - text.x) / 2, (size.y - text.y) / 2);
    });
  }

 private:
  wxString label_;
};

RibbonCommand Command(uint32_t id) {
  RibbonCommand command;
  command.id = id;
  return command;
}

bool IsButtonKind(ElementKind kind) {
  return kind == ElementKind::Button || kind == ElementKind::ColourButton || kind == ElementKind::GalleryButton;
}

// The bar's own disabled picture is only made grey, so a dark icon looks the
// same either way; this one is also faded.
wxBitmap DisabledIcon(const wxBitmap& icon) { return icon.IsOk() ? icon.ConvertToDisabled() : icon; }

// The bar is told the pointer left it, which clears its lit button.
void LetGoOfHover(wxRibbonButtonBar* bar) {
  if (!bar) return;
  wxMouseEvent leave(wxEVT_LEAVE_WINDOW);
  leave.SetEventObject(bar);
  bar->GetEventHandler()->ProcessEvent(leave);
}

void LetGoOfHoverIfLeft(wxRibbonButtonBar* bar) {
  if (bar && !bar->GetScreenRect().Contains(wxGetMousePosition())) LetGoOfHover(bar);
}

// The bar's own windows draw everything with the art provider. One without a
// font and colours of its own asks the theme for them each time a device
// context is made on it, and laying the bar out makes thousands: showing the
// tabs of a newly selected kind of object took most of the time of a
// selection. Each keeps the values the theme gives it now, so nothing looks
// different. The controls placed on the bar keep following the theme.
void KeepThemeAttributes(wxWindow* window) {
  if (dynamic_cast<wxRibbonControl*>(window)) {
    window->SetOwnFont(window->GetFont());
    window->SetOwnForegroundColour(window->GetForegroundColour());
    window->SetOwnBackgroundColour(window->GetBackgroundColour());
  }
  for (wxWindow* child : window->GetChildren()) KeepThemeAttributes(child);
}

}  // namespace

StudioRibbon::StudioRibbon(wxWindow* parent, RibbonDefinition definition, RibbonCommandRouter& router)
    : wxPanel(parent, wxID_ANY), definition_(std::move(definition)), router_(router) {
  for (const RibbonGallery& gallery : definition_.galleries) galleryMaps_.emplace(gallery.command, gallery);
  auto* sizer = new wxBoxSizer(wxVERTICAL);
  BuildHeader(sizer);
  bar_ = new wxRibbonBar(this, wxID_ANY, wxDefaultPosition, wxDefaultSize,
                         wxRIBBON_BAR_FLOW_HORIZONTAL | wxRIBBON_BAR_SHOW_PAGE_LABELS);
  art_ = new StudioRibbonArt;
  bar_->SetArtProvider(art_);
  for (const RibbonCategory& category : definition_.categories) BuildPage(category);
  // Contextual pages go before the one Realize(): a second Realize() while
  // building leaves panels with sizers as slivers.
  for (const auto& [context, pages] : contextPages_) {
    for (wxRibbonPage* page : pages) bar_->HidePage(bar_->GetPageNumber(page));
  }
  KeepThemeAttributes(bar_);
  RealizeBar();
  // Measured with every panel open, then folded to the bar's width. The bar
  // lays out only the shown pages: the contextual pages' button rows are
  // laid out here, or their panels would measure too narrow.
  for (size_t i = 0; i < bar_->GetPageCount(); ++i) {
    for (FoldingPanel* panel : PanelsOf(bar_->GetPage(i))) panel->Realize();
  }
  if (FoldPanels()) RealizeBar();
  sizer->Add(bar_, 0, wxEXPAND);
  SetSizer(sizer);
  // A new width folds or opens panels before the bar lays its pages out again.
  bar_->Bind(wxEVT_SIZE, [this](wxSizeEvent& event) {
    event.Skip();
    CloseOpenedPanels();
    if (FoldPanels()) RealizeBar();
  });
  bar_->Bind(wxEVT_RIBBONBAR_PAGE_CHANGING, [this](wxRibbonBarEvent& event) {
    event.Skip();
    CloseOpenedPanels();
  });

  // A menu or dialog a button opens holds the pointer, so its bar never sees
  // the pointer leave; without help the button would stay lit afterwards.
  Bind(wxEVT_RIBBONBUTTONBAR_CLICKED, [this](wxRibbonButtonBarEvent& event) {
    // A press on the bar that opened a gallery leaves the gallery to the bar.
    if (gallery_) gallery_->CloseGallery();
    const wxWeakRef<wxRibbonButtonBar> bar(event.GetBar());
    OnButtonClicked(event);
    LetGoOfHoverIfLeft(bar);
  });
  Bind(wxEVT_RIBBONBUTTONBAR_DROPDOWN_CLICKED, [this](wxRibbonButtonBarEvent& event) {
    const wxWeakRef<wxRibbonButtonBar> bar(event.GetBar());
    OnDropDown(event);
    LetGoOfHoverIfLeft(bar);
  });
  Bind(wxEVT_MENU, &StudioRibbon::OnMenu, this);
  Bind(wxEVT_CHECKBOX, &StudioRibbon::OnCheckBox, this);
  Bind(wxEVT_TEXT_ENTER, &StudioRibbon::OnTextEnter, this);
  Bind(wxEVT_COMBOBOX, &StudioRibbon::OnCombo, this);
  Bind(wxEVT_BUTTON, &StudioRibbon::OnHeaderButton, this);
  // States follow the document and selection a few times a second, not on every idle turn.
  Bind(wxEVT_IDLE, [this](wxIdleEvent& event) {
    event.Skip();
    if (sinceRefresh_.Time() < kRefreshMs) return;
    sinceRefresh_.Start();
    RefreshStates();
  });
  RefreshStates();
  sinceRefresh_.Start();
}

StudioRibbon::~StudioRibbon() = default;

void StudioRibbon::BuildHeader(wxSizer* sizer) {
  auto* header = new wxBoxSizer(wxHORIZONTAL);
  auto* file = new FileButton(this, Text(definition_.applicationLabel));
  file->Bind(wxEVT_LEFT_DOWN, [this, file](wxMouseEvent&) {
    std::unique_ptr<wxMenu> menu = MakeApplicationMenu();
    file->PopupMenu(menu.get(), 0, file->GetSize().y);
  });
  fileButton_ = file;
  header->Add(file, 0, wxEXPAND | wxRIGHT, FromDIP(6));
  quickAccessRow_ = new wxBoxSizer(wxHORIZONTAL);
  header->Add(quickAccessRow_, 0, wxALIGN_CENTER_VERTICAL);
  SetQuickAccess(DefaultQuickAccess());
  header->AddStretchSpacer();
  // The caption of a shown contextual group, in the group's colour.
  for (const RibbonContext& context : definition_.contexts) {
    auto* caption = new wxStaticText(this, wxID_ANY, " " + Text(context.label) + " ");
    caption->SetBackgroundColour(ContextColourToRGB(context.colour));
    caption->SetFont(caption->GetFont().Bold());
    caption->Hide();
    contextCaptions_[context.command] = caption;
    header->Add(caption, 0, wxALIGN_CENTER_VERTICAL | wxRIGHT, FromDIP(8));
  }
  header->AddStretchSpacer();
  if (definition_.tabButton.command != 0) {
    auto* help = new wxBitmapButton(this, WindowId(definition_.tabButton.command),
                                    MakeCommandIcon(definition_.tabButton.command, "?", kSmallIcon),
                                    wxDefaultPosition, wxDefaultSize, wxBORDER_NONE);
    help->SetToolTip("Help");
    header->Add(help, 0, wxALIGN_CENTER_VERTICAL | wxRIGHT, FromDIP(4));
  }
  sizer->Add(header, 0, wxEXPAND);
}

std::vector<uint32_t> StudioRibbon::DefaultQuickAccess() const {
  std::vector<uint32_t> commands;
  for (const QuickAccessItem& item : definition_.quickAccess) {
    if (!item.hidden) commands.push_back(item.command);
  }
  return commands;
}

std::vector<StudioRibbon::CommandGroup> StudioRibbon::CustomizableCommands() const {
  std::vector<CommandGroup> groups;
  std::set<uint32_t> offered;
  // Buttons only: an edit or a list keeps its value in the tab it sits on.
  std::function<void(const std::vector<RibbonElement>&, CommandGroup&)> collect =
      [&](const std::vector<RibbonElement>& elements, CommandGroup& group) {
        for (const RibbonElement& element : elements) {
          if (element.kind == ElementKind::Group) {
            collect(element.menu, group);
            continue;
          }
          if (!IsButtonKind(element.kind) || element.command == 0 || !FindCommand(element.command)) continue;
          if (offered.insert(element.command).second) group.commands.push_back(element.command);
        }
      };
  CommandGroup file{Text(definition_.applicationLabel).utf8_string() + " menu", {}};
  for (const QuickAccessItem& item : definition_.quickAccess) {
    if (offered.insert(item.command).second) file.commands.push_back(item.command);
  }
  collect(definition_.applicationMenu, file);
  groups.push_back(std::move(file));
  for (const RibbonCategory& category : definition_.categories) {
    if (category.context == cmd::kContextHidden) continue;
    CommandGroup group{category.label, {}};
    for (const RibbonPanel& panel : category.panels) collect(panel.elements, group);
    if (!group.commands.empty()) groups.push_back(std::move(group));
  }
  return groups;
}

std::string StudioRibbon::CommandLabel(uint32_t command) const {
  std::string label;
  std::function<void(const std::vector<RibbonElement>&)> find = [&](const std::vector<RibbonElement>& elements) {
    for (const RibbonElement& element : elements) {
      if (!label.empty()) return;
      if (element.command == command && !element.label.empty()) label = element.label;
      find(element.menu);
    }
  };
  find(definition_.applicationMenu);
  for (const RibbonCategory& category : definition_.categories) {
    for (const RibbonPanel& panel : category.panels) find(panel.elements);
  }
  if (label.empty()) {
    const CommandIdEntry* entry = FindCommand(command);
    label = entry ? entry->name : std::to_string(command);
  }
  // Without the menu's accelerator marks.
  label.erase(std::remove(label.begin(), label.end(), '&'), label.end());
  return label;
}

void StudioRibbon::SetQuickAccess(const std::vector<uint32_t>& commands) {
  std::set<uint32_t> offered;
  for (const CommandGroup& group : CustomizableCommands()) offered.insert(group.commands.begin(), group.commands.end());
  std::vector<uint32_t> kept;
  for (uint32_t command : commands) {
    if (offered.count(command) && std::find(kept.begin(), kept.end(), command) == kept.end()) kept.push_back(command);
  }
  std::vector<wxWindow*> old;
  for (wxSizerItem* item : quickAccessRow_->GetChildren()) {
    if (wxWindow* window = item->GetWindow()) old.push_back(window);
  }
  quickAccessRow_->Clear(false);
  for (wxWindow* window : old) {
    windowCommands_.erase(window->GetId());
    window->Destroy();
  }
  for (uint32_t command : kept) {
    auto* button = new wxBitmapButton(this, WindowId(command), MakeCommandIcon(command, CommandLabel(command), kSmallIcon),
                                      wxDefaultPosition, wxDefaultSize, wxBORDER_NONE);
    button->SetToolTip(Text(CommandLabel(command)));
    quickAccessRow_->Add(button, 0, wxALIGN_CENTER_VERTICAL | wxRIGHT, FromDIP(2));
  }
  quickAccess_ = std::move(kept);
  Layout();
}

void StudioRibbon::BuildPage(const RibbonCategory& category) {
  auto* page = new wxRibbonPage(bar_, wxID_ANY, Text(category.label));
  if (category.context != 0) {
    contextPages_[category.context].push_back(page);
    if (const RibbonContext* context = definition_.FindContext(category.context)) {
      art_->SetPageTint(page, ContextColourToRGB(context->colour));
    }
  }
  for (const RibbonPanel& panel : category.panels) BuildPanel(page, panel);
}

void StudioRibbon::BuildPanel(wxRibbonPage* page, const RibbonPanel& panel) {
  // A tab too narrow for all its panels folds some into a button, pictured by
  // the panel's first command, that opens the panel whole in one click
  // (FoldPanels).
  uint32_t pictured = 0;
  for (const RibbonElement& element : panel.elements) {
    for (uint32_t command : {element.command, element.menu.empty() ? 0u : element.menu.front().command}) {
      if (pictured == 0 && command != 0) pictured = command;
    }
  }
  auto* ribbonPanel = new FoldingPanel(page, Text(panel.label), MakeCommandIcon(pictured, panel.label, kLargeIcon));
  auto* sizer = new wxBoxSizer(wxHORIZONTAL);
  wxRibbonButtonBar* buttons = nullptr;
  wxFlexGridSizer* column = nullptr;
  int rows = 0;
  std::string pendingLabel;
  for (const RibbonElement& element : panel.elements) {
    if (element.kind == ElementKind::Label) {
      // A label names the edit or combo after it; between buttons it adds nothing here.
      pendingLabel = element.label;
      continue;
    }
    if (IsButtonKind(element.kind) || element.kind == ElementKind::Group) {
      pendingLabel.clear();
      column = nullptr;
      if (element.kind == ElementKind::Button && element.command == 0 && element.menu.empty()) continue;
      if (element.kind == ElementKind::Group) {
        // A group is a row of small buttons of its own.
        auto* group = new wxRibbonButtonBar(ribbonPanel);
        for (const RibbonElement& member : element.menu) {
          if (IsButtonKind(member.kind)) AddButton(group, member, /*small=*/true);
        }
        sizer->Add(group, 0, wxALIGN_CENTER_VERTICAL);
        buttons = nullptr;
        continue;
      }
      if (!buttons) {
        buttons = new wxRibbonButtonBar(ribbonPanel);
        sizer->Add(buttons, 0, wxALIGN_CENTER_VERTICAL);
      }
      AddButton(buttons, element, element.label.empty());
      continue;
    }
    buttons = nullptr;
    if (!column || rows == kRowsPerColumn) {
      column = new wxFlexGridSizer(2, FromDIP(2), FromDIP(4));
      sizer->Add(column, 0, wxALIGN_CENTER_VERTICAL | wxLEFT | wxRIGHT, FromDIP(4));
      rows = 0;
    }
    const std::string label = element.label.empty() ? pendingLabel : element.label;
    pendingLabel.clear();
    if (element.kind == ElementKind::CheckBox) {
      column->Add(AddControl(ribbonPanel, element), 0, wxALIGN_CENTER_VERTICAL);
      column->AddSpacer(0);
    } else {
      column->Add(new wxStaticText(ribbonPanel, wxID_ANY, Text(label)), 0, wxALIGN_CENTER_VERTICAL);
      column->Add(AddControl(ribbonPanel, element), 0, wxALIGN_CENTER_VERTICAL);
    }
    ++rows;
  }
  // Wide enough for the panel's caption.
  int captionWidth = 0;
  const wxFont captionFont = art_->GetFont(wxRIBBON_ART_PANEL_LABEL_FONT);
  ribbonPanel->GetTextExtent(Text(panel.label), &captionWidth, nullptr, nullptr, nullptr, &captionFont);
  // The panel sizes itself from its content's CalcMin(), which leaves out a
  // sizer's own minimum: a strip as wide as the caption under the content
  // makes the panel at least that wide, the content centred above it.
  auto* outer = new wxBoxSizer(wxVERTICAL);
  outer->Add(sizer, 1, wxALIGN_CENTER_HORIZONTAL);
  outer->Add(captionWidth + FromDIP(16), 0);
  ribbonPanel->SetContent(outer);
}

void StudioRibbon::AddButton(wxRibbonButtonBar* bar, const RibbonElement& element, bool small) {
  const int id = static_cast<int>(element.command != 0 ? element.command : wxWindow::NewControlId());
  const CommandIdEntry* entry = FindCommand(element.command);
  const std::string name = !element.label.empty() ? element.label : entry ? entry->name + 3 : "";
  wxBitmap large;
  wxBitmap smallBitmap;
  if (element.kind == ElementKind::ColourButton) {
    colours_.emplace(element.command, 0xFFFFFF);
    large = MakeColourButtonIcon(element.command, name, colours_[element.command], kLargeIcon);
    smallBitmap = MakeColourButtonIcon(element.command, name, colours_[element.command], kSmallIcon);
  } else {
    large = MakeCommandIcon(element.command, name, kLargeIcon);
    smallBitmap = MakeCommandIcon(element.command, name, kSmallIcon);
  }
  wxRibbonButtonKind kind = wxRIBBON_BUTTON_NORMAL;
  if (element.kind == ElementKind::GalleryButton) {
    kind = wxRIBBON_BUTTON_DROPDOWN;
  } else if (element.kind == ElementKind::ColourButton) {
    kind = wxRIBBON_BUTTON_HYBRID;
  } else if (element.menuId != 0 || (!element.menu.empty() && element.command == 0)) {
    kind = wxRIBBON_BUTTON_DROPDOWN;  // the menu opens; the button runs nothing itself
  } else if (!element.menu.empty()) {
    kind = wxRIBBON_BUTTON_HYBRID;
  }
  const wxString help = ButtonText(element.label);
  // Small buttons show only their picture, as the members of a group do.
  bar->AddButton(id, small ? wxString() : ButtonText(element.label), large, smallBitmap, DisabledIcon(large),
                 DisabledIcon(smallBitmap), kind, help);
  if (small) bar->SetButtonMaxSizeClass(id, wxRIBBON_BUTTONBAR_BUTTON_MEDIUM);
  // Colour buttons and galleries stay large so the swatch and the shape show.
  if (element.kind == ElementKind::ColourButton || element.kind == ElementKind::GalleryButton) {
    if (!small) bar->SetButtonMinSizeClass(id, wxRIBBON_BUTTONBAR_BUTTON_LARGE);
  }
  buttons_.push_back({bar, &element, true});
}

int StudioRibbon::WindowId(uint32_t command) {
  // A fresh id per control, never the command's own: one command can have a
  // control on more than one tab, and a window id names one window. The map
  // leads each id back to its command (CommandOfWindow).
  const int id = wxWindow::NewControlId();
  windowCommands_[id] = command;
  return id;
}

int StudioRibbon::MenuId(uint32_t command) {
  // Menu entries and accelerators take the command's own id, as the frame's do.
  const int id = commands::WindowIdOf(command);
  windowCommands_[id] = command;
  return id;
}

uint32_t StudioRibbon::CommandOfWindow(int id) const {
  const auto found = windowCommands_.find(id);
  return found == windowCommands_.end() ? 0 : found->second;
}

wxWindow* StudioRibbon::AddControl(wxWindow* parent, const RibbonElement& element) {
  const int id = WindowId(element.command);
  wxWindow* window = nullptr;
  if (element.kind == ElementKind::CheckBox) {
    window = new wxCheckBox(parent, id, ButtonText(element.label));
  } else if (element.kind == ElementKind::Edit) {
    auto* edit = new wxTextCtrl(parent, id, wxEmptyString, wxDefaultPosition,
                                wxSize(FromDIP(std::max(element.width, 45)), -1), wxTE_PROCESS_ENTER);
    if (element.control == ControlKind::PercentRange || element.control == ControlKind::AngleRange) {
      auto holder = std::make_unique<RibbonEditHolder>(
          element.control == ControlKind::PercentRange ? kRangeKindPercent : kRangeKindAngle);
      holder->Bind(edit);
      rangeEdits_.emplace_back(element.command, std::move(holder));
    } else if (element.control == ControlKind::TimeEdit && !movieLength_) {
      movieLength_ = std::make_unique<RibbonTimeEdit>();
      movieLength_->Bind(edit);
    }
    window = edit;
  } else {
    // A list is at least wide enough for its arrow and a few letters; the
    // toolkit's arrow button takes some 40 pixels.
    const int width = FromDIP(std::max(element.width, 60) + (element.editable ? 30 : 40));
    if (element.control == ControlKind::ImageCombo) {
      auto* combo = new RibbonImageCombo(parent, id, width);
      combo->LoadImages(MakeResolutionStrip(FromDIP(16)));
      window = combo;
    } else if (element.control == ControlKind::MaterialCombo) {
      auto* combo = new RibbonMaterialCombo(parent, id, width);
      combo->SetPopupMaxHeight(FromDIP(500));
      window = combo;
    } else {
      auto* combo = new wxComboBox(parent, id, wxEmptyString, wxDefaultPosition, wxSize(width, -1), 0, nullptr,
                                   element.editable ? wxTE_PROCESS_ENTER : wxCB_READONLY);
      for (const ListItem& item : element.items) combo->Append(Text(item.text));
      // The theme's arrow may take more room than the file allows for it: the
      // longest entry still shows whole.
      if (const int best = combo->GetBestSize().x; best > width) combo->SetInitialSize(wxSize(best, -1));
      window = combo;
    }
  }
  controls_.push_back({window, &element});
  return window;
}

const StudioRibbon::ButtonRef* StudioRibbon::FindButton(const wxRibbonButtonBar* bar, int id) const {
  for (const ButtonRef& ref : buttons_) {
    if (ref.bar == bar && static_cast<int>(ref.element->command) == id) return &ref;
  }
  return nullptr;
}

const GalleryShapeMap& StudioRibbon::Map(uint32_t gallery) const {
  static const GalleryShapeMap empty;
  const auto found = galleryMaps_.find(gallery);
  return found == galleryMaps_.end() ? empty : found->second;
}

void StudioRibbon::Send(RibbonCommand command) {
  if (!router_.StateOf(command.id).enabled) return;
  router_.Dispatch(command);
}

void StudioRibbon::OnButtonClicked(wxRibbonButtonBarEvent& event) {
  const ButtonRef* ref = FindButton(event.GetBar(), event.GetId());
  // Galleries and buttons with a shared menu only open their drop-down.
  if (!ref || ref->element->kind == ElementKind::GalleryButton || ref->element->menuId != 0) return;
  RibbonCommand command = Command(ref->element->command);
  if (ref->element->kind == ElementKind::ColourButton) command.colour = GetRibbonColor(command.id);
  Send(command);
}

void StudioRibbon::OnDropDown(wxRibbonButtonBarEvent& event) {
  const ButtonRef* ref = FindButton(event.GetBar(), event.GetId());
  if (!ref) return;
  const RibbonElement& element = *ref->element;
  if (gallery_ && element.command != galleryCommand_) gallery_->CloseGallery();
  if (element.kind == ElementKind::GalleryButton) {
    ShowGallery(element.command, event.GetBar());
    return;
  }
  if (element.kind == ElementKind::ColourButton) {
    wxColourData data;
    const uint32_t rgb = GetRibbonColor(element.command);
    data.SetColour(wxColour((rgb >> 16) & 0xFF, (rgb >> 8) & 0xFF, rgb & 0xFF));
    wxColourDialog dialog(this, &data);
    if (dialog.ShowModal() != wxID_OK) return;
    const wxColour chosen = dialog.GetColourData().GetColour();
    const uint32_t picked = (chosen.Red() << 16) | (chosen.Green() << 8) | chosen.Blue();
    SetRibbonColor(element.command, picked);
    RibbonCommand command = Command(element.command);
    command.colour = picked;
    Send(command);
    return;
  }
  if (std::unique_ptr<wxMenu> menu = MakeDropDownMenu(element.command)) event.PopupMenu(menu.get());
}

void StudioRibbon::OnMenu(wxCommandEvent& event) {
  const uint32_t id = CommandOfWindow(event.GetId());
  if (!FindCommand(id)) {
    event.Skip();
    return;
  }
  RibbonCommand command = Command(id);
  command.source = menuSource_;
  menuSource_ = 0;
  Send(command);
}

void StudioRibbon::OnCheckBox(wxCommandEvent& event) {
  RibbonCommand command = Command(CommandOfWindow(event.GetId()));
  command.checked = event.IsChecked();
  Send(command);
}

void StudioRibbon::OnTextEnter(wxCommandEvent& event) {
  const uint32_t id = CommandOfWindow(event.GetId());
  if (movieLength_ && movieLength_->edit() == event.GetEventObject()) movieLength_->GetSeconds();
  auto* window = dynamic_cast<wxWindow*>(event.GetEventObject());
  wxString text = event.GetString();
  if (auto* edit = dynamic_cast<wxTextCtrl*>(window)) text = edit->GetValue();
  RibbonCommand command = Command(id);
  command.text = text.utf8_string();
  Send(command);
}

void StudioRibbon::OnCombo(wxCommandEvent& event) {
  const uint32_t id = CommandOfWindow(event.GetId());
  RibbonCommand command = Command(id);
  command.selection = event.GetSelection();
  command.text = event.GetString().utf8_string();
  for (const ControlRef& ref : controls_) {
    if (ref.window != event.GetEventObject()) continue;
    if (auto* images = dynamic_cast<RibbonImageCombo*>(ref.window)) {
      command.itemData = images->GetItemCallerData(command.selection).value_or(0);
    } else if (auto* materials = dynamic_cast<RibbonMaterialCombo*>(ref.window)) {
      command.itemData = materials->SubsetAt(command.selection);
    } else if (command.selection >= 0 && static_cast<size_t>(command.selection) < ref.element->items.size()) {
      command.itemData = ref.element->items[command.selection].data;
    }
  }
  Send(command);
}

void StudioRibbon::OnHeaderButton(wxCommandEvent& event) {
  const uint32_t id = CommandOfWindow(event.GetId());
  if (!FindCommand(id)) {
    event.Skip();
    return;
  }
  Send(Command(id));
}

void StudioRibbon::FillMenu(wxMenu& menu, const std::vector<RibbonElement>& items) {
  for (const RibbonElement& item : items) {
    if (item.kind == ElementKind::Label) {
      if (menu.GetMenuItemCount() > 0) menu.AppendSeparator();
      wxMenuItem* heading = menu.Append(wxID_ANY, Text(item.label));
      heading->Enable(false);
      continue;
    }
    wxString label = Text(item.label.empty() && FindCommand(item.command) ? FindCommand(item.command)->name
                                                                         : item.label);
    for (const Accelerator& accelerator : definition_.accelerators) {
      if (accelerator.command == item.command) label += "\t" + Text(accelerator.key);
    }
    if (!item.menu.empty() && item.command == 0) {
      auto* sub = new wxMenu;
      FillMenu(*sub, item.menu);
      menu.AppendSubMenu(sub, label);
      continue;
    }
    if (item.command == 0) continue;
    const RibbonCommandState state = router_.StateOf(item.command);
    // A choice its owner reports as the current one (a screen size) shows its mark.
    const bool checkable = item.kind == ElementKind::CheckBox || (state.checked && *state.checked);
    wxMenuItem* entry = checkable ? menu.AppendCheckItem(MenuId(item.command), label)
                                  : menu.Append(MenuId(item.command), label);
    entry->Enable(state.enabled);
    if (state.checked && entry->IsCheckable()) entry->Check(*state.checked);
    if (!item.menu.empty()) {
      // A File menu button with its own list: the button first, then its entries.
      for (const RibbonElement& sub : item.menu) {
        if (sub.command == item.command || sub.command == 0) continue;
        wxMenuItem* subEntry = menu.Append(MenuId(sub.command), "    " + Text(sub.label));
        subEntry->Enable(router_.StateOf(sub.command).enabled);
      }
    }
  }
}

std::unique_ptr<wxMenu> StudioRibbon::MakeDropDownMenu(uint32_t command, int occurrence) {
  for (const ButtonRef& ref : buttons_) {
    if (ref.element->command != command || occurrence-- > 0) continue;
    const std::vector<RibbonElement>* items = &ref.element->menu;
    if (ref.element->menuId != 0) {
      const RibbonMenu* shared = definition_.FindMenu(ref.element->menuId);
      if (!shared) return nullptr;
      items = &shared->items;
    }
    if (items->empty()) return nullptr;
    menuSource_ = command;
    auto menu = std::make_unique<wxMenu>();
    FillMenu(*menu, *items);
    return menu;
  }
  return nullptr;
}

std::unique_ptr<wxMenu> StudioRibbon::MakeApplicationMenu() {
  auto menu = std::make_unique<wxMenu>();
  std::vector<RibbonElement> main;
  std::vector<RibbonElement> bottom;
  for (const RibbonElement& item : definition_.applicationMenu) (item.mainPanel ? bottom : main).push_back(item);
  FillMenu(*menu, main);
  if (recentDocuments_ && recentDocuments_->GetCount() > 0) {
    auto* recent = new wxMenu;
    recentDocuments_->AddFilesToMenu(recent);
    menu->AppendSeparator();
    menu->AppendSubMenu(recent, Text(definition_.recentLabel));
  }
  if (!bottom.empty()) {
    menu->AppendSeparator();
    FillMenu(*menu, bottom);
  }
  return menu;
}

void StudioRibbon::ShowGallery(uint32_t gallery, wxRibbonButtonBar* from) {
  const RibbonGallery* found = definition_.FindGallery(gallery);
  if (!found) return;
  const std::vector<RibbonElement>* menu = nullptr;
  for (const ButtonRef& ref : buttons_) {
    if (ref.element->command == gallery) {
      menu = &ref.element->menu;
      break;
    }
  }
  // The button that opened a gallery closes it.
  if (gallery_) {
    const bool same = galleryCommand_ == gallery;
    gallery_->CloseGallery();
    if (same) return;
  }
  static const std::vector<RibbonElement> none;
  auto* popup = new RibbonGalleryPopup(
      this, *found, menu ? *menu : none, [this, gallery](int index) { PickGalleryItem(gallery, index); },
      [this, gallery](uint32_t id) {
        RibbonCommand command = Command(id);
        command.source = gallery;
        Send(command);
      });
  if (from) popup->SetOnClosed([bar = wxWeakRef<wxRibbonButtonBar>(from)] { LetGoOfHover(bar); });
  popup->Position(wxGetMousePosition(), wxSize(0, 0));
  popup->Popup(this, from);
  gallery_ = popup;
  galleryCommand_ = gallery;
}

void StudioRibbon::PickGalleryItem(uint32_t gallery, int index) {
  RibbonCommand command = Command(gallery);
  command.galleryIndex = index;
  Send(command);
}

std::vector<FoldingPanel*> StudioRibbon::PanelsOf(const wxRibbonPage* page) {
  std::vector<FoldingPanel*> panels;
  if (!page) return panels;
  for (wxWindow* child : page->GetChildren()) {
    if (auto* panel = dynamic_cast<FoldingPanel*>(child)) panels.push_back(panel);
  }
  return panels;
}

void StudioRibbon::CloseOpenedPanels() {
  for (size_t i = 0; i < bar_->GetPageCount(); ++i) {
    for (FoldingPanel* panel : PanelsOf(bar_->GetPage(i))) panel->Close();
  }
}

bool StudioRibbon::FoldPanels() {
  // Each page spans the bar; its panels stand in a row between the page's
  // borders, a gap apart.
  const int available = bar_->GetSize().x - art_->GetMetric(wxRIBBON_ART_PAGE_BORDER_LEFT_SIZE) -
                        art_->GetMetric(wxRIBBON_ART_PAGE_BORDER_RIGHT_SIZE);
  const int gap = art_->GetMetric(wxRIBBON_ART_PANEL_X_SEPARATION_SIZE);
  bool changed = false;
  for (size_t i = 0; i < bar_->GetPageCount(); ++i) {
    const std::vector<FoldingPanel*> panels = PanelsOf(bar_->GetPage(i));
    if (panels.empty()) continue;
    std::vector<int> full;
    std::vector<int> folded;
    int width = gap * static_cast<int>(panels.size() - 1);
    for (FoldingPanel* panel : panels) {
      full.push_back(panel->FullWidth());
      folded.push_back(panel->FoldedWidth());
      width += full.back();
    }
    // The panel that gives back the most room folds first, the rightmost of
    // equals, until the row fits; the rest stay open.
    std::vector<bool> fold(panels.size(), false);
    while (width > available) {
      int best = -1;
      for (int k = static_cast<int>(panels.size()) - 1; k >= 0; --k) {
        if (fold[k] || full[k] <= folded[k]) continue;
        if (best < 0 || full[k] - folded[k] > full[best] - folded[best]) best = k;
      }
      if (best < 0) break;
      fold[best] = true;
      width -= full[best] - folded[best];
    }
    for (size_t k = 0; k < panels.size(); ++k) changed |= panels[k]->SetFolded(fold[k]);
  }
  return changed;
}

void StudioRibbon::RealizeBar() {
  bar_->Realize();
  // The bar makes itself as tall as its tallest shown page and its row of
  // tabs; the tallest of all pages in either state is what it needs.
  int shown = 0;
  int tallest = 0;
  for (size_t i = 0; i < bar_->GetPageCount(); ++i) {
    const wxRibbonPage* page = bar_->GetPage(i);
    if (bar_->IsPageShown(i)) shown = std::max(shown, page->GetMinSize().y);
    for (const FoldingPanel* panel : PanelsOf(page)) tallest = std::max(tallest, panel->TallestHeight());
  }
  if (tallest == 0) return;
  tallest += art_->GetMetric(wxRIBBON_ART_PAGE_BORDER_TOP_SIZE) + art_->GetMetric(wxRIBBON_ART_PAGE_BORDER_BOTTOM_SIZE);
  const int tabs = bar_->GetMinSize().y - shown;
  bar_->SetMinSize(wxSize(wxDefaultCoord, std::max(tallest, shown) + tabs));
}

wxSize StudioRibbon::MeasuredSize() {
  RealizeBar();
  Layout();
  return GetBestSize();
}

wxRect StudioRibbon::TabRect(const wxRibbonPage* page) const { return art_->TabRect(page); }

void StudioRibbon::ShowContext(uint32_t context, bool show) {
  const auto found = contextPages_.find(context);
  if (found == contextPages_.end()) return;
  bool changed = false;
  for (wxRibbonPage* page : found->second) {
    const int number = bar_->GetPageNumber(page);
    if (number < 0 || bar_->IsPageShown(number) == show) continue;
    // Only whole pages come and go; hiding panels leaves gaps.
    bar_->ShowPage(number, show);
    bar_->AddPageHighlight(number, show);
    changed = true;
  }
  if (!changed) return;
  if (const auto caption = contextCaptions_.find(context); caption != contextCaptions_.end()) {
    caption->second->Show(show);
    Layout();
  }
  if (!show) {
    const int active = bar_->GetActivePage();
    if (active < 0 || !bar_->IsPageShown(active)) bar_->SetActivePage(static_cast<size_t>(0));
  }
  // The shown pages are folded again for the bar's width before they are laid out.
  CloseOpenedPanels();
  FoldPanels();
  RealizeBar();
  bar_->Refresh();
}

bool StudioRibbon::IsContextShown(uint32_t context) const {
  const auto found = contextPages_.find(context);
  if (found == contextPages_.end() || found->second.empty()) return false;
  const int number = bar_->GetPageNumber(found->second.front());
  return number >= 0 && bar_->IsPageShown(number);
}

void StudioRibbon::ActivateContext(uint32_t context) {
  ShowContext(context, true);
  const auto found = contextPages_.find(context);
  if (found != contextPages_.end() && !found->second.empty()) bar_->SetActivePage(found->second.front());
}

std::string StudioRibbon::ActivePageLabel() const {
  wxRibbonPage* page = bar_->GetPage(bar_->GetActivePage());
  return page ? page->GetLabel().utf8_string() : std::string();
}

wxWindow* StudioRibbon::FindControl(uint32_t command, int occurrence) const {
  for (const ControlRef& ref : controls_) {
    if (ref.element->command == command && occurrence-- == 0) return ref.window;
  }
  return nullptr;
}

wxRibbonButtonBar* StudioRibbon::FindButtonBar(uint32_t command, int occurrence) const {
  for (const ButtonRef& ref : buttons_) {
    if (ref.element->command == command && occurrence-- == 0) return ref.bar;
  }
  return nullptr;
}

RibbonEditHolder* StudioRibbon::FindRangeEdit(uint32_t command, int occurrence) const {
  for (const auto& [id, holder] : rangeEdits_) {
    if (id == command && occurrence-- == 0) return holder.get();
  }
  return nullptr;
}

RibbonImageCombo* StudioRibbon::resolutionCombo() const {
  return dynamic_cast<RibbonImageCombo*>(FindControl(commands::kMovieResolution));
}

RibbonMaterialCombo* StudioRibbon::materialCombo() const {
  return dynamic_cast<RibbonMaterialCombo*>(FindControl(commands::kObjectMaterialSelection));
}

void StudioRibbon::SetRibbonColor(uint32_t command, uint32_t rgb) {
  const auto found = colours_.find(command);
  if (found == colours_.end()) return;
  found->second = rgb & 0xFFFFFF;
  for (const ButtonRef& ref : buttons_) {
    if (ref.element->command != command) continue;
    const CommandIdEntry* entry = FindCommand(command);
    const std::string name = !ref.element->label.empty() ? ref.element->label : entry ? entry->name + 3 : "";
    const wxBitmap large = MakeColourButtonIcon(command, name, found->second, kLargeIcon);
    const wxBitmap small = MakeColourButtonIcon(command, name, found->second, kSmallIcon);
    ref.bar->SetButtonIcon(static_cast<int>(command), large, small, DisabledIcon(large), DisabledIcon(small));
    ref.bar->Refresh();
  }
}

uint32_t StudioRibbon::GetRibbonColor(uint32_t command) const {
  const auto found = colours_.find(command);
  return found == colours_.end() ? 0 : found->second;
}

bool StudioRibbon::GetRibbonEditText(uint32_t command, std::string& text) const {
  text.clear();
  // An edit on more than one tab (the object's and the light's position) is
  // read where the user sees it.
  const wxTextCtrl* found = nullptr;
  for (const ControlRef& ref : controls_) {
    if (ref.element->command != command || ref.element->kind != ElementKind::Edit) continue;
    auto* edit = static_cast<const wxTextCtrl*>(ref.window);
    if (!found || (edit->IsShownOnScreen() && !found->IsShownOnScreen())) found = edit;
  }
  if (!found) return false;
  text = found->GetValue().utf8_string();
  return true;
}

void StudioRibbon::RefreshStates() {
  for (ButtonRef& ref : buttons_) {
    if (ref.element->command == 0) continue;
    const RibbonCommandState state = router_.StateOf(ref.element->command);
    if (state.enabled == ref.enabled) continue;  // a changed state repaints its bar
    ref.enabled = state.enabled;
    ref.bar->EnableButton(static_cast<int>(ref.element->command), state.enabled);
  }
  for (const ControlRef& ref : controls_) {
    const RibbonCommandState state = router_.StateOf(ref.element->command);
    if (ref.window->IsEnabled() != state.enabled) ref.window->Enable(state.enabled);
    if (auto* check = dynamic_cast<wxCheckBox*>(ref.window); check && state.checked) check->SetValue(*state.checked);
  }
  for (wxWindow* child : GetChildren()) {
    if (const uint32_t id = CommandOfWindow(child->GetId()); id != 0) child->Enable(router_.StateOf(id).enabled);
  }
}

std::vector<wxAcceleratorEntry> StudioRibbon::AcceleratorEntries() {
  std::vector<wxAcceleratorEntry> out;
  for (const Accelerator& accelerator : definition_.accelerators) {
    wxAcceleratorEntry entry;
    if (entry.FromString(Text(accelerator.key))) {
      entry.Set(entry.GetFlags(), entry.GetKeyCode(), MenuId(accelerator.command));
      out.push_back(entry);
    }
  }
  return out;
}

void StudioRibbon::InstallAccelerators(wxWindow* frame) {
  std::vector<wxAcceleratorEntry> entries = AcceleratorEntries();
  frame->SetAcceleratorTable(wxAcceleratorTable(static_cast<int>(entries.size()), entries.data()));
  for (const wxAcceleratorEntry& entry : entries) {
    const uint32_t id = CommandOfWindow(entry.GetCommand());
    frame->Bind(wxEVT_MENU, [this, id](wxCommandEvent&) { Send(Command(id)); }, entry.GetCommand());
  }
}

}  // namespace studio::shell::ribbon
