// The studio's start-up decisions without windows: the stored version, the
// command line, which document template opens a path, and what the studio does
// first (new document, open a file, or stop). The wx application carries them out.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace studio::document {

// The oldest saved window layout that still fits this program.
inline constexpr uint32_t kOldestLayoutLow = 12427;
inline constexpr uint32_t kOldestLayoutHigh = 0x00020000;

struct VersionCheck {
  bool deleteWorkspace = false;
  bool writeVersion = false;
};
// What the stored "Version" bytes (nothing when absent) ask for. A value of
// another length is replaced, and the layout saved with it dropped, since
// nothing tells which program saved it.
VersionCheck DecideVersionCheck(const std::optional<std::vector<uint8_t>>& stored);
// The 8 bytes this program stores.
std::vector<uint8_t> CurrentVersionBytes();

// True when an upgrade's version is newer than the running program.
bool IsNewerThanRunning(uint32_t versionHigh, uint32_t versionLow);

// ---- command line ----------------------------------------------------------------

enum class CommandLineError { None, UnknownSwitch, MissingFile, TooManyFiles };

struct StudioCommandLine {
  bool newDocument = false;  // "-n..." as the first argument
  std::string file;          // the document to open (or the template of -n)
  CommandLineError error = CommandLineError::None;
  std::string offending;     // the argument the error is about
};

// Reads the arguments after the program name. Switches start with "-" or "--";
// an argument that names an existing file is always a file, whatever it starts
// with; "--" ends the switches. The first argument, when a switch starting with
// N or n, asks for a new document. `exists` tells whether a path is a file.
StudioCommandLine ParseStudioCommandLine(const std::vector<std::string>& args,
                                         const std::function<bool(const std::string&)>& exists);

// ---- document templates ----------------------------------------------------------

struct DocumentTypeInfo {
  uint32_t resourceId;
  const char* description;  // the file dialog's filter name
  const char* extension;    // with the dot
  const char* typeName;
  const char* displayName;
};
// In registration order: documents (128), templates (130), packages (129).
extern const DocumentTypeInfo kDocumentTypes[3];

// The file dialogs' filter of the document types, "name|pattern" pairs joined
// by "|": one a type in registration order, after "All ... Files" matching
// every type when `withAll`.
std::string DocumentTypesWildcard(bool withAll);

// The index in kDocumentTypes of the template that opens `path`. The documents'
// template claims its own extension in any case, and the templates' and
// packages' extensions exactly as written; every other file is tried as a
// document too (the load then says what is wrong).
size_t TemplateIndexForPath(std::string_view path);

// The path Save As writes for a chosen name and file type (an index in
// kDocumentTypes): a name ending in one of the types' extensions is kept as
// typed; any other name gets the chosen type's extension.
std::string SavePathForType(const std::string& path, size_t typeIndex);

// The name field of Save As when the user picks another type: a name ending in
// one of the types' extensions takes the chosen type's instead; any other name
// stays as typed.
std::string NameForType(const std::string& name, size_t typeIndex);

// ---- start-up ----------------------------------------------------------------------

enum class StartupTask : uint32_t {
  CreateBlank = 0,
  CreateFromTemplate = 1,
  OpenFile = 4096,
  OpenSlot1 = 4097,
  OpenSlot3 = 4099,
};

struct StartupTaskChoice {
  uint32_t task = 0;
  std::string file;  // for OpenFile
};

struct StartupState {
  bool chooseTemplateOnNew = false;
  bool showStartupTasks = true;
  std::string slotFilePattern;  // "%d" is the slot number
};

struct StartupHooks {
  // Shows a one-time hint; 1 when it was not shown because the user turned it off.
  std::function<int(int hintId)> showHint;
  // The start-up tasks dialog; nothing when cancelled.
  std::function<std::optional<StartupTaskChoice>()> runStartupTasks;
};

struct StartupPlan {
  enum class Action { NewDocument, OpenFile, Stop } action = Action::NewDocument;
  std::string file;                // OpenFile
  std::string newDocumentTemplate;  // NewDocument: the template of "-n path"
  bool chooseTemplateOnNew = false;
};

// The first action of the studio. Plain files and "-n template" start at once;
// a plain start shows the welcome hint (or the keep-in-touch hint when that one
// is turned off) and offers the start-up tasks.
StartupPlan DecideStartup(const StudioCommandLine& commandLine, const StartupState& state, const StartupHooks& hooks);

// The slot file of the pattern ("%d" replaced by n).
std::string SlotFilePath(const std::string& pattern, int slot);

}  // namespace studio::document
