/*
 * Routes each ribbon command to one of four handler owners, picked by the owner its command table
 * entry names. The owner is looked up on every call, so SetOwner may change or clear it at any
 * time. Commands that are not in the table, or whose owner is unset, fail Dispatch and read as
 * disabled.
 */
#include "studio/shell/ribbon/ribbon_commands.h"

namespace studio::shell::ribbon {

void RibbonCommandRouter::SetOwner(CommandOwner owner, RibbonCommandHandlers* handlers) {
  // The enum's value is the index into owners_; passing nullptr unsets that owner.
  owners_[static_cast<int>(owner)] = handlers;
}

RibbonCommandHandlers* RibbonCommandRouter::Owner(uint32_t id) const {
  const CommandIdEntry* entry = FindCommand(id);
  return entry ? owners_[static_cast<int>(entry->owner)] : nullptr;
}

bool RibbonCommandRouter::Dispatch(const RibbonCommand& command) const {
  RibbonCommandHandlers* owner = Owner(command.id);
  return owner && owner->OnRibbonCommand(command);
}

RibbonCommandState RibbonCommandRouter::StateOf(uint32_t id) const {
  RibbonCommandHandlers* owner = Owner(id);
  if (!owner) return {false, std::nullopt};
  const std::optional<RibbonCommandState> state = owner->GetRibbonCommandState(id);
  return state ? *state : RibbonCommandState{false, std::nullopt};
}

}  // namespace studio::shell::ribbon
