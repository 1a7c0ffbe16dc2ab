// The one table of the ribbon's command symbols, their numbers and the owner
// that handles each. The ribbon file names commands by symbol; code names them
// by the constants below when it needs one in particular.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

namespace studio::ribbon {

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

// Commands the code itself looks up or handles specially.
namespace cmd {
inline constexpr uint32_t kFileNew = 57600;
inline constexpr uint32_t kEditUndo = 57643;
inline constexpr uint32_t kEditRedo = 57644;
inline constexpr uint32_t kPreviewPlay = 32831;
inline constexpr uint32_t kPreviewWindowed = 32832;
inline constexpr uint32_t kSceneBackgroundColour = 32839;
inline constexpr uint32_t kSceneAmbientColour = 32847;
inline constexpr uint32_t kInsertObject2D = 32859;
inline constexpr uint32_t kInsertObject3D = 32861;
inline constexpr uint32_t kInsertObject3DText = 32862;
inline constexpr uint32_t kObjectPosition = 32807;
inline constexpr uint32_t kContextHidden = 33028;
inline constexpr uint32_t kContextObject = 32933;
inline constexpr uint32_t kContextLight = 33064;
inline constexpr uint32_t kMovieResolution = 32928;
inline constexpr uint32_t kMovieFrameRate = 32929;
inline constexpr uint32_t kMovieLength = 32930;
inline constexpr uint32_t kMovieQuality = 33019;
inline constexpr uint32_t kMovieSmoothing = 33116;
inline constexpr uint32_t kObjectMaterialSelection = 33048;
inline constexpr uint32_t kRotateZClockwise = 32875;
inline constexpr uint32_t kRotateYCounterClockwise = 32870;
}  // namespace cmd

}  // namespace studio::ribbon
