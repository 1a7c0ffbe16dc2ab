// The objects pane without its window: a tree of the current scene's lights and
// objects by layer and of the document's albums, with texts, image numbers and
// overlays, which the wx tree mirrors; the pane's selection rules and menus; the
// axis view's geometry; and the combo and list helpers the dialogs share.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace scene_model {
class CdxDataFile;
class CdxDataObject;
class CdxDataScene;
}  // namespace scene_model

namespace studio::document {

// The seven top-level items, in tree order.
enum class TreeRoot : uint8_t {
  Light,
  MainLayer,
  ForegroundLayer,
  BackgroundLayer,
  Child,
  PictureAlbums,
  StoryAlbums,
};
inline constexpr size_t kTreeRootCount = 7;

enum class TreeItemKind : uint8_t { Root, Object, PictureAlbum, StoryAlbum };

// Images of the base strip.
namespace tree_image {
inline constexpr int kLight = 7;
inline constexpr int kPictureAlbum = 8;
inline constexpr int kStoryAlbum = 9;
inline constexpr int kStoryAlbumFromWeb = 10;
inline constexpr int kSpecialShapeWithoutPicture = 11;
inline constexpr int kMeshFile = 13;
inline constexpr int kEmbeddedMesh = 14;
inline constexpr int kNone = -1;
}  // namespace tree_image

inline constexpr int kOverlayNone = 0;
inline constexpr int kOverlayHidden = 1;     // image 12 of the strip
inline constexpr int kOverlayCondition = 2;  // image 6 of the strip

struct TreeItem {
  TreeItemKind kind = TreeItemKind::Root;
  TreeRoot root = TreeRoot::Light;  // for roots only
  std::u16string text;
  int image = tree_image::kNone;
  int overlay = kOverlayNone;
  bool bold = false;
  bool expanded = false;
  scene_model::CdxDataObject* object = nullptr;  // object and light items
  uint8_t albumId = 0;              // album items
  TreeItem* parent = nullptr;
  std::vector<std::unique_ptr<TreeItem>> children;

  // The item data the wx tree keeps: the object's address, the album id, 0 for roots.
  uintptr_t Data() const;
};

// The ribbon's shape galleries in gallery order, and where each block of their
// pictures starts in the pane's image list.
struct ObjectImageTable {
  std::vector<uint32_t> shapes2D, shapes3D, specialShapes;
  int base2D = 15, base3D = 15, baseSpecial = 15;
};

// An object's image: embedded or file meshes, else the block of its shape code
// (the block's first picture when the gallery lacks the code, 11 for a special
// shape); -1 for meshes with an identifier of their own or unknown code ranges.
int GetObjectImage(const scene_model::CdxDataObject& object, const ObjectImageTable& images);
// Hidden wins over a display condition.
int GetObjectOverlay(const scene_model::CdxDataObject& object);
// The object's name, with " *" when it stands for more than one instance.
std::u16string ObjectItemText(const scene_model::CdxDataObject& object);

class ObjectsTreeModel {
 public:
  ObjectsTreeModel();

  // Empties the tree and builds it again from the document (null: roots only)
  // and its current scene.
  void Rebuild(scene_model::CdxDataFile* document, scene_model::CdxDataScene* scene, const ObjectImageTable& images);
  // Refreshes one object's text, image and overlay; false when it is not shown.
  bool UpdateObjectItem(const scene_model::CdxDataObject& object, const ObjectImageTable& images);

  const std::vector<std::unique_ptr<TreeItem>>& Roots() const { return roots_; }
  TreeItem& Root(TreeRoot root) { return *roots_[static_cast<size_t>(root)]; }
  scene_model::CdxDataFile* Document() const { return document_; }
  scene_model::CdxDataScene* Scene() const { return scene_; }

  // Depth first from `start` (null: the first root) and its later siblings.
  TreeItem* FindItemByData(uintptr_t data, TreeItem* start = nullptr) const;
  // The next shown, non-child object after `start` in depth-first order,
  // wrapping to the first root unless `stop` is that root; null when none (or
  // when the search reaches `stop`).
  TreeItem* FindNextObjectItem(TreeItem* stop, TreeItem* start) const;

 private:
  std::vector<TreeItem*> Preorder() const;

  std::vector<std::unique_ptr<TreeItem>> roots_;
  scene_model::CdxDataFile* document_ = nullptr;
  scene_model::CdxDataScene* scene_ = nullptr;
};

// ---- the pane's rules ---------------------------------------------------------------

enum class PaneSelectionKind : uint8_t { Nothing = 0, Object = 1, PictureAlbum = 2, StoryAlbum = 3 };

// What an album command does; the wx pane calls the document's album commands.
struct AlbumAction {
  enum Kind : uint8_t { None, EditPictureAlbum, EditStoryAlbum, DeletePictureAlbum, DeleteStoryAlbum } kind = None;
  uint8_t albumId = 0;
  bool operator==(const AlbumAction&) const = default;
};

struct TreeContextMenu {
  uint32_t menuId = 0;
  bool toPane = false;          // album menus: commands go to the pane, else to the frame
  uint32_t defaultCommand = 0;  // shown bold; 0 none
  bool operator==(const TreeContextMenu&) const = default;
};

class ObjectsPaneState {
 public:
  static constexpr uint32_t kDeleteKey = 46;

  PaneSelectionKind SelectionKind() const { return kind_; }
  uint8_t AlbumId() const { return albumId_; }

  // The tree's selection changed: the kind follows the item's parent. Returns
  // the object for the frame's selection (null for anything else).
  scene_model::CdxDataObject* OnTreeSelChanged(const TreeItem* selected);
  // The frame selected an object (null: nothing); returns the item to select.
  TreeItem* SelectObjectItem(const ObjectsTreeModel& tree, scene_model::CdxDataObject* object);
  // A double click: album items edit their album.
  AlbumAction OnDoubleClick(const TreeItem* item) const;
  AlbumAction OnEditAlbum() const;
  AlbumAction OnDeleteAlbum() const;
  // The object that Delete on this item deletes (asking first); null: ignored.
  static scene_model::CdxDataObject* ObjectToDelete(const TreeItem* selected, uint32_t virtualKey);
  // The menu of a right click on this item; nothing for other items.
  static std::optional<TreeContextMenu> ContextMenuFor(const TreeItem* item);

 private:
  PaneSelectionKind kind_ = PaneSelectionKind::Nothing;
  uint8_t albumId_ = 255;
};

// ---- axis view ------------------------------------------------------------------------

struct AxisPoint {
  int x, y;
  bool operator==(const AxisPoint&) const = default;
};
struct AxisRect {
  int left, top, right, bottom;
  bool operator==(const AxisRect&) const = default;
};

// The fixed picture of the axis convention for a client area of w x h pixels:
// the white front face, light grey top faces, dark grey sides, and where the
// labels go (" 0" centred in zeroLabel, "+Y" at the top left, "+X" right
// aligned 1 pixel in, "+Z" at the bottom of zLabel).
struct AxisViewGeometry {
  int a = 0;  // how far the Z bar runs up and to the right
  std::array<AxisPoint, 6> front{};
  std::array<std::array<AxisPoint, 4>, 3> lightFaces{};
  std::array<std::array<AxisPoint, 4>, 3> darkFaces{};
  AxisRect zeroLabel{}, zLabel{};
  AxisPoint yLabel{}, xLabelRight{};
};
AxisViewGeometry ComputeAxisView(int width, int height);

}  // namespace studio::document
