/*
 * Turns the command line into the player's start-up decisions before any window exists. A table
 * gives each mode its action and whether it logs. PrepareStartUp sets the folders, reads settings
 * and arguments and reports the mode; for playing modes it then seeds the C runtime generator and
 * has ChooseDocument pick a document. That is the preview document, a given file or playlist, or a
 * random screen-saver slot. It refuses a path that is not a file, then loads through LoadChoice.
 * PlanWindow derives window and device flags from the mode, and LowerAllThreadsToIdle moves the
 * process's threads to idle scheduling.
 */
#include "player/app/start_up.h"

#include <sched.h>
#include <unistd.h>

#include <charconv>
#include <cstdio>
#include <filesystem>
#include <string>
#include <system_error>

#include "foundation/paths.h"
#include "foundation/product_info.h"
#include "platform/core/clock.h"
#include "platform/core/crt_rand.h"
#include "platform/core/file_checks.h"
#include "platform/core/folders.h"
#include "platform/core/text.h"
#include "player/app/player_app_state.h"
#include "player/app/player_settings.h"
#include "player/app/playlist_file.h"
#include "player/app/playlist_item.h"
#include "player/app/quit_signal.h"
#include "player/runtime/base/diagnostic_log.h"
#include "player/runtime/base/player_state.h"
#include "scene_model/screen_saver_slots.h"
#include "scene_model/studio_texts.h"

using namespace player::runtime;

namespace player::app {

using namespace scene_model;

namespace {

using platform::Utf16ToUtf8;

// One row per mode: what start-up does with it and whether it keeps the preview log in the cache
// folder.
struct ModeRow {
  PlayerMode mode;
  StartUpAction action;
  bool logs;
};

constexpr ModeRow kModes[] = {
    {PlayerMode::Configure, StartUpAction::HandOver, false},
    {PlayerMode::PreviewInWindow, StartUpAction::Play, false},
    {PlayerMode::ScreenSaver, StartUpAction::Play, false},
    {PlayerMode::Test, StartUpAction::Play, false},
    {PlayerMode::ChangePassword, StartUpAction::Play, false},
    {PlayerMode::Setup, StartUpAction::HandOver, false},
    {PlayerMode::SetupSilent, StartUpAction::Nothing, false},
    {PlayerMode::Upgrade, StartUpAction::HandOver, false},
    {PlayerMode::UpgradeSilent, StartUpAction::Nothing, false},
    {PlayerMode::PreviewFullScreen, StartUpAction::Play, true},
    {PlayerMode::PreviewWindowed, StartUpAction::Play, true},
    {PlayerMode::Movie, StartUpAction::Play, true},
    {PlayerMode::PlayFile, StartUpAction::Play, false},
    {PlayerMode::ImportPackage, StartUpAction::HandOver, false},
};

// Searches by mode rather than indexing, so the rows can be in any order for a listed mode.
const ModeRow& RowOf(PlayerMode mode) {
  for (const ModeRow& row : kModes) {
    if (row.mode == mode) return row;
  }
  // An unlisted mode takes the row at ScreenSaver's enum value used as an index, which is
  // ScreenSaver's own row only while kModes lists the modes in enum order.
  return kModes[static_cast<int>(PlayerMode::ScreenSaver)];
}

// The modes that play a randomly chosen screen-saver slot document.
bool IsScreenSaverMode(PlayerMode mode) {
  return mode == PlayerMode::PreviewInWindow || mode == PlayerMode::ScreenSaver || mode == PlayerMode::Test ||
         mode == PlayerMode::ChangePassword;
}

}  // namespace

StartUpAction ActionOfMode(PlayerMode mode) { return RowOf(mode).action; }
bool ModeLogs(PlayerMode mode) { return RowOf(mode).logs; }

// Starts from WindowPlan's defaults and changes only what the mode needs; modes without a case,
// such as Configure, keep the defaults.
WindowPlan PlanWindow(PlayerMode mode, const PlayerAppState& app) {
  WindowPlan plan;
  switch (mode) {
    case PlayerMode::PreviewInWindow:
      plan.childOfParent = true;
      plan.inputCallbacks = false;
      plan.pacing = false;
      break;
    case PlayerMode::ScreenSaver:
    case PlayerMode::Test:
    case PlayerMode::PreviewFullScreen:
    case PlayerMode::PlayFile:
      plan.windowed = false;
      plan.blankWindows = true;
      break;
    case PlayerMode::PreviewWindowed:
      plan.renderSize = true;
      break;
    case PlayerMode::Movie:
      plan.renderSize = true;
      plan.allowLargerThanDisplay = true;
      plan.movieCapture = true;
      plan.vsync = "-forcevsync:0";  // movie time advances by frames, not by the clock
      break;
    case PlayerMode::ChangePassword:
      plan.ownWindow = false;
      plan.multisample = false;
      plan.pacing = false;
      break;
    default:
      break;
  }
  // A screen-saver host overrides the mode's choices: the player lives inside the host's window,
  // not full screen, paints no other monitors and leaves input to the host.
  if (app.screenSaverHost) {
    plan.childOfParent = true;
    plan.windowed = true;
    plan.blankWindows = false;
    plan.inputCallbacks = false;
  }
  return plan;
}

void SetRunFolders(const nsTolvar::ProductInfo& info, PlayerAppState& app, PlayerState& runtime) {
  app.windowTitle = info.FullProductName();
  runtime.galleryFolder = info.InstallFolder() + u"Gallery/";
  SetGalleryFolder(runtime.galleryFolder.c_str());
}

std::u16string PlayerCacheFolder(const nsTolvar::ProductInfo& info) {
  // An empty result is how refusal is signalled; ChooseDocument turns it into kCacheFolderRefused.
  if (FAILED(nsTolvar::EnsureProductCacheFolder(info))) return {};
  return nsTolvar::ProductCacheFolder(info) + u"/";
}

void RotateLog(const std::string& logPath) {
  if (!platform::EntryExists(logPath)) return;
  const size_t slash = logPath.rfind('/');
  // The backup goes in the log's own folder, for example "/c/Result.log" gives "/c/Result.bak"; a
  // path without a slash gives a bare "Result.bak" in the current folder.
  const std::string backup = (slash == std::string::npos ? std::string() : logPath.substr(0, slash + 1)) + "Result.bak";
  // Any older backup is dropped first, so only the previous run's log is kept.
  std::remove(backup.c_str());
  std::rename(logPath.c_str(), backup.c_str());
}

DocumentChoice ChooseDocument(PlayerMode mode, const PlayerAppState& app, const nsTolvar::ProductInfo& info,
                              PlayerState& runtime) {
  DocumentChoice choice;
  if (ModeLogs(mode)) {
    const std::u16string folder = PlayerCacheFolder(info);
    runtime.logOn = true;
    // The log header is a row of 79 '=' characters and a newline.
    runtime.logHeader = std::string(79, '=') + "\n";
    // The preview document is read only from our own private folder: one that
    // is a link or another user's may hold anything.
    if (folder.empty()) {
      choice.result = kCacheFolderRefused;
      return choice;
    }
    choice.path = folder + u"Preview.dat";
    runtime.logPath = Utf16ToUtf8(folder + u"Result.log");
    RotateLog(runtime.logPath);
  } else if (mode == PlayerMode::PlayFile) {
    choice.path = app.commandLinePath;
    // Only a ".pmdliq" ending, in any letter case, makes the path a playlist; anything else loads
    // as one document.
    choice.playlist = platform::AsciiEndsWithNoCase(app.commandLinePath, u".pmdliq");
  } else if (IsScreenSaverMode(mode)) {
    uint32_t active = 0, inactive = 0;
    std::vector<std::u16string> paths;
    CountScreenSaverSlots(info, &active, true, &inactive, &paths);
    if (paths.empty()) {
      // No document to choose: inactive slots give their own error so they can be told apart from
      // having none.
      choice.result = inactive > 0 ? kInactiveScreenSaverSlots : kNoScreenSaverFiles;
    } else {
      // A uniform pick by remainder: with 3 paths and a draw of 7 the index is 1.
      choice.path = paths[static_cast<size_t>(platform::CrtRand()) % paths.size()];
    }
  }
  return choice;
}

HRESULT LoadChoice(const DocumentChoice& choice, PlayerAppState& app, CPlaylistFile& playlist, PlayerState& runtime) {
  runtime.theDocument = &app.document;
  // Without a path the choice's own result passes through, S_FALSE by default or a slot error.
  HRESULT hr = choice.result;
  if (!choice.path.empty()) {
    if (choice.playlist) {
      hr = OpenPlaylist(playlist, choice.path);
      // The playlist is attached and its position reset even when opening it failed.
      app.playlist = &playlist;
      app.playlistItem = 0;
      if (!playlist.items.empty()) {
        CPlaylistItem& first = *playlist.items.front();
        const std::u16string path = ResolvePlaylistItemPath(playlist.baseFolder, playlist.playlistFolder, first);
        hr = LoadPlaylistItem(app.document, path, &app.itemProblem);
        // A failed first item stays on screen for kErrorItemSeconds (15 s) instead of its own
        // display time.
        app.switchTime = SUCCEEDED(hr) ? static_cast<double>(first.displayTime) : kErrorItemSeconds;
      }
    } else {
      hr = app.document.Load(Utf16ToUtf8(choice.path).c_str());
    }
    if (FAILED(hr)) {
      WriteLog(hr, "DataLoad (FAILED)");
      // Clearing leaves an empty document, which the presentation shows as the error scene.
      app.document.Clear(true);
    }
  }
  runtime.lastLoadResult = hr;
  return hr;
}

StartUpResult PrepareStartUp(const std::vector<std::string>& argv, const ArgumentContext& context,
                             const nsTolvar::ProductInfo& info, PlayerAppState& app, PlayerState& runtime,
                             CPlaylistFile& playlist, const std::function<void(PlayerMode)>& modeKnown) {
  StartUpResult result;
  SetRunFolders(info, app, runtime);
  ReadScreenSaverSettings(info, app, runtime);
  const ParsedArguments parsed = ParsePlayerArguments(argv, context, app, &info);
  result.mode = parsed.mode;
  if (!parsed.error.empty()) {
    result.error = parsed.error;
    return result;
  }
  result.action = ActionOfMode(result.mode);
  // The mode is reported before any document is chosen or loaded.
  if (modeKnown) modeKnown(result.mode);
  // HandOver and Nothing modes end start-up here with no error.
  if (result.action != StartUpAction::Play) return result;

  // Seeded from the tick count so the random slot differs between runs.
  platform::CrtSrand(platform::GetTickCount());
  const DocumentChoice choice = ChooseDocument(result.mode, app, info, runtime);
  if (choice.result == kCacheFolderRefused) {
    result.error = "the preview is not played: the cache folder " +
                   Utf16ToUtf8(nsTolvar::ProductCacheFolder(info)) +
                   " cannot be made or is not this user's own private folder";
    return result;
  }
  // A pipe or device in a document's place is refused in words; reading it would wait for ever.
  if (const char* kind = choice.path.empty() ? nullptr : platform::NonFileKind(Utf16ToUtf8(choice.path))) {
    result.error = "\"" + Utf16ToUtf8(choice.path) + "\" is not played: it is " + kind + ", not a file";
    return result;
  }
  // The load result is not returned here; it goes to runtime.lastLoadResult, and a failure plays
  // the error scene instead of ending start-up.
  LoadChoice(choice, app, playlist, runtime);
  if (result.mode != PlayerMode::Movie) ReadMultiSampleType(info, app);
  // Flags the log header as still to be written.
  runtime.logHeaderDue = true;
  return result;
}

int LowerAllThreadsToIdle(pid_t keep) {
  std::error_code error;
  int lowered = 0;
  // If /proc/self/task cannot be read, error is set, the loop runs no times and 0 is returned.
  for (const auto& entry : std::filesystem::directory_iterator("/proc/self/task", error)) {
    pid_t tid = 0;
    const std::string name = entry.path().filename().string();
    const auto [end, ec] = std::from_chars(name.data(), name.data() + name.size(), tid);
    // Entries whose names are not wholly numeric are skipped, as are `keep` and the quit-watch
    // thread; a `keep` of 0 matches no thread.
    if (ec != std::errc() || end != name.data() + name.size() || tid == keep || tid == QuitWatchThreadId()) continue;
    // A thread that ended meanwhile answers with an error and is passed over.
    const int policy = sched_getscheduler(tid);
    // The reset-on-fork flag is masked off so a thread already idle with it set is still
    // recognised and not counted.
    if (policy < 0 || (policy & ~SCHED_RESET_ON_FORK) == SCHED_IDLE) continue;
    // SCHED_IDLE takes a static priority of 0, which the zeroed parameter gives.
    sched_param param{};
    // Only threads actually moved are counted, so a thread that refuses or has just ended is left
    // out.
    if (sched_setscheduler(tid, SCHED_IDLE, &param) == 0) ++lowered;
  }
  return lowered;
}

}  // namespace player::app
