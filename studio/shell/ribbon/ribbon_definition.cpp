/*
 * Reads the ribbon's XML description, through libxml2, into a RibbonDefinition, and answers
 * queries on the result. A Loader walks the root's children in order. For each element, an
 * Attributes object first rejects any attribute name not on that element's list, then parses the
 * values that are asked for. Every fault throws a LoadError carrying the node's line number;
 * LoadRibbonDefinition catches it and turns it into ERROR_INVALID_DATA plus the message.
 * References from elements to menus and galleries are gathered during the walk and checked only at
 * the end, so a menu or gallery may appear after the element that uses it.
 */
#include "studio/shell/ribbon/ribbon_definition.h"

#include <libxml/parser.h>
#include <libxml/tree.h>

#include <algorithm>
#include <charconv>
#include <initializer_list>
#include <memory>
#include <set>
#include <utility>

#include "platform/core/resources.h"
#include "studio/shell/ribbon/ribbon_command_ids.h"

namespace studio::shell::ribbon {

size_t RibbonGallery::ItemCount() const {
  size_t count = 0;
  for (const GalleryGroup& group : groups) count += group.items.size();
  return count;
}

// Linear search; the loader rejects duplicate gallery commands, so at most one matches.
const RibbonGallery* RibbonDefinition::FindGallery(uint32_t command) const {
  for (const RibbonGallery& gallery : galleries) {
    if (gallery.command == command) return &gallery;
  }
  return nullptr;
}

const RibbonMenu* RibbonDefinition::FindMenu(uint32_t id) const {
  for (const RibbonMenu& menu : menus) {
    if (menu.id == id) return &menu;
  }
  return nullptr;
}

const RibbonContext* RibbonDefinition::FindContext(uint32_t command) const {
  for (const RibbonContext& context : contexts) {
    if (context.command == command) return &context;
  }
  return nullptr;
}

namespace {

// 0 means "no command", which is what an element without a command attribute gets; the linear
// check keeps the list free of repeats.
void AddCommand(uint32_t command, std::vector<uint32_t>& out) {
  if (command != 0 && std::find(out.begin(), out.end(), command) == out.end()) out.push_back(command);
}

void CollectCommands(const std::vector<RibbonElement>& elements, std::vector<uint32_t>& out) {
  for (const RibbonElement& element : elements) {
    AddCommand(element.command, out);
    // Recurses into drop-down members and group members, which Element stores in menu.
    CollectCommands(element.menu, out);
  }
}

}  // namespace

// Returns each distinct non-zero command once, in order of first appearance: application menu,
// quick access, tab button, tab panels, menus, accelerators. Gallery and context commands are
// gathered only where an element, item or accelerator names them.
std::vector<uint32_t> RibbonDefinition::Commands() const {
  std::vector<uint32_t> out;
  CollectCommands(applicationMenu, out);
  for (const QuickAccessItem& item : quickAccess) AddCommand(item.command, out);
  // The tab button is wrapped in a one-element list so its drop-down members are walked as well.
  CollectCommands({tabButton}, out);
  for (const RibbonCategory& category : categories) {
    for (const RibbonPanel& panel : category.panels) CollectCommands(panel.elements, out);
  }
  for (const RibbonMenu& menu : menus) CollectCommands(menu.items, out);
  for (const Accelerator& accelerator : accelerators) AddCommand(accelerator.command, out);
  return out;
}

namespace {

// Thrown inside the loader only; LoadRibbonDefinition turns it into an HRESULT.
struct LoadError {
  std::string message;
};

std::string Name(const xmlNode* node) { return reinterpret_cast<const char*>(node->name); }

[[noreturn]] void Fail(const xmlNode* node, const std::string& message) {
  // Fail never returns, so callers may go on as if the check passed.
  throw LoadError{"line " + std::to_string(xmlGetLineNo(node)) + ": " + message};
}

// The attributes of one element, each checked against the names it may carry.
class Attributes {
 public:
  // Attribute names are checked before any value is read, so a misspelt attribute fails even when
  // it is optional. A temporary Attributes(node, {}) therefore asserts that the node has no
  // attributes at all.
  Attributes(const xmlNode* node, std::initializer_list<std::string_view> allowed) : node_(node) {
    for (const xmlAttr* attr = node->properties; attr; attr = attr->next) {
      const std::string name = reinterpret_cast<const char*>(attr->name);
      if (std::find(allowed.begin(), allowed.end(), name) == allowed.end()) {
        Fail(node, "unknown attribute '" + name + "' on <" + Name(node) + ">");
      }
      // Passing 1 as the last argument makes libxml2 substitute entity references in the value; a
      // value with no text comes back null and is stored as "".
      xmlChar* value = xmlNodeListGetString(node->doc, attr->children, 1);
      values_.emplace_back(name, value ? reinterpret_cast<const char*>(value) : "");
      xmlFree(value);
    }
  }

  bool Has(std::string_view name) const { return Find(name) != nullptr; }

  // An absent optional attribute and an empty one both read as "".
  std::string Text(std::string_view name, bool required = false) const {
    const std::string* value = Find(name);
    if (!value) {
      if (required) Fail(node_, "<" + Name(node_) + "> needs '" + std::string(name) + "'");
      return {};
    }
    return *value;
  }

  // The fallback is not checked against low and high, which lets it mark absence. For "menu"
  // (fallback 0, range 1 to 0xFFFF), leaving the attribute out gives 0, but writing menu="0"
  // fails.
  int64_t Number(std::string_view name, int64_t fallback, int64_t low, int64_t high, bool required = false) const {
    const std::string* value = Find(name);
    if (!value) {
      if (required) Fail(node_, "<" + Name(node_) + "> needs '" + std::string(name) + "'");
      return fallback;
    }
    return ParseNumber(node_, *value, low, high);
  }

  // Only the exact words "true" and "false" are accepted; "True" or "1" fail.
  bool Flag(std::string_view name, bool fallback) const {
    const std::string* value = Find(name);
    if (!value) return fallback;
    if (*value == "true") return true;
    if (*value == "false") return false;
    Fail(node_, "'" + std::string(name) + "' must be true or false, not '" + *value + "'");
  }

  uint32_t Command(bool required) const {
    const std::string* value = Find("command");
    if (!value) {
      if (required) Fail(node_, "<" + Name(node_) + "> needs a command");
      return 0;
    }
    // A present name must be in the command table even when the command is optional.
    const std::optional<uint32_t> id = CommandIdByName(*value);
    if (!id) Fail(node_, "unknown command '" + *value + "'");
    return *id;
  }

  // Accepts an optional '-', then an optional 0x or 0X, then digits only. For example, "-0x10"
  // gives -16, while "0x", " 5" and "+5" fail as not numbers. Since the magnitude must fit in
  // INT64_MAX, INT64_MIN cannot be written.
  static int64_t ParseNumber(const xmlNode* node, std::string_view text, int64_t low, int64_t high) {
    int base = 10;
    std::string_view digits = text;
    bool negative = false;
    if (digits.starts_with("-")) {
      negative = true;
      digits.remove_prefix(1);
    }
    if (digits.starts_with("0x") || digits.starts_with("0X")) {
      base = 16;
      digits.remove_prefix(2);
    }
    uint64_t magnitude = 0;
    const auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), magnitude, base);
    // from_chars may stop early, so the whole text must be consumed and non-empty; "12ab" fails.
    const bool whole = !digits.empty() && ec == std::errc() && end == digits.data() + digits.size();
    if (!whole || magnitude > static_cast<uint64_t>(INT64_MAX)) {
      Fail(node, "'" + std::string(text) + "' is not a number");
    }
    const int64_t value = negative ? -static_cast<int64_t>(magnitude) : static_cast<int64_t>(magnitude);
    if (value < low || value > high) Fail(node, "'" + std::string(text) + "' is out of range");
    return value;
  }

 private:
  const std::string* Find(std::string_view name) const {
    for (const auto& [key, value] : values_) {
      if (key == name) return &value;
    }
    return nullptr;
  }

  const xmlNode* node_;
  std::vector<std::pair<std::string, std::string>> values_;
};

// The element children of a node; text other than blanks is an error.
std::vector<const xmlNode*> Children(const xmlNode* node) {
  std::vector<const xmlNode*> out;
  for (const xmlNode* child = node->children; child; child = child->next) {
    if (child->type == XML_ELEMENT_NODE) {
      out.push_back(child);
    } else if (child->type == XML_TEXT_NODE || child->type == XML_CDATA_SECTION_NODE) {
      const char* text = reinterpret_cast<const char*>(child->content);
      for (const char* c = text; c && *c; ++c) {
        if (*c != ' ' && *c != '\t' && *c != '\n' && *c != '\r') Fail(child, "unexpected text in <" + Name(node) + ">");
      }
    }
  }
  return out;
}

struct ElementName {
  std::string_view name;
  ElementKind kind;
};
// The tags allowed inside panels, drop-downs, menus and the application menu, each with the
// element kind it makes.
constexpr ElementName kElementNames[] = {
    {"button", ElementKind::Button},       {"checkBox", ElementKind::CheckBox},
    {"colourButton", ElementKind::ColourButton}, {"galleryButton", ElementKind::GalleryButton},
    {"combo", ElementKind::Combo},         {"edit", ElementKind::Edit},
    {"label", ElementKind::Label},         {"group", ElementKind::Group},
};

const ElementName* FindElementName(std::string_view name) {
  for (const ElementName& entry : kElementNames) {
    if (entry.name == name) return &entry;
  }
  return nullptr;
}

// The names the loader knows anywhere, so a misplaced one reads as misplaced
// rather than unknown.
bool IsKnownName(std::string_view name) {
  static constexpr std::string_view kOthers[] = {"ribbon", "applicationButton", "applicationMenu", "quickAccess",
                                                 "tabButton", "category", "context", "panel", "gallery", "group",
                                                 "item", "menu", "accelerators", "accelerator"};
  // Only chooses the wording of the error: a known name in the wrong place reads "not allowed in",
  // anything else reads "unknown element".
  return FindElementName(name) || std::find(std::begin(kOthers), std::end(kOthers), name) != std::end(kOthers);
}

[[noreturn]] void FailPlace(const xmlNode* node, const xmlNode* parent) {
  const std::string name = Name(node);
  if (!IsKnownName(name)) Fail(node, "unknown element <" + name + ">");
  Fail(node, "<" + name + "> is not allowed in <" + Name(parent) + ">");
}

struct ControlName {
  std::string_view name;
  ControlKind kind;
  ElementKind on;
};
// Values of the control attribute; each one fits only the element kind in its third field, so
// timeEdit on a combo fails.
constexpr ControlName kControlNames[] = {
    {"percentRange", ControlKind::PercentRange, ElementKind::Edit},
    {"angleRange", ControlKind::AngleRange, ElementKind::Edit},
    {"timeEdit", ControlKind::TimeEdit, ElementKind::Edit},
    {"imageCombo", ControlKind::ImageCombo, ElementKind::Combo},
    {"materialCombo", ControlKind::MaterialCombo, ElementKind::Combo},
};

class Loader {
 public:
  explicit Loader(RibbonDefinition& out) : out_(out) {}

  void Root(const xmlNode* root) {
    // Any failure below throws, so once Root returns, the definition has passed every check.
    if (Name(root) != "ribbon") Fail(root, "the root must be <ribbon>, not <" + Name(root) + ">");
    Attributes(root, {});
    std::set<std::string> singletons;
    for (const xmlNode* node : Children(root)) {
      const std::string name = Name(node);
      // These five may appear at most once; categories, contexts, galleries and menus may repeat.
      if (name == "applicationButton" || name == "applicationMenu" || name == "quickAccess" ||
          name == "tabButton" || name == "accelerators") {
        if (!singletons.insert(name).second) Fail(node, "duplicate <" + name + ">");
      }
      if (name == "applicationButton") {
        Attributes attrs(node, {"label", "key", "width"});
        NoChildren(node);
        // The button's label is set whether or not an applicationMenu came first.
        out_.applicationLabel = attrs.Text("label", true);
        out_.applicationKeyTip = attrs.Text("key");
        out_.applicationWidth = static_cast<int>(attrs.Number("width", 0, 0, 1000));
      } else if (name == "applicationMenu") {
        Attributes attrs(node, {"label", "recentLabel", "recentWidth"});
        // The menu's label is only a fallback, taken when no applicationButton has set one before
        // it; a later applicationButton still replaces it.
        if (out_.applicationLabel.empty()) out_.applicationLabel = attrs.Text("label");
        out_.recentLabel = attrs.Text("recentLabel");
        out_.recentWidth = static_cast<int>(attrs.Number("recentWidth", 0, 0, 4000));
        out_.applicationMenu = Elements(node);
      } else if (name == "quickAccess") {
        QuickAccess(node);
      } else if (name == "tabButton") {
        // The tab button is parsed as a <button>, whatever attributes it carries.
        out_.tabButton = Element(node, *FindElementName("button"));
      } else if (name == "category") {
        // Context 0 marks an ordinary tab outside any contextual tab set.
        Category(node, 0);
      } else if (name == "context") {
        Context(node);
      } else if (name == "gallery") {
        Gallery(node);
      } else if (name == "menu") {
        Menu(node);
      } else if (name == "accelerators") {
        Accelerators(node);
      } else {
        FailPlace(node, root);
      }
    }
    // Runs after the last child, so forward references to menus and galleries resolve.
    CheckReferences(root);
  }

 private:
  static void NoChildren(const xmlNode* node) {
    // Element children fail; blank text is already allowed by Children.
    for (const xmlNode* child : Children(node)) FailPlace(child, node);
  }

  void QuickAccess(const xmlNode* node) {
    Attributes(node, {});
    for (const xmlNode* child : Children(node)) {
      // FailPlace throws, so the lines below run only for <item>.
      if (Name(child) != "item") FailPlace(child, node);
      Attributes attrs(child, {"command", "hidden"});
      NoChildren(child);
      QuickAccessItem item{attrs.Command(true), attrs.Flag("hidden", false)};
      for (const QuickAccessItem& other : out_.quickAccess) {
        if (other.command == item.command) Fail(child, "duplicate quick access command");
      }
      out_.quickAccess.push_back(item);
    }
  }

  void Context(const xmlNode* node) {
    Attributes attrs(node, {"command", "label", "colour"});
    RibbonContext context;
    context.command = attrs.Command(true);
    context.label = attrs.Text("label", true);
    context.colour = static_cast<ContextColour>(attrs.Number("colour", 0, 0, 7, true));
    // Contexts are told apart by command, although the message names the label.
    if (out_.FindContext(context.command)) Fail(node, "duplicate context '" + context.label + "'");
    // The context is stored before its tabs are parsed; each of its tabs carries the context's
    // command.
    out_.contexts.push_back(context);
    for (const xmlNode* child : Children(node)) {
      if (Name(child) != "category") FailPlace(child, node);
      Category(child, context.command);
    }
  }

  void Category(const xmlNode* node, uint32_t context) {
    Attributes attrs(node, {"label", "key"});
    RibbonCategory category;
    category.label = attrs.Text("label", true);
    category.keyTip = attrs.Text("key");
    category.context = context;
    for (const RibbonCategory& other : out_.categories) {
      // Tab labels must be unique within one context, so the same label may appear both on a plain
      // tab and under a context.
      if (other.context == context && other.label == category.label) {
        Fail(node, "duplicate tab '" + category.label + "'");
      }
    }
    for (const xmlNode* child : Children(node)) {
      if (Name(child) != "panel") FailPlace(child, node);
      Attributes panelAttrs(child, {"label", "key"});
      RibbonPanel panel;
      panel.label = panelAttrs.Text("label", true);
      panel.keyTip = panelAttrs.Text("key");
      for (const RibbonPanel& other : category.panels) {
        if (other.label == panel.label) Fail(child, "duplicate panel '" + panel.label + "'");
      }
      panel.elements = Elements(child);
      category.panels.push_back(std::move(panel));
    }
    // The tab is stored only after all its panels have parsed.
    out_.categories.push_back(std::move(category));
  }

  std::vector<RibbonElement> Elements(const xmlNode* node) {
    std::vector<RibbonElement> out;
    for (const xmlNode* child : Children(node)) {
      const ElementName* name = FindElementName(Name(child));
      if (!name) FailPlace(child, node);
      out.push_back(Element(child, *name));
    }
    return out;
  }

  RibbonElement Element(const xmlNode* node, const ElementName& name) {
    Attributes attrs(node, {"command", "label", "key", "width", "editable", "mainPanel", "smallImage", "menu",
                            "control"});
    RibbonElement element;
    element.kind = name.kind;
    // Buttons may omit the command (for a drop-down that runs none); labels and groups must not
    // have one.
    const bool needsCommand = name.kind == ElementKind::CheckBox || name.kind == ElementKind::ColourButton ||
                              name.kind == ElementKind::GalleryButton || name.kind == ElementKind::Combo ||
                              name.kind == ElementKind::Edit;
    if ((name.kind == ElementKind::Label || name.kind == ElementKind::Group) && attrs.Has("command")) {
      Fail(node, "<" + Name(node) + "> runs no command");
    }
    element.command = attrs.Command(needsCommand);
    element.label = attrs.Text("label");
    element.keyTip = attrs.Text("key");
    const bool sized = name.kind == ElementKind::Edit || name.kind == ElementKind::Combo;
    if (!sized && attrs.Has("width")) Fail(node, "only edits and combos have a width");
    element.width = static_cast<int>(attrs.Number("width", 0, 0, 2000));
    if (name.kind != ElementKind::Combo && attrs.Has("editable")) Fail(node, "only combos are editable");
    // Non-combos still read editable, and get false, because the attribute was rejected on them
    // above.
    element.editable = attrs.Flag("editable", false);
    element.mainPanel = attrs.Flag("mainPanel", false);
    // -1 is the default when no small image is given.
    element.smallImage = static_cast<int>(attrs.Number("smallImage", -1, -1, 1000));
    element.menuId = static_cast<uint32_t>(attrs.Number("menu", 0, 1, 0xFFFF));
    if (attrs.Has("control")) {
      const std::string control = attrs.Text("control");
      const ControlName* found = nullptr;
      for (const ControlName& entry : kControlNames) {
        if (entry.name == control) found = &entry;
      }
      if (!found) Fail(node, "unknown control '" + control + "'");
      if (found->on != name.kind) Fail(node, "control '" + control + "' does not fit <" + Name(node) + ">");
      element.control = found->kind;
    }
    // Checked in CheckReferences once the whole file has been read.
    if (element.menuId != 0) menuRefs_.emplace_back(node, element.menuId);
    if (name.kind == ElementKind::GalleryButton) galleryRefs_.emplace_back(node, element.command);

    if (name.kind == ElementKind::Combo) {
      for (const xmlNode* child : Children(node)) {
        if (Name(child) != "item") FailPlace(child, node);
        Attributes itemAttrs(child, {"text", "data"});
        NoChildren(child);
        // The data range takes either a signed or an unsigned 32-bit value: both -1 and 4294967295
        // are accepted.
        element.items.push_back({itemAttrs.Text("text", true), itemAttrs.Number("data", 0, INT32_MIN, UINT32_MAX)});
      }
    } else if (name.kind == ElementKind::Button || name.kind == ElementKind::GalleryButton ||
               name.kind == ElementKind::ColourButton || name.kind == ElementKind::Group) {
      // For a group these are its members; for the button kinds, they are the drop-down's entries.
      element.menu = Elements(node);
      // Only one level is checked here, but a group cannot occur at any depth below a button or
      // group, because every nested drop-down or group runs the same check.
      for (const RibbonElement& member : element.menu) {
        if (member.kind == ElementKind::Group) Fail(node, "a group cannot sit inside a drop-down");
      }
    } else {
      NoChildren(node);
    }
    return element;
  }

  void Gallery(const xmlNode* node) {
    Attributes attrs(node, {"command", "imageSize", "columns", "defaultCommand"});
    RibbonGallery gallery;
    gallery.command = attrs.Command(true);
    // Images default to 20 pixels and may be 8 to 256; 0 columns is the default.
    gallery.imageSize = static_cast<int>(attrs.Number("imageSize", 20, 8, 256));
    gallery.columns = static_cast<int>(attrs.Number("columns", 0, 0, 64));
    gallery.defaultCommand = attrs.Flag("defaultCommand", true);
    if (out_.FindGallery(gallery.command)) Fail(node, "duplicate gallery");
    for (const xmlNode* child : Children(node)) {
      // Here <group> is a gallery group, parsed by Group, not the panel element of the same name.
      if (Name(child) != "group") FailPlace(child, node);
      gallery.groups.push_back(Group(child));
    }
    out_.galleries.push_back(std::move(gallery));
  }

  GalleryGroup Group(const xmlNode* node) {
    Attributes attrs(node, {"caption", "bitmap", "codes"});
    GalleryGroup group;
    group.caption = attrs.Text("caption", true);
    group.bitmap = static_cast<uint32_t>(attrs.Number("bitmap", 0, 0, 0xFFFF));
    // codes lists item codes separated by blanks; for example, "1 0x20  3" adds codes 1, 32 and 3
    // with empty labels.
    const std::string codes = attrs.Text("codes");
    size_t start = 0;
    while (true) {
      start = codes.find_first_not_of(" \t\r\n", start);
      if (start == std::string::npos) break;
      // With no blank after the last code, find_first_of returns npos, and min clamps it to the
      // end of the string.
      const size_t end = std::min(codes.find_first_of(" \t\r\n", start), codes.size());
      group.items.push_back(
          {static_cast<uint32_t>(Attributes::ParseNumber(node, std::string_view(codes).substr(start, end - start), 0,
                                                         UINT32_MAX)),
           {}});
      start = end;
    }
    for (const xmlNode* child : Children(node)) {
      if (Name(child) != "item") FailPlace(child, node);
      Attributes itemAttrs(child, {"code", "label"});
      NoChildren(child);
      group.items.push_back({static_cast<uint32_t>(itemAttrs.Number("code", 0, 0, UINT32_MAX, true)),
                             itemAttrs.Text("label")});
    }
    std::set<uint32_t> seen;
    for (const GalleryItem& item : group.items) {
      // Codes must be unique across both the codes list and the <item> children of the group.
      if (!seen.insert(item.code).second) Fail(node, "duplicate code in group '" + group.caption + "'");
    }
    return group;
  }

  void Menu(const xmlNode* node) {
    Attributes attrs(node, {"id"});
    RibbonMenu menu;
    // An id is required, from 1 to 0xFFFF; 0 is what elements use to mean "no menu".
    menu.id = static_cast<uint32_t>(attrs.Number("id", 0, 1, 0xFFFF, true));
    if (out_.FindMenu(menu.id)) Fail(node, "duplicate menu " + std::to_string(menu.id));
    menu.items = Elements(node);
    out_.menus.push_back(std::move(menu));
  }

  void Accelerators(const xmlNode* node) {
    Attributes(node, {});
    for (const xmlNode* child : Children(node)) {
      if (Name(child) != "accelerator") FailPlace(child, node);
      Attributes attrs(child, {"key", "command"});
      NoChildren(child);
      Accelerator accelerator{attrs.Text("key", true), attrs.Command(true)};
      for (const Accelerator& other : out_.accelerators) {
        // Keys are compared as exact strings, so two spellings of the same key are not caught.
        if (other.key == accelerator.key) Fail(child, "duplicate accelerator " + accelerator.key);
      }
      out_.accelerators.push_back(accelerator);
    }
  }

  void CheckReferences(const xmlNode* root) {
    for (const auto& [node, id] : menuRefs_) {
      if (!out_.FindMenu(id)) Fail(node, "no <menu id=\"" + std::to_string(id) + "\">");
    }
    for (const auto& [node, command] : galleryRefs_) {
      if (!out_.FindGallery(command)) Fail(node, "no <gallery> for this gallery button");
    }
    // The check passes when either an applicationButton or an applicationMenu supplied a non-empty
    // label.
    if (out_.applicationLabel.empty()) Fail(root, "the ribbon needs an <applicationButton>");
  }

  RibbonDefinition& out_;
  std::vector<std::pair<const xmlNode*, uint32_t>> menuRefs_;
  std::vector<std::pair<const xmlNode*, uint32_t>> galleryRefs_;
};

// Deleters so the libxml2 document and parser context are freed on every return path.
struct DocFree {
  void operator()(xmlDoc* doc) const { xmlFreeDoc(doc); }
};
struct ContextFree {
  void operator()(xmlParserCtxt* context) const { xmlFreeParserCtxt(context); }
};

}  // namespace

// Only a LoadError from the loader is caught; on any failure, out keeps its old contents, since
// the result is built in a local and moved in only at the end.
HRESULT LoadRibbonDefinition(std::span<const unsigned char> bytes, RibbonDefinition& out, std::string& error) {
  error.clear();
  const HRESULT invalid = HRESULT_FROM_WIN32(ERROR_INVALID_DATA);
  // xmlCtxtReadMemory takes the size as an int.
  if (bytes.size() > static_cast<size_t>(INT32_MAX)) {
    error = "the ribbon file is too large";
    return invalid;
  }
  std::unique_ptr<xmlParserCtxt, ContextFree> context(xmlNewParserCtxt());
  if (!context) return E_OUTOFMEMORY;
  // No network, no entity expansion, no messages on stderr: faults come back in `error`.
  std::unique_ptr<xmlDoc, DocFree> doc(xmlCtxtReadMemory(context.get(), reinterpret_cast<const char*>(bytes.data()),
                                                         static_cast<int>(bytes.size()), "ribbon.xml", nullptr,
                                                         XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING));
  if (!doc) {
    const xmlError* last = xmlCtxtGetLastError(context.get());
    error = last && last->message ? "line " + std::to_string(last->line) + ": " + last->message : "not XML";
    while (!error.empty() && error.back() == '\n') error.pop_back();
    return invalid;
  }
  const xmlNode* root = xmlDocGetRootElement(doc.get());
  // Null root is reported as an empty file.
  if (!root) {
    error = "the ribbon file is empty";
    return invalid;
  }
  RibbonDefinition loaded;
  try {
    Loader(loaded).Root(root);
  } catch (const LoadError& fault) {
    error = fault.message;
    return invalid;
  }
  out = std::move(loaded);
  return S_OK;
}

HRESULT LoadStudioRibbon(RibbonDefinition& out, std::string& error) {
  std::span<const unsigned char> bytes;
  // The resource's own HRESULT is passed back, with a message, when it cannot be loaded.
  const HRESULT hr = platform::LoadBlob(kRibbonResourceId, bytes);
  if (FAILED(hr)) {
    error = "the ribbon resource is missing";
    return hr;
  }
  return LoadRibbonDefinition(bytes, out, error);
}

}  // namespace studio::shell::ribbon
