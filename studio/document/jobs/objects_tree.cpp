/*
 * Builds the in-memory model of the objects pane: seven bold, expanded roots, with picture and
 * story albums, lights and scene objects hung under the root their kind, child id and layer flags
 * pick. Items own their children through unique_ptr and keep a raw parent pointer; an item's
 * Data() is its object's address or its album id, and lookups, updates and selection all go
 * through that value. ObjectsPaneState turns tree events into the current selection kind and album
 * id, which the edit and delete album actions then read. ComputeAxisView works out the polygons
 * and label boxes of the axis view from its client size.
 */
#include "studio/document/jobs/objects_tree.h"

#include <algorithm>

#include "platform/core/resources.h"
#include "scene_model/data_file.h"
#include "scene_model/format_constants.h"
#include "studio/commands/command_ids.h"

namespace studio::document {

using namespace scene_model;

namespace {

// Text and image of one fixed root, in TreeRoot order.
struct RootRow {
  const char16_t* text;
  int image;
};
// Indexed by TreeRoot, so the order here must match that enum's order.
constexpr RootRow kRoots[kTreeRootCount] = {
    {u"Light Object", 0},           {u"Main Layer Objects", 1}, {u"Foreground Layer Objects", 2},
    {u"Background Layer Objects", 2}, {u"Child Objects", 3},      {u"Picture Albums", 4},
    {u"Story Albums", 5},
};

// Context menus by the parent root of an item.
constexpr uint32_t kMenuByRoot[kTreeRootCount] = {373, 348, 376, 349, 350, 0, 0};

// The image is the gallery's base plus the code's position, for example base 100 and the code
// third in the gallery gives 102; a code not in the gallery gets the given missing image.
int ImageInGallery(const std::vector<uint32_t>& gallery, uint32_t code, int base, int missing) {
  const auto it = std::find(gallery.begin(), gallery.end(), code);
  return it == gallery.end() ? missing : base + static_cast<int>(it - gallery.begin());
}

// The returned reference stays valid as more children are added, because each item lives on the
// heap and only its unique_ptr moves when the vector grows.
TreeItem& AddChild(TreeItem& parent, TreeItemKind kind, std::u16string text, int image) {
  auto item = std::make_unique<TreeItem>();
  item->kind = kind;
  item->text = std::move(text);
  item->image = image;
  item->parent = &parent;
  parent.children.push_back(std::move(item));
  return *parent.children.back();
}

// Each item comes before its children, and siblings follow in list order, giving a depth-first
// preorder.
void PreorderInto(const std::vector<std::unique_ptr<TreeItem>>& items, std::vector<TreeItem*>& out) {
  for (const auto& item : items) {
    out.push_back(item.get());
    PreorderInto(item->children, out);
  }
}

// Returns the first match in preorder within this item's subtree.
TreeItem* FindIn(TreeItem* item, uintptr_t data) {
  if (item->Data() == data) return item;
  for (const auto& child : item->children)
    if (TreeItem* found = FindIn(child.get(), data)) return found;
  return nullptr;
}

// Lights show their bare name and the light image; other objects get the quantity star and a
// source-based image. Every object gets its overlay.
void FillObjectItem(TreeItem& item, const CdxDataObject& object, const ObjectImageTable& images, bool light) {
  item.text = light ? object.name : ObjectItemText(object);
  item.image = light ? tree_image::kLight : GetObjectImage(object, images);
  item.overlay = GetObjectOverlay(object);
}

}  // namespace

// Roots, and any kind not listed, report 0.
uintptr_t TreeItem::Data() const {
  switch (kind) {
    case TreeItemKind::Object: return reinterpret_cast<uintptr_t>(object);
    case TreeItemKind::PictureAlbum:
    case TreeItemKind::StoryAlbum: return albumId;
    case TreeItemKind::Root: break;
  }
  return 0;
}

int GetObjectImage(const CdxDataObject& object, const ObjectImageTable& images) {
  const CdxDataMesh& mesh = object.mesh;
  // An object with a non-nil source GUID shows no image, whatever its source kind.
  if (!mesh.SourceGuid().IsNil()) return tree_image::kNone;
  switch (mesh.GetSourceKind()) {
    case SourceKind::Embedded: return tree_image::kEmbeddedMesh;
    case SourceKind::File: return tree_image::kMeshFile;
    default: break;
  }
  const uint32_t code = mesh.SourceNumber();
  // The top four bits of the source number pick the gallery: 0x10000005 looks in the 3D shapes. An
  // unlisted 2D or 3D code falls back to its gallery's first image, an unlisted special shape to a
  // separate image.
  switch (code >> 28) {
    case 0x0: return ImageInGallery(images.shapes2D, code, images.base2D, images.base2D);
    case 0x1: return ImageInGallery(images.shapes3D, code, images.base3D, images.base3D);
    case 0xF:
      return ImageInGallery(images.specialShapes, code, images.baseSpecial, tree_image::kSpecialShapeWithoutPicture);
    default: return tree_image::kNone;
  }
}

int GetObjectOverlay(const CdxDataObject& object) {
  // Hidden takes precedence, so a hidden object with appear or disappear conditions still shows
  // the hidden overlay.
  if (object.values.objectFlags & kObjectFlagHidden) return kOverlayHidden;
  if (!object.appearCondition.empty() || !object.disappearCondition.empty()) return kOverlayCondition;
  return kOverlayNone;
}

std::u16string ObjectItemText(const CdxDataObject& object) {
  // The sum is taken in uint32_t so it cannot wrap in a narrower type; base 1 and step 0 give 1
  // and no star, base 1 and step 1 give 2 and " *".
  const uint32_t instances = uint32_t{object.values.baseQuantity} + object.values.quantityStep;
  return instances > 1 ? object.name + u" *" : object.name;
}

// ---- the tree ------------------------------------------------------------------------

ObjectsTreeModel::ObjectsTreeModel() { Rebuild(nullptr, nullptr, {}); }

// Everything is cleared first, so every TreeItem pointer taken from the previous tree is dangling
// after this call.
void ObjectsTreeModel::Rebuild(CdxDataFile* document, CdxDataScene* scene, const ObjectImageTable& images) {
  document_ = nullptr;
  scene_ = nullptr;
  roots_.clear();
  // The seven roots are always made, so Root() and roots_.front() are valid even with no document.
  for (size_t i = 0; i < kTreeRootCount; ++i) {
    auto root = std::make_unique<TreeItem>();
    root->root = static_cast<TreeRoot>(i);
    root->text = kRoots[i].text;
    root->image = kRoots[i].image;
    root->bold = true;
    root->expanded = true;
    roots_.push_back(std::move(root));
  }
  // Without a document the tree is only the empty roots and the document and scene stay null.
  if (!document) return;
  document_ = document;

  // Albums appear in the map's iteration order and are added whether or not there is a scene.
  for (const auto& [id, album] : document->TextureAlbumMap()) {
    TreeItem& item = AddChild(Root(TreeRoot::PictureAlbums), TreeItemKind::PictureAlbum, album->Name(),
                              tree_image::kPictureAlbum);
    item.albumId = id;
  }
  for (const auto& [id, album] : document->TextAlbumMap()) {
    const int image = album->GetSourceKind() == SourceKind::Url ? tree_image::kStoryAlbumFromWeb
                                                                : tree_image::kStoryAlbum;
    TreeItem& item = AddChild(Root(TreeRoot::StoryAlbums), TreeItemKind::StoryAlbum, album->Name(), image);
    item.albumId = id;
  }

  scene_ = scene;
  // Without a scene the albums stay but no lights or objects are added.
  if (!scene) return;
  for (const auto& light : scene->LightList()) {
    TreeItem& item = AddChild(Root(TreeRoot::Light), TreeItemKind::Object, {}, tree_image::kLight);
    item.object = light.get();
    FillObjectItem(item, *light, images, true);
  }
  for (const auto& object : scene->ObjectList()) {
    TreeRoot parent = TreeRoot::MainLayer;
    // A non-zero child id sends an object under Child Objects regardless of its layer bits.
    if (object->values.childId != 0) {
      parent = TreeRoot::Child;
    } else {
      const uint32_t layer = object->values.objectFlags & kObjectLayerMask;
      // Layer bits that are neither background nor foreground leave the object under the main
      // layer.
      if (layer == kObjectLayerBackground) parent = TreeRoot::BackgroundLayer;
      else if (layer == kObjectLayerForeground) parent = TreeRoot::ForegroundLayer;
    }
    TreeItem& item = AddChild(Root(parent), TreeItemKind::Object, {}, tree_image::kNone);
    item.object = object.get();
    FillObjectItem(item, *object, images, false);
  }
}

bool ObjectsTreeModel::UpdateObjectItem(const CdxDataObject& object, const ObjectImageTable& images) {
  // Looks the item up by the object's address, which is the Data() of object items.
  TreeItem* item = FindItemByData(reinterpret_cast<uintptr_t>(&object));
  if (!item || item->kind != TreeItemKind::Object) return false;
  // Whether the item is a light is taken from its parent root, so a light keeps its plain name and
  // light image.
  FillObjectItem(*item, object, images, item->parent == &Root(TreeRoot::Light));
  return true;
}

std::vector<TreeItem*> ObjectsTreeModel::Preorder() const {
  std::vector<TreeItem*> out;
  PreorderInto(roots_, out);
  return out;
}

// Searches start and its later siblings together with their subtrees, but not earlier siblings or
// other parents' subtrees; with no start, the first root and every root after it are searched,
// i.e. the whole tree.
TreeItem* ObjectsTreeModel::FindItemByData(uintptr_t data, TreeItem* start) const {
  if (!start) start = roots_.front().get();
  const auto& siblings = start->parent ? start->parent->children : roots_;
  auto it = std::find_if(siblings.begin(), siblings.end(), [&](const auto& p) { return p.get() == start; });
  for (; it != siblings.end(); ++it)
    if (TreeItem* found = FindIn(it->get(), data)) return found;
  return nullptr;
}

TreeItem* ObjectsTreeModel::FindNextObjectItem(TreeItem* stop, TreeItem* start) const {
  const std::vector<TreeItem*> order = Preorder();
  const auto startAt = std::find(order.begin(), order.end(), start);
  // A start not in the tree sets i to the size, so the first increment wraps and the walk begins
  // at the first item.
  size_t i = startAt == order.end() ? order.size() : static_cast<size_t>(startAt - order.begin());
  for (size_t steps = 0; steps < order.size(); ++steps) {
    ++i;
    if (i >= order.size()) {
      // When stop is the first item the walk ends at the wrap instead of returning to the top.
      if (stop == order.front()) return nullptr;
      i = 0;
    }
    TreeItem* item = order[i];
    // Reaching stop ends the search with nothing, so passing the current item as stop yields at
    // most one full lap.
    if (item == stop) return nullptr;
    const CdxDataObject* object = item->object;
    // Only top-level, visible items whose object carries the object tag qualify; child objects and
    // hidden objects are skipped.
    if (item->kind == TreeItemKind::Object && object && object->Tag() == format::kTagObject &&
        object->values.childId == 0 && !(object->values.objectFlags & kObjectFlagHidden))
      return item;
  }
  return nullptr;
}

// ---- the pane's rules --------------------------------------------------------------------

CdxDataObject* ObjectsPaneState::OnTreeSelChanged(const TreeItem* selected) {
  // Reset first, so any selection that is not a direct child of a root leaves the state at
  // Nothing.
  kind_ = PaneSelectionKind::Nothing;
  // Roots themselves and items deeper than one level return nothing.
  if (!selected || !selected->parent || selected->parent->kind != TreeItemKind::Root) return nullptr;
  switch (selected->parent->root) {
    case TreeRoot::PictureAlbums:
      kind_ = PaneSelectionKind::PictureAlbum;
      albumId_ = selected->albumId;
      return nullptr;
    case TreeRoot::StoryAlbums:
      kind_ = PaneSelectionKind::StoryAlbum;
      albumId_ = selected->albumId;
      return nullptr;
    // Every other root's child, lights included, counts as an object selection.
    default:
      kind_ = PaneSelectionKind::Object;
      return selected->object;
  }
}

TreeItem* ObjectsPaneState::SelectObjectItem(const ObjectsTreeModel& tree, CdxDataObject* object) {
  if (!object) {
    kind_ = PaneSelectionKind::Nothing;
    return nullptr;
  }
  // The kind becomes Object even when the object has no item in the tree, in which case null is
  // returned.
  kind_ = PaneSelectionKind::Object;
  return tree.FindItemByData(reinterpret_cast<uintptr_t>(object));
}

// Works from the clicked item alone and leaves the remembered selection untouched.
AlbumAction ObjectsPaneState::OnDoubleClick(const TreeItem* item) const {
  if (!item) return {};
  if (item->kind == TreeItemKind::PictureAlbum) return {AlbumAction::EditPictureAlbum, item->albumId};
  if (item->kind == TreeItemKind::StoryAlbum) return {AlbumAction::EditStoryAlbum, item->albumId};
  return {};
}

// Uses the album remembered by the last OnTreeSelChanged.
AlbumAction ObjectsPaneState::OnEditAlbum() const {
  if (kind_ == PaneSelectionKind::PictureAlbum) return {AlbumAction::EditPictureAlbum, albumId_};
  if (kind_ == PaneSelectionKind::StoryAlbum) return {AlbumAction::EditStoryAlbum, albumId_};
  return {};
}

AlbumAction ObjectsPaneState::OnDeleteAlbum() const {
  if (kind_ == PaneSelectionKind::PictureAlbum) return {AlbumAction::DeletePictureAlbum, albumId_};
  if (kind_ == PaneSelectionKind::StoryAlbum) return {AlbumAction::DeleteStoryAlbum, albumId_};
  return {};
}

CdxDataObject* ObjectsPaneState::ObjectToDelete(const TreeItem* selected, uint32_t virtualKey) {
  // Only the delete key on an object item, lights included, yields an object; roots and albums
  // yield null.
  if (virtualKey != kDeleteKey || !selected || selected->kind != TreeItemKind::Object) return nullptr;
  return selected->object;
}

std::optional<TreeContextMenu> ObjectsPaneState::ContextMenuFor(const TreeItem* item) {
  if (!item) return std::nullopt;
  // Of the roots, only the two album roots have a menu.
  if (item->kind == TreeItemKind::Root) {
    if (item->root == TreeRoot::PictureAlbums) return TreeContextMenu{374, false, 0};
    if (item->root == TreeRoot::StoryAlbums) return TreeContextMenu{375, false, 0};
    return std::nullopt;
  }
  // Album items get a menu with its flag set and the album edit command.
  if (item->kind == TreeItemKind::PictureAlbum) return TreeContextMenu{371, true, studio::commands::kAlbumEdit};
  if (item->kind == TreeItemKind::StoryAlbum) return TreeContextMenu{372, true, studio::commands::kAlbumEdit};
  // Object items must sit directly under a root for the per-root menu to apply.
  if (!item->parent || item->parent->kind != TreeItemKind::Root) return std::nullopt;
  const uint32_t menu = kMenuByRoot[static_cast<size_t>(item->parent->root)];
  if (menu == 0) return std::nullopt;
  return TreeContextMenu{menu, false, 0};
}

// ---- axis view ------------------------------------------------------------------------------

AxisViewGeometry ComputeAxisView(int w, int h) {
  AxisViewGeometry g;
  // a is half of what the smaller client dimension leaves after the fixed margins: w 200 and h 150
  // give min(167, 118) = 118, then (118 - 26) / 2 = 46. Integer division truncates, and a goes
  // negative in a very small view.
  g.a = (std::min(w - 33, h - 32) - 26) / 2;
  const int a = g.a;
  g.zeroLabel = {0, h - 16, 16, h};
  g.yLabel = {0, 0};
  g.xLabelRight = {w - 1, h};
  // The front face's corners sit at fixed 16 and 32 pixel insets from the left and bottom and 27
  // from the right, so only its size depends on w and h.
  g.front = {{{16, h - 16}, {16, 26}, {32, 26}, {32, h - 32}, {w - 27, h - 32}, {w - 27, h - 16}}};
  g.lightFaces = {{
      {{{16, 26}, {26, 16}, {42, 16}, {32, 26}}},
      {{{32, h - 32}, {42, h - 42}, {w - 17, h - 42}, {w - 27, h - 32}}},
      {{{42, h - 42}, {a + 42, h - 42 - a}, {a + 26, h - 42 - a}, {42, h - 58}}},
  }};
  g.darkFaces = {{
      {{{32, h - 32}, {42, h - 42}, {42, 16}, {32, 26}}},
      {{{w - 27, h - 16}, {w - 17, h - 26}, {w - 17, h - 42}, {w - 27, h - 32}}},
      {{{42, h - 42}, {a + 42, h - 42 - a}, {a + 42, h - 26 - a}, {58, h - 42}}},
  }};
  // The z label box starts just right of and above the faces that depend on a.
  g.zLabel = {a + 43, 0, w - 1, h - 43 - a};
  return g;
}

}  // namespace studio::document
