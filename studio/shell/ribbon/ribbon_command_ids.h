// The one table of the ribbon's command symbols, their numbers and the owner
// that handles each. The ribbon file names commands by symbol; code names them
// by the constants of studio/commands/command_ids.h.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

#include "studio/commands/command_ids.h"

namespace studio::shell::ribbon {

// Who answers a command: the document (edits, inserts, publishing), the
// application (files, options, help, movie settings), the main frame (panes and
// the edits of the contextual tabs), or the ribbon itself (tab groups).
enum class CommandOwner { Document, Application, MainFrame, Ribbon };

struct CommandIdEntry {
  const char* name;
  uint32_t id;
  CommandOwner owner;
};

std::span<const CommandIdEntry> CommandIdTable();
// nullopt for a name the table does not hold.
std::optional<uint32_t> CommandIdByName(std::string_view name);
const CommandIdEntry* FindCommand(uint32_t id);

// The command numbers are named in studio/commands/command_ids.h.
namespace cmd = ::studio::commands;

}  // namespace studio::shell::ribbon
