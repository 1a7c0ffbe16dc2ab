// The frame's docking panes: the Objects List, Axis View Info, the property
// pages' notebook and the centre with the message bar and the canvas; their
// View commands, their places in the profile, and what they show of the
// active document.
#include "studio/shell/app/main_frame.h"

#include <wx/sizer.h>

#include <algorithm>

#include "foundation/settings.h"
#include "foundation/settings_keys.h"
#include "foundation/ui/wx_text.h"
#include "platform/core/text.h"
#include "platform/registry/registry.h"
#include "studio/shell/app/config_doc.h"
#include "studio/shell/app/frame_view_owners.h"

using namespace scene_model;
using namespace studio::document;

namespace studio::shell {

using nsTolvar::FromWx;

namespace {

struct PaneCommand {
  int command;
  int pane;
  int page;  // the page of the properties notebook, -1 for a pane of its own
};
constexpr PaneCommand kPaneCommands[] = {
    {kIdViewObjects, kPaneObjects, -1},  {kIdViewAxis, kPaneAxis, -1},       {kIdViewGeneral, kPaneGeneral, 0},
    {kIdViewMaterial, kPaneGeneral, 1}, {kIdViewMotion, kPaneGeneral, 2},   {kIdViewOverlay, kPaneGeneral, 3},
};

const PaneCommand* FindPaneCommand(int command) {
  for (const PaneCommand& c : kPaneCommands) {
    if (c.command == command) return &c;
  }
  return nullptr;
}

namespace keys = nsTolvar::settings_keys;

std::u16string WorkspaceKey() {
  std::u16string key;
  nsTolvar::BuildSettingsKeyPath(false, keys::kMaker, keys::kProduct, keys::kStudioWorkspace, key);
  return key;
}

}  // namespace

wxString MainFrame::PaneName(int paneId) const { return wxString::Format("%d", paneId); }

void MainFrame::CreatePanes() {
  objectsOwner_ = std::make_unique<FrameObjectsOwner>(*this);
  wxWindow* treePane = objectsOwner_->Pane();
  docking_.AddPane(treePane, wxAuiPaneInfo()
                                 .Name(PaneName(kPaneObjects))
                                 .Caption("Objects List")
                                 .Left()
                                 .Layer(1)
                                 .Position(0)
                                 .BestSize(std::max(200, treePane->GetBestSize().x), 420)
                                 .MinSize(150, 100));

  wxWindow* axisPanel = objectsOwner_->Axis();
  // The pane keeps at least 110 pixels each way.
  docking_.AddPane(axisPanel, wxAuiPaneInfo()
                                  .Name(PaneName(kPaneAxis))
                                  .Caption("Axis View Info")
                                  .Left()
                                  .Layer(1)
                                  .Position(1)
                                  .BestSize(200, 180)
                                  .MinSize(110, 110));

  properties_ = new wxAuiNotebook(this, wxID_ANY, wxDefaultPosition, wxSize(320, 400),
                                  wxAUI_NB_TOP | wxAUI_NB_TAB_MOVE | wxAUI_NB_SCROLL_BUTTONS);
  const char* titles[4] = {"General", "Material", "Motion", "Text Overlay"};
  const PropertyPaneKind kinds[4] = {PropertyPaneKind::General, PropertyPaneKind::Material, PropertyPaneKind::Motion,
                                     PropertyPaneKind::TextOverlay};
  for (int i = 0; i < 4; ++i) {
    panes_[i] = new PropertyPane(properties_, static_cast<uint32_t>(kinds[i]), paneOwner_.get());
    properties_->AddPage(panes_[i], titles[i]);
  }
  docking_.AddPane(properties_, wxAuiPaneInfo()
                                    .Name(PaneName(kPaneGeneral))
                                    .Caption("Properties")
                                    .Right()
                                    .BestSize(360, 400)
                                    .MinSize(200, 150));

  centre_ = new wxPanel(this);
  messageBar_ = new wxInfoBar(centre_, kIdViewMessageBar);
  messageBar_->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { OnMessageBarButton(); }, kIdMessageBarButton);
  auto* sizer = new wxBoxSizer(wxVERTICAL);
  sizer->Add(messageBar_, 0, wxEXPAND);
  centre_->SetSizer(sizer);
  // The editing canvas fills the rest of the centre while a document is shown.
  canvasOwner_ = std::make_unique<FrameCanvasOwner>(*this, *centre_);
  docking_.AddPane(centre_, wxAuiPaneInfo().Name("centre").CenterPane());
}

void MainFrame::RestoreLayout() {
  HKEY key = nullptr;
  if (RegOpenKeyExW(HKEY_CURRENT_USER, WorkspaceKey().c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS) return;
  std::u16string text(8192, u'\0');
  DWORD size = static_cast<DWORD>((text.size() - 1) * sizeof(char16_t));
  DWORD type = 0;
  const LONG read = RegQueryValueExW(key, u"Panes", nullptr, &type, reinterpret_cast<uint8_t*>(text.data()), &size);
  RegCloseKey(key);
  if (read != ERROR_SUCCESS || type != REG_SZ) return;
  text.resize(platform::Utf16Length(text.c_str()));
  // A layout that is damaged or does not fit this window's panes is ignored.
  const std::string layout = platform::Utf16ToUtf8(text);
  const std::vector<std::string> panes = {std::string(PaneName(kPaneObjects).utf8_str()),
                                          std::string(PaneName(kPaneAxis).utf8_str()),
                                          std::string(PaneName(kPaneGeneral).utf8_str()), "centre"};
  if (IsUsableLayout(layout, panes)) docking_.LoadPerspective(wxString::FromUTF8(layout), false);
  // The ribbon keeps its place whatever an older layout said.
  docking_.GetPane("ribbon").Show().Top().Layer(10).BestSize(ribbon_->GetBestSize()).MinSize(ribbon_->GetBestSize());
}

void MainFrame::SaveLayout() {
  const std::u16string text = FromWx(docking_.SavePerspective());
  nsTolvar::WriteSettingString(text.c_str(), HKEY_CURRENT_USER, keys::kMaker, keys::kProduct, keys::kStudioWorkspace,
                               u"Panes");
}

bool MainFrame::IsPaneShown(int paneId) {
  wxAuiPaneInfo& pane = docking_.GetPane(PaneName(paneId));
  return pane.IsOk() && pane.IsShown();
}

bool MainFrame::IsPaneCommand(int commandId) { return FindPaneCommand(commandId) != nullptr; }

bool MainFrame::PaneCommandShown(int commandId) {
  const PaneCommand* c = FindPaneCommand(commandId);
  return IsPaneShown(c->pane) && (c->page < 0 || properties_->GetSelection() == c->page);
}

void MainFrame::TogglePane(int commandId) {
  const PaneCommand* c = FindPaneCommand(commandId);
  if (!c) return;
  wxAuiPaneInfo& pane = docking_.GetPane(PaneName(c->pane));
  if (!pane.IsOk()) return;
  const bool shownNow = pane.IsShown() && (c->page < 0 || properties_->GetSelection() == c->page);
  if (shownNow) {
    pane.Hide();
  } else {
    pane.Show();
    if (c->page >= 0) properties_->SetSelection(c->page);
  }
  docking_.Update();
}

// ---- what the panes show of the document ------------------------------------------------

void MainFrame::RefreshDocumentTree() {
  refreshing_ = true;
  ConfigDoc* doc = ActiveDocument();
  objectsOwner_->Rebuild(doc ? &doc->Core() : nullptr);
  // A canvas shows the document of the frame's view only, never one that is closing.
  canvasOwner_->Show(doc && view_ ? &doc->Core() : nullptr);
  canvasOwner_->Update(studio::document::kHintStructure);
  refreshing_ = false;
}

void MainFrame::FillCentre() {
  // The selected object as it is now, in the tree and on the canvas.
  ConfigDoc* doc = ActiveDocument();
  if (doc && doc->Core().SelectedObject()) objectsOwner_->Update(*doc->Core().SelectedObject());
  canvasOwner_->Update(studio::document::kHintObjectChanged);
}

void MainFrame::SelectFromPanes(CdxDataScene* scene, CdxDataObject* object) {
  ConfigDoc* doc = ActiveDocument();
  if (!doc || refreshing_) return;
  StudioDocument& core = doc->Core();
  core.SetSelection(scene, object);
  SelectObject(object, scene, &core.Record());
  FillCentre();
}

void MainFrame::LoadPanes(CdxDataObject* object, SourcePane source, bool force) {
  ConfigDoc* doc = ActiveDocument();
  CdxDataScene* scene = doc ? doc->Core().CurrentScene() : nullptr;
  CdxDataFile* record = doc ? &doc->Core().Record() : nullptr;
  for (PropertyPane* pane : panes_) {
    // The pane that made the edit already shows it.
    if (source && source == static_cast<const void*>(pane)) continue;
    pane->LoadObject(scene, record, object, force);
  }
  if (object) ribbonState_.currentSubset = static_cast<uint16_t>(panes_[1]->CurrentSubset());
  objectEdits_->RefreshRibbonFromObject(object, force);
}

}  // namespace studio::shell
