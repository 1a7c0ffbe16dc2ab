// The decisions of the player's start-up that need no window: what each mode
// does, the folders and settings the run starts from, what to show (the
// preview document, a given document or playlist, or an active screen-saver
// slot at random), loading it, and the preview modes' log. The program calls
// these between reading its arguments and creating its window and device.
#pragma once

#include <sys/types.h>

#include <functional>
#include <string>
#include <vector>

#include "platform/core/hresult.h"
#include "player/app/command_line.h"

namespace player::runtime {
struct PlayerState;
}  // namespace player::runtime

namespace nsTolvar {
class ProductInfo;
}

namespace player::app {

struct PlayerAppState;
class CPlaylistFile;

// The screen-saver choice found no slot document at all, or only inactive ones.
inline constexpr HRESULT kNoScreenSaverFiles = MakeHr(0x80041100u);
inline constexpr HRESULT kInactiveScreenSaverSlots = MakeHr(0x80041101u);
// The preview modes found no private cache folder of this user's to read the
// preview document from (E_ACCESSDENIED).
inline constexpr HRESULT kCacheFolderRefused = E_ACCESSDENIED;
// A playlist item that fails to load shows the error scene this long.
inline constexpr double kErrorItemSeconds = 15.0;

enum class StartUpAction { HandOver, Nothing, Play };
// Configure, Setup, Upgrade and ImportPackage hand over to the options
// library; the silent set-up and upgrade do nothing; every other mode plays.
StartUpAction ActionOfMode(PlayerMode mode);
bool ModeLogs(PlayerMode mode);               // the studio's previews and movie job

// How a playing mode shows itself: the window, the device and what runs
// around them. A screen-saver host's window takes the place of our own
// full-screen window, and input and the end of the run belong to the host.
struct WindowPlan {
  bool childOfParent = false;     // a child window filling app.parentWindow (or the host's root window)
  bool ownWindow = true;          // false: the framework's default window (change-password mode)
  bool windowed = true;           // false: full screen on the primary display
  bool renderSize = false;        // windowed at app.renderWidth x app.renderHeight, else the window's size
  bool allowLargerThanDisplay = false;
  bool blankWindows = false;      // black windows on the other monitors
  bool inputCallbacks = true;     // mouse and keyboard rules
  bool multisample = true;        // false: no multisampling
  bool movieCapture = false;      // the capture hook and the movie set-up
  bool pacing = true;             // frame pacing evaluated once the device exists
  const char* vsync = "-forcevsync:1";
};
WindowPlan PlanWindow(PlayerMode mode, const PlayerAppState& app);

// The window title and the gallery folder (install folder + "Gallery/") of
// the runtime and of the document model.
void SetRunFolders(const nsTolvar::ProductInfo& info, PlayerAppState& app, player::runtime::PlayerState& runtime);

// The per-user cache folder of the product (ending with '/'), created private.
// Empty when it cannot be made, or is a link or another user's folder.
std::u16string PlayerCacheFolder(const nsTolvar::ProductInfo& info);

struct DocumentChoice {
  std::u16string path;     // empty: nothing to load
  bool playlist = false;
  HRESULT result = S_FALSE;  // the slot choice's result when there is no path
};

// What to show in `mode`. The preview modes also set up the log: the previous
// "Result.log" becomes "Result.bak"; without a private cache folder they log
// nothing and show nothing (kCacheFolderRefused). The screen-saver modes draw
// with the C runtime's generator, which the caller seeds.
DocumentChoice ChooseDocument(PlayerMode mode, const PlayerAppState& app, const nsTolvar::ProductInfo& info,
                              player::runtime::PlayerState& runtime);

// Loads the choice into app.document (a playlist into `playlist`, then its
// first item) and records the result in runtime.lastLoadResult. A failure is
// logged and leaves an empty document: the presentation shows the error scene.
HRESULT LoadChoice(const DocumentChoice& choice, PlayerAppState& app, CPlaylistFile& playlist,
                   player::runtime::PlayerState& runtime);

// Moves the log at `logPath` aside to "Result.bak" in the same folder,
// replacing an older backup; nothing happens when there is no log.
void RotateLog(const std::string& logPath);

struct StartUpResult {
  PlayerMode mode = PlayerMode::Configure;
  StartUpAction action = StartUpAction::Nothing;
  // A bad argument, or a preview mode without its private cache folder: the
  // program reports it and ends with a failure.
  std::string error;
};

// Start-up up to the window: folders, settings, command line, and for the
// playing modes the choice, the load and the multisample type. The caller has
// filled `info`, captured `context` and changed to the install folder.
// `modeKnown` (optional) hears the mode as soon as the arguments are read,
// before what to show is loaded.
StartUpResult PrepareStartUp(const std::vector<std::string>& argv, const ArgumentContext& context,
                             const nsTolvar::ProductInfo& info, PlayerAppState& app, player::runtime::PlayerState& runtime,
                             CPlaylistFile& playlist, const std::function<void(PlayerMode)>& modeKnown = {});

// Lowers every thread of the process that runs above idle scheduling to it.
// Threads inherit the idle class from the thread that starts them, but the GL
// driver raises some of its own to batch scheduling, which still competes with
// other programs. `keep` (a thread id, or 0) is passed over: a thread that
// sleeps until it is needed and must then answer at once; the thread that
// takes the quit signals is always passed over. Returns how many
// threads were lowered.
int LowerAllThreadsToIdle(pid_t keep = 0);

}  // namespace player::app
