#include "studio/shell/panes/objects_pane.h"

#include <algorithm>

#include <gtk/gtk.h>
#include <wx/dcclient.h>
#include <wx/settings.h>

#include <functional>

#include "foundation/ui/wx_text.h"
#include "scene_model/object_record.h"
#include "studio/commands/command_ids.h"
#include "studio/commands/window_ids.h"

using namespace studio::document;

namespace studio::shell {

using namespace scene_model;

using nsTolvar::ToWx;

namespace {

namespace cmd = studio::commands;

class ItemData : public wxTreeItemData {
 public:
  explicit ItemData(TreeItem* item) : item(item) {}
  TreeItem* item;
};

// The context menus. Each entry names the menus it shows in; a zero command
// with no label is a separator, with a label the heading of a sub-menu that
// holds the entries placed in it. An item's id is cmd::WindowIdOf its command.
enum MenuSet : uint8_t {
  kObjectMenus = 1,    // the four layer roots' objects
  kLightMenu = 2,
  kPictureRoot = 4,
  kStoryRoot = 8,
  kAlbumMenus = 16,    // a picture or story album: handled by the pane
};
enum Submenu : uint8_t { kTop, kMaterialStages, kMotionStages, kLayer };
struct MenuEntry {
  uint32_t command;
  const char* label;
  uint8_t menus;
  bool check = false;
  uint8_t in = kTop;     // the sub-menu the entry sits in
  uint8_t opens = kTop;  // a heading: the sub-menu it opens
};
constexpr uint8_t kItemMenus = kObjectMenus | kLightMenu;
constexpr MenuEntry kMenuEntries[] = {
    {cmd::kTextureAlbumManage, "&Manage...", kPictureRoot},
    {cmd::kTextAlbumManage, "&Manage...", kStoryRoot},
    // The default item: first, and bold (ShowAsDefault).
    {cmd::kAlbumEdit, "&Edit...", kAlbumMenus},
    {cmd::kAlbumDelete, "&Delete", kAlbumMenus},
    {cmd::kEditCut, "Cu&t", kItemMenus},
    {cmd::kEditCopy, "&Copy", kItemMenus},
    {cmd::kEditPaste, "&Paste", kItemMenus},
    {0, "", kItemMenus},
    {cmd::kBaseMaterialPicture, "Base Material P&icture...", kItemMenus},
    {0, "Base &Material Effects", kItemMenus, false, kTop, kMaterialStages},
    {cmd::kBaseMaterialIntro, "&Intro...", kItemMenus, false, kMaterialStages},
    {cmd::kBaseMaterialMain, "&Main...", kItemMenus, false, kMaterialStages},
    {cmd::kBaseMaterialOutro, "&Outro...", kItemMenus, false, kMaterialStages},
    {0, "M&otion Effects", kItemMenus, false, kTop, kMotionStages},
    {cmd::kMotionIntro, "&Intro...", kItemMenus, false, kMotionStages},
    {cmd::kMotionMain, "&Main...", kItemMenus, false, kMotionStages},
    {cmd::kMotionOutro, "&Outro...", kItemMenus, false, kMotionStages},
    {cmd::kObjectTextEdit, "Te&xt Overlay...", kItemMenus},
    {cmd::kObjectEditText, "3D T&ext...", kItemMenus},
    {0, "", kItemMenus},
    {0, "&Layer", kItemMenus, false, kTop, kLayer},
    {cmd::kObjectForeground, "&Foreground", kItemMenus, true, kLayer},
    {cmd::kObjectBackground, "&Background", kItemMenus, true, kLayer},
    {cmd::kObjectChild, "&Child", kItemMenus, true, kLayer},
    {cmd::kObjectVisible, "&Visible", kItemMenus, true},
    {cmd::kObjectStyles, "St&yles...", kItemMenus},
    {0, "", kItemMenus},
    {cmd::kObjectRename, "&Rename", kItemMenus},
    {cmd::kEditClear, "&Delete", kItemMenus},
};

// GTK's menus have no default item of their own; its label is made bold, as
// the desktop shows a default.
void ShowAsDefault(wxMenuItem* item) {
  GtkWidget* widget = item ? item->GetMenuItem() : nullptr;
  GtkWidget* label = widget && GTK_IS_BIN(widget) ? gtk_bin_get_child(GTK_BIN(widget)) : nullptr;
  if (!label || !GTK_IS_LABEL(label)) return;
  gchar* markup = g_markup_printf_escaped("<b>%s</b>", gtk_label_get_label(GTK_LABEL(label)));
  gtk_label_set_markup_with_mnemonic(GTK_LABEL(label), markup);
  g_free(markup);
}

bool InMenus(uint32_t command) {
  return command != 0 && std::any_of(std::begin(kMenuEntries), std::end(kMenuEntries),
                                     [command](const MenuEntry& e) { return e.command == command; });
}

uint8_t MenuSetOf(uint32_t menuId) {
  switch (menuId) {
    case 374: return kPictureRoot;
    case 375: return kStoryRoot;
    case 371:
    case 372: return kAlbumMenus;
    case 373: return kLightMenu;
    default: return kObjectMenus;
  }
}

}  // namespace

ObjectsPane::ObjectsPane(wxWindow* parent, ObjectsPaneOwner& owner, ObjectImageTable images, wxWindowID id)
    : wxPanel(parent, id, wxDefaultPosition, wxDefaultSize, wxTAB_TRAVERSAL | wxCLIP_CHILDREN | wxFULL_REPAINT_ON_RESIZE),
      owner_(owner),
      table_(std::move(images)),
      images_(table_) {
  tree_ = new wxTreeCtrl(this, kTreeId, wxDefaultPosition, wxDefaultSize,
                         wxTR_HAS_BUTTONS | wxTR_LINES_AT_ROOT | wxTR_HIDE_ROOT | wxTR_SINGLE | wxBORDER_NONE);
  tree_->SetImageList(&images_.List());
  tree_->Bind(wxEVT_TREE_SEL_CHANGED, &ObjectsPane::OnSelChanged, this);
  tree_->Bind(wxEVT_TREE_KEY_DOWN, &ObjectsPane::OnKeyDown, this);
  tree_->Bind(wxEVT_TREE_ITEM_ACTIVATED, &ObjectsPane::OnActivated, this);
  tree_->Bind(wxEVT_TREE_ITEM_RIGHT_CLICK, &ObjectsPane::OnRightClick, this);
  tree_->Bind(wxEVT_TREE_ITEM_GETTOOLTIP, &ObjectsPane::OnGetToolTip, this);
  tree_->Bind(wxEVT_MOTION, [this](wxMouseEvent& event) {
    // The tree asks for a tip only over items: away from them, none shows.
    int flags = 0;
    if (!tree_->HitTest(event.GetPosition(), flags).IsOk() && tree_->GetToolTip()) tree_->UnsetToolTip();
    event.Skip();
  });
  Bind(wxEVT_PAINT, &ObjectsPane::OnPaint, this);
  Bind(wxEVT_SIZE, &ObjectsPane::OnSize, this);
  Bind(wxEVT_SET_FOCUS, [this](wxFocusEvent&) { tree_->SetFocus(); });
  RebuildTree(nullptr, nullptr);
}

ObjectsPane::~ObjectsPane() {
  // The tree's items point into the model: let the tree go first, quietly.
  tree_->Unbind(wxEVT_TREE_SEL_CHANGED, &ObjectsPane::OnSelChanged, this);
  tree_->SetImageList(nullptr);
  tree_->DeleteAllItems();
}

void ObjectsPane::RebuildTree(CdxDataFile* document, CdxDataScene* scene) {
  selecting_ = true;
  tree_->DeleteAllItems();
  ids_.clear();
  model_.Rebuild(document, scene, table_);
  const wxTreeItemId top = tree_->AddRoot(wxString());  // hidden: the seven roots are the top level
  for (const auto& root : model_.Roots()) Fill(*root, top);
  for (const auto& root : model_.Roots())
    if (root->expanded) tree_->Expand(ids_.at(root.get()));
  selecting_ = false;
}

void ObjectsPane::Fill(const TreeItem& item, const wxTreeItemId& parent) {
  const wxTreeItemId id =
      tree_->AppendItem(parent, ToWx(item.text), -1, -1, new ItemData(const_cast<TreeItem*>(&item)));
  ids_.emplace(&item, id);
  ShowItem(item, id);
  for (const auto& child : item.children) Fill(*child, id);
}

void ObjectsPane::ShowItem(const TreeItem& item, const wxTreeItemId& id) {
  tree_->SetItemText(id, ToWx(item.text));
  const int image = images_.IndexFor(item.image, item.overlay);
  tree_->SetItemImage(id, image, wxTreeItemIcon_Normal);
  tree_->SetItemImage(id, image, wxTreeItemIcon_Selected);
  tree_->SetItemBold(id, item.bold);
}

wxTreeItemId ObjectsPane::ItemOf(const TreeItem* item) const {
  auto it = ids_.find(item);
  return it == ids_.end() ? wxTreeItemId() : it->second;
}

TreeItem* ObjectsPane::ModelItem(const wxTreeItemId& id) const {
  if (!id.IsOk()) return nullptr;
  auto* data = static_cast<ItemData*>(tree_->GetItemData(id));
  return data ? data->item : nullptr;
}

void ObjectsPane::SelectObjectItem(CdxDataObject* object) {
  // The frame answering this pane's own choice keeps it: an album item stays
  // selected (and its menu's commands know their album).
  if (reporting_) return;
  selecting_ = true;
  const TreeItem* item = state_.SelectObjectItem(model_, object);
  const wxTreeItemId id = ItemOf(item);
  if (id.IsOk()) {
    tree_->SelectItem(id);
    tree_->EnsureVisible(id);
  } else {
    tree_->Unselect();
  }
  selecting_ = false;
}

void ObjectsPane::UpdateObjectItem(const CdxDataObject& object) {
  if (!model_.UpdateObjectItem(object, table_)) return;
  const TreeItem* item = model_.FindItemByData(reinterpret_cast<uintptr_t>(&object));
  if (const wxTreeItemId id = ItemOf(item); id.IsOk()) ShowItem(*item, id);
}

void ObjectsPane::OnSelChanged(wxTreeEvent& event) {
  if (selecting_) return;
  CdxDataObject* object = state_.OnTreeSelChanged(ModelItem(event.GetItem()));
  reporting_ = true;
  owner_.OnPaneSelectObject(object, model_.Scene(), model_.Document());
  reporting_ = false;
}

void ObjectsPane::OnKeyDown(wxTreeEvent& event) {
  if (event.GetKeyCode() == WXK_DELETE) {
    if (CdxDataObject* object =
            ObjectsPaneState::ObjectToDelete(ModelItem(tree_->GetSelection()), ObjectsPaneState::kDeleteKey)) {
      owner_.DeleteObject(*object);
      return;  // the document rebuilds the tree; the item may be gone
    }
  }
  event.Skip();
}

void ObjectsPane::OnActivated(wxTreeEvent& event) {
  const AlbumAction action = state_.OnDoubleClick(ModelItem(event.GetItem()));
  if (action.kind != AlbumAction::None) owner_.RunAlbumAction(action);
  else event.Skip();
}

int ObjectsPane::MenuItemId(uint32_t command) { return InMenus(command) ? cmd::WindowIdOf(command) : wxID_NONE; }

uint32_t ObjectsPane::MenuCommand(int itemId) {
  const uint32_t command = cmd::CommandOfWindowId(itemId);
  return InMenus(command) ? command : 0;
}

std::unique_ptr<wxMenu> ObjectsPane::MakeContextMenu(const TreeItem* item) const {
  const std::optional<TreeContextMenu> menu = ObjectsPaneState::ContextMenuFor(item);
  if (!menu) return nullptr;
  const uint8_t set = MenuSetOf(menu->menuId);
  auto popup = std::make_unique<wxMenu>();
  std::function<void(wxMenu&, uint8_t)> fill = [&](wxMenu& target, uint8_t submenu) {
    for (size_t i = 0; i < std::size(kMenuEntries); ++i) {
      const MenuEntry& e = kMenuEntries[i];
      if (!(e.menus & set) || e.in != submenu) continue;
      if (e.opens != kTop) {
        auto* inner = new wxMenu;
        fill(*inner, e.opens);
        target.AppendSubMenu(inner, e.label);
      } else if (e.command == 0) {
        target.AppendSeparator();
      } else {
        const int id = MenuItemId(e.command);
        target.Append(id, e.label, wxString(), e.check ? wxITEM_CHECK : wxITEM_NORMAL);
        // The frame's rule for its commands; the album menus' own are always on.
        if (!menu->toPane) {
          if (const std::optional<bool> enabled = owner_.CommandEnabled(e.command)) target.Enable(id, *enabled);
          if (e.check) {
            if (const std::optional<bool> checked = owner_.CommandChecked(e.command)) target.Check(id, *checked);
          }
        }
      }
    }
  };
  fill(*popup, kTop);
  if (set == kAlbumMenus) ShowAsDefault(popup->FindItem(MenuItemId(cmd::kAlbumEdit)));
  return popup;
}

void ObjectsPane::RunMenuCommand(const TreeItem* item, uint32_t command) {
  const std::optional<TreeContextMenu> menu = ObjectsPaneState::ContextMenuFor(item);
  if (!menu) return;
  if (!menu->toPane) {
    // Delete from the menu deletes as the Delete key does (the document asks first).
    if (command == cmd::kEditClear) {
      if (item->object) owner_.DeleteObject(*item->object);
      return;
    }
    owner_.RunFrameCommand(command);
    return;
  }
  AlbumAction action;
  if (command == cmd::kAlbumEdit) action = state_.OnEditAlbum();
  else if (command == cmd::kAlbumDelete) action = state_.OnDeleteAlbum();
  if (action.kind != AlbumAction::None) owner_.RunAlbumAction(action);
}

void ObjectsPane::OnRightClick(wxTreeEvent& event) {
  const wxTreeItemId id = event.GetItem();
  if (!id.IsOk()) return;
  tree_->SelectItem(id);  // the selection follows, so album commands know their album
  const TreeItem* item = ModelItem(id);
  std::unique_ptr<wxMenu> menu = MakeContextMenu(item);
  if (!menu) return;
  tree_->SetFocus();
  const uint32_t command = MenuCommand(tree_->GetPopupMenuSelectionFromUser(*menu, event.GetPoint()));
  if (command == 0) return;
  // The document may have rebuilt the tree meanwhile: look the item up again.
  RunMenuCommand(ModelItem(tree_->GetSelection()), command);
}

void ObjectsPane::OnGetToolTip(wxTreeEvent& event) {
  // The item's full text, for names wider than the pane. wx shows tooltips in
  // a top-level popup, so they stay above the pane.
  const TreeItem* item = ModelItem(event.GetItem());
  if (item) event.SetToolTip(tree_->GetItemText(event.GetItem()));
  else event.Veto();
}

void ObjectsPane::OnPaint(wxPaintEvent&) {
  wxPaintDC dc(this);
  const wxRect r = tree_->GetRect().Inflate(1);
  dc.SetPen(wxPen(wxSystemSettings::GetColour(wxSYS_COLOUR_BTNSHADOW)));
  dc.SetBrush(*wxTRANSPARENT_BRUSH);
  dc.DrawRectangle(r);
}

wxSize ObjectsPane::DoGetBestClientSize() const {
  // The roots are drawn bold beside an expand button and a picture.
  const wxFont bold = tree_->GetFont().Bold();
  int widest = 0;
  for (const auto& root : model_.Roots()) {
    int width = 0;
    tree_->GetTextExtent(ToWx(root->text), &width, nullptr, nullptr, nullptr, &bold);
    widest = std::max(widest, width);
  }
  const wxImageList* pictures = tree_->GetImageList();
  const int picture = pictures ? pictures->GetSize().x : FromDIP(16);
  const int beside = static_cast<int>(tree_->GetIndent()) + picture + FromDIP(28);
  return wxSize(widest + beside, FromDIP(300));
}

void ObjectsPane::OnSize(wxSizeEvent& event) {
  const wxSize size = GetClientSize();
  tree_->SetSize(1, 1, std::max(0, size.x - 2), std::max(0, size.y - 2));
  Refresh();
  event.Skip();
}

}  // namespace studio::shell
