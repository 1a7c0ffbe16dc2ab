// What a ribbon control sends when the user uses it, and where it goes. The
// main frame, the document and the application each implement
// RibbonCommandHandlers; the router picks the owner from the command table.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "studio/shell/ribbon/ribbon_command_ids.h"

namespace studio::shell::ribbon {

struct RibbonCommand {
  uint32_t id = 0;
  int galleryIndex = -1;            // an item picked in a gallery
  int selection = -1;               // a combo's chosen row
  int64_t itemData = 0;             // that row's data
  std::string text;                 // an edit's or combo's text (UTF-8), entered with Enter
  bool checked = false;             // a check box's new state
  std::optional<uint32_t> colour;   // a colour button's colour, 0xRRGGBB
  uint32_t source = 0;              // for a drop-down entry: the button that opened it
};

struct RibbonCommandState {
  bool enabled = true;
  std::optional<bool> checked;  // check boxes and toggles
};

class RibbonCommandHandlers {
 public:
  virtual ~RibbonCommandHandlers() = default;
  // Runs the command; false when this owner has no handler for it.
  virtual bool OnRibbonCommand(const RibbonCommand& command) = 0;
  // The command's state; an owner answers for every command it handles and
  // gives nullopt for the rest.
  virtual std::optional<RibbonCommandState> GetRibbonCommandState(uint32_t id) = 0;
};

class RibbonCommandRouter {
 public:
  void SetOwner(CommandOwner owner, RibbonCommandHandlers* handlers);
  // False when the command is unknown, its owner is not set, or the owner has no handler.
  bool Dispatch(const RibbonCommand& command) const;
  // A command that no owner answers for is disabled, as a menu command without
  // a handler would be.
  RibbonCommandState StateOf(uint32_t id) const;

 private:
  RibbonCommandHandlers* Owner(uint32_t id) const;

  RibbonCommandHandlers* owners_[4] = {};
};

}  // namespace studio::shell::ribbon
