// The ribbon definition: the studio's ribbon file read into a plain model
// (tabs, panels, elements, the File menu, quick access, galleries, shared menus,
// accelerators). The wx builder turns the model into windows; nothing here
// needs a display.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/hresult.h"

namespace studio::shell::ribbon {

enum class ElementKind { Button, CheckBox, ColourButton, GalleryButton, Combo, Edit, Label, Group };

// A control that replaces the stock one for an edit or combo.
enum class ControlKind { Stock, PercentRange, AngleRange, TimeEdit, ImageCombo, MaterialCombo };

struct ListItem {
  std::string text;
  int64_t data = 0;
};

struct RibbonElement {
  ElementKind kind = ElementKind::Button;
  uint32_t command = 0;  // 0: the element runs no command
  std::string label;
  std::string keyTip;
  int width = 0;            // edits and combos, pixels
  bool editable = false;    // a combo with an edit box
  bool mainPanel = false;   // the File menu's bottom row
  int smallImage = -1;
  uint32_t menuId = 0;      // a shared menu (ribbon <menu>) attached as the drop-down
  ControlKind control = ControlKind::Stock;
  std::vector<ListItem> items;         // a combo's fixed list
  std::vector<RibbonElement> menu;     // the element's own drop-down, or a group's members
};

struct RibbonPanel {
  std::string label;
  std::string keyTip;
  std::vector<RibbonElement> elements;
};

struct RibbonCategory {
  std::string label;
  std::string keyTip;
  uint32_t context = 0;  // the contextual tab group, 0 for an ordinary tab
  std::vector<RibbonPanel> panels;
};

// Colours of contextual tab groups as the ribbon file numbers them.
enum class ContextColour { None = 0, Red = 1, Orange = 2, Yellow = 3, Green = 4, Blue = 5, Indigo = 6, Violet = 7 };

struct RibbonContext {
  uint32_t command = 0;
  std::string label;
  ContextColour colour = ContextColour::None;
};

struct GalleryItem {
  uint32_t code = 0;
  std::string label;  // empty: the shape's name serves
};

struct GalleryGroup {
  std::string caption;
  uint32_t bitmap = 0;
  std::vector<GalleryItem> items;
};

struct RibbonGallery {
  uint32_t command = 0;
  int imageSize = 20;
  int columns = 0;               // 0: as many as fit the popup's width
  bool defaultCommand = true;    // false: the button part only opens the gallery
  std::vector<GalleryGroup> groups;
  size_t ItemCount() const;
};

struct RibbonMenu {
  uint32_t id = 0;
  std::vector<RibbonElement> items;
};

struct QuickAccessItem {
  uint32_t command = 0;
  bool hidden = false;
};

struct Accelerator {
  std::string key;  // "F5", "Ctrl+F5"
  uint32_t command = 0;
};

struct RibbonDefinition {
  std::string applicationLabel;
  std::string applicationKeyTip;
  int applicationWidth = 0;
  std::string recentLabel;
  int recentWidth = 0;
  std::vector<RibbonElement> applicationMenu;
  std::vector<QuickAccessItem> quickAccess;
  RibbonElement tabButton;
  std::vector<RibbonContext> contexts;
  std::vector<RibbonCategory> categories;  // in tab order, contextual ones after their group
  std::vector<RibbonGallery> galleries;
  std::vector<RibbonMenu> menus;
  std::vector<Accelerator> accelerators;

  const RibbonGallery* FindGallery(uint32_t command) const;
  const RibbonMenu* FindMenu(uint32_t id) const;
  const RibbonContext* FindContext(uint32_t command) const;
  // Every command the definition runs, each once, in first-seen order.
  std::vector<uint32_t> Commands() const;
};

// Reads a ribbon file. Unknown element or attribute names, unknown command
// symbols, elements in the wrong place, duplicate tabs, panels, galleries, menus
// or contexts, and malformed numbers give HRESULT_FROM_WIN32(ERROR_INVALID_DATA)
// with `error` naming the line and the fault; `out` is then left untouched.
HRESULT LoadRibbonDefinition(std::span<const unsigned char> bytes, RibbonDefinition& out, std::string& error);

// The studio's own ribbon file (resource 307 of the module).
inline constexpr uint32_t kRibbonResourceId = 307;
HRESULT LoadStudioRibbon(RibbonDefinition& out, std::string& error);

}  // namespace studio::shell::ribbon
