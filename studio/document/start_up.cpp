/*
 * Makes the start-up decisions without any window: the stored version bytes decide whether the
 * saved layout is dropped, the arguments become a StudioCommandLine, file names are matched
 * against kDocumentTypes, and DecideStartup turns the command line, stored settings and two hooks
 * into one StartupPlan. The table's order is shared: index 0 documents, 1 templates, 2 packages,
 * and the Save As helpers fall back to 0 for an index out of range.
 */
#include "studio/document/start_up.h"

#include "platform/core/text.h"
#include "platform/core/version.h"

namespace studio::document {

namespace {

uint32_t ReadLe32(const std::vector<uint8_t>& bytes, size_t at) {
  // Little-endian; the caller has already checked the 8-byte size.
  return uint32_t{bytes[at]} | uint32_t{bytes[at + 1]} << 8 | uint32_t{bytes[at + 2]} << 16 |
         uint32_t{bytes[at + 3]} << 24;
}

void AppendLe32(std::vector<uint8_t>& out, uint32_t value) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(value >> (8 * i)));
}

}  // namespace

VersionCheck DecideVersionCheck(const std::optional<std::vector<uint8_t>>& stored) {
  // No stored bytes: write them and keep the layout.
  if (!stored) return {false, true};
  if (stored->size() != 8) return {true, true};
  const uint32_t low = ReadLe32(*stored, 0);
  const uint32_t high = ReadLe32(*stored, 4);
  if (low == platform::kProductVersionLow && high == platform::kProductVersionHigh) return {false, false};
  // High word first, then low: high 0x00020000 with low 12000 is below 12427 and drops the layout;
  // any differing version is rewritten.
  const bool older = high < kOldestLayoutHigh || (high == kOldestLayoutHigh && low < kOldestLayoutLow);
  return {older, true};
}

std::vector<uint8_t> CurrentVersionBytes() {
  std::vector<uint8_t> out;
  AppendLe32(out, platform::kProductVersionLow);
  AppendLe32(out, platform::kProductVersionHigh);
  return out;
}

bool IsNewerThanRunning(uint32_t versionHigh, uint32_t versionLow) {
  return versionHigh > platform::kProductVersionHigh ||
         (versionHigh == platform::kProductVersionHigh && versionLow > platform::kProductVersionLow);
}

StudioCommandLine ParseStudioCommandLine(const std::vector<std::string>& args,
                                         const std::function<bool(const std::string&)>& exists) {
  StudioCommandLine out;
  bool switchesEnded = false;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    // "-" alone is a file, and an argument naming an existing file is a file even when it begins
    // with "-"; once "--" is seen nothing is a switch.
    const bool isSwitch = !switchesEnded && arg.size() > 1 && arg[0] == '-' && !exists(arg);
    if (isSwitch) {
      if (arg == "--") {
        switchesEnded = true;
        continue;
      }
      // One or two leading dashes are removed, so "-n", "--new" and "-N" all name the new-document
      // switch.
      const std::string_view name = std::string_view(arg).substr(arg.compare(0, 2, "--") == 0 ? 2 : 1);
      // Only the first argument may be it; "-n" later, or any other switch, stops with
      // UnknownSwitch.
      if (i == 0 && !name.empty() && (name[0] == 'N' || name[0] == 'n')) {
        out.newDocument = true;
        continue;
      }
      out.error = CommandLineError::UnknownSwitch;
      out.offending = arg;
      return out;
    }
    // A second file stops reading with TooManyFiles, keeping the first in file.
    if (!out.file.empty()) {
      out.error = CommandLineError::TooManyFiles;
      out.offending = arg;
      return out;
    }
    // After the new-document switch the file is the template to start from:
    // one that cannot be read says so and leaves a blank document.
    if (!out.newDocument && !exists(arg)) {
      out.error = CommandLineError::MissingFile;
      out.offending = arg;
      return out;
    }
    out.file = arg;
  }
  return out;
}

const DocumentTypeInfo kDocumentTypes[3] = {
    {128, "Vexmora Prismadel Documents (*.pmdli)", ".pmdli", "Vexmora.Prismadel.Document",
     "Vexmora Prismadel Document"},
    {130, "Vexmora Prismadel Templates (*.pmdlit)", ".pmdlit", "Vexmora.Prismadel.Template",
     "Vexmora Prismadel Template"},
    {129, "Vexmora Prismadel Packages (*.pmdlip)", ".pmdlip", "Vexmora.Prismadel.Package",
     "Vexmora Prismadel Package"},
};

std::string DocumentTypesWildcard(bool withAll) {
  std::string all;
  std::string each;
  for (const DocumentTypeInfo& type : kDocumentTypes) {
    // Each type adds "description|*extension"; the "All" entry's pattern joins the three
    // extensions with ";".
    all += std::string(all.empty() ? "" : ";") + "*" + type.extension;
    each += std::string(each.empty() ? "" : "|") + type.description + "|*" + type.extension;
  }
  return withAll ? "All Vexmora Prismadel Files (" + all + ")|" + all + "|" + each : each;
}

std::string SavePathForType(const std::string& path, size_t typeIndex) {
  const size_t slash = path.find_last_of('/');
  const std::string_view name = std::string_view(path).substr(slash == std::string::npos ? 0 : slash + 1);
  const size_t dot = name.find_last_of('.');
  // A dot at position 0 is no extension, so a name that is only a dot and an extension gets the
  // chosen one appended; the comparison ignores case.
  if (dot != std::string_view::npos && dot > 0) {
    const std::string extension = platform::AsciiLower(name.substr(dot));
    for (const DocumentTypeInfo& type : kDocumentTypes)
      if (extension == type.extension) return path;
  }
  // A path ending in "/" has no name and is returned unchanged.
  if (name.empty()) return path;
  return path + kDocumentTypes[typeIndex < std::size(kDocumentTypes) ? typeIndex : 0].extension;
}

std::string NameForType(const std::string& name, size_t typeIndex) {
  const size_t dot = name.find_last_of('.');
  // No dot, a leading dot, or a dot before a later "/" means no extension, and the name is kept.
  if (dot == std::string::npos || dot == 0 || name.find('/', dot) != std::string::npos) return name;
  const std::string extension = platform::AsciiLower(std::string_view(name).substr(dot));
  for (const DocumentTypeInfo& type : kDocumentTypes) {
    if (extension == type.extension) {
      return name.substr(0, dot) + kDocumentTypes[typeIndex < std::size(kDocumentTypes) ? typeIndex : 0].extension;
    }
  }
  return name;
}

size_t TemplateIndexForPath(std::string_view path) {
  const size_t slash = path.find_last_of('/');
  const std::string_view name = slash == std::string_view::npos ? path : path.substr(slash + 1);
  // Unlike the Save As helpers, a dot at position 0 still counts here.
  const size_t dot = name.find_last_of('.');
  if (dot == std::string_view::npos) return 0;
  const std::string_view extension = name.substr(dot);
  // The documents' template matches its own extension in any case and takes the
  // other two exactly as written; the others match theirs in any case.
  if (platform::AsciiLower(extension) == kDocumentTypes[0].extension) return 0;
  // The templates' or packages' extension in its listed case returns 0, while the same letters in
  // another case reach the loop and return 1 or 2.
  if (extension == kDocumentTypes[1].extension || extension == kDocumentTypes[2].extension) return 0;
  for (size_t i = 1; i < 3; ++i) {
    if (platform::AsciiLower(extension) == kDocumentTypes[i].extension) return i;
  }
  return 0;
}

std::string SlotFilePath(const std::string& pattern, int slot) {
  std::string out = pattern;
  const size_t at = out.find("%d");
  // Only the first "%d" is replaced: "slot%d.dat" with 2 gives "slot2.dat"; a pattern without one
  // is returned unchanged.
  if (at != std::string::npos) out.replace(at, 2, std::to_string(slot));
  return out;
}

StartupPlan DecideStartup(const StudioCommandLine& commandLine, const StartupState& state, const StartupHooks& hooks) {
  StartupPlan plan;
  plan.chooseTemplateOnNew = state.chooseTemplateOnNew;
  // A file without the new-document switch opens at once, with no hint or tasks.
  if (!commandLine.newDocument && !commandLine.file.empty()) {
    plan.action = StartupPlan::Action::OpenFile;
    plan.file = commandLine.file;
    return plan;
  }
  plan.action = StartupPlan::Action::NewDocument;
  if (!commandLine.file.empty()) {
    plan.newDocumentTemplate = commandLine.file;
    return plan;
  }
  // When the first hint reports 1 the second is shown; a missing hook shows neither.
  if (hooks.showHint && hooks.showHint(49003) == 1) hooks.showHint(49002);
  if (state.chooseTemplateOnNew || !state.showStartupTasks) return plan;
  // A missing task hook counts as a cancelled dialog, so the plan is Stop.
  const std::optional<StartupTaskChoice> choice = hooks.runStartupTasks ? hooks.runStartupTasks() : std::nullopt;
  if (!choice) {
    plan.action = StartupPlan::Action::Stop;
    return plan;
  }
  const uint32_t task = choice->task;
  if (task == static_cast<uint32_t>(StartupTask::CreateFromTemplate)) {
    plan.chooseTemplateOnNew = true;
  } else if (task == static_cast<uint32_t>(StartupTask::OpenFile)) {
    plan.action = StartupPlan::Action::OpenFile;
    plan.file = choice->file;
  } else if (task >= static_cast<uint32_t>(StartupTask::OpenSlot1) &&
             task <= static_cast<uint32_t>(StartupTask::OpenSlot3)) {
    plan.action = StartupPlan::Action::OpenFile;
    // OpenSlot1 to OpenSlot3 map to slots 1 to 3, so 4098 opens slot 2.
    plan.file = SlotFilePath(state.slotFilePattern, static_cast<int>(task - 4096));
  } else {
    // CreateBlank and any unlisted task start a blank document without the template chooser.
    plan.chooseTemplateOnNew = false;
  }
  return plan;
}

}  // namespace studio::document
