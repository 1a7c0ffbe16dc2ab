/*
 * Tests the player's start-up decisions. It checks how each player mode maps to an action and a
 * window plan, how the options library is called in order during a hand-over, how every thread is
 * lowered to idle scheduling, and how a document or playlist is chosen, guarded and loaded. The
 * StartUp fixture builds real files under the test root: the private cache folder, saved documents
 * and playlists, and screen-saver slot files with their active flags. ChooseDocument, LoadChoice
 * and PrepareStartUp therefore run against disk. Several cases fork a child process, either
 * because they change process-wide state that stays changed (the quit request, thread scheduling)
 * or to put a time limit on a read that could block on a pipe.
 */
#include "player/app/start_up.h"

#include <pthread.h>
#include <sched.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <condition_variable>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <mutex>
#include <sstream>
#include <thread>

#include "app_test_env.h"
#include "platform/core/crt_rand.h"
#include "platform/core/text.h"
#include "player/app/options_hand_over.h"
#include "player/app/quit_signal.h"
#include "player/app/player_settings.h"
#include "player/app/playlist_file.h"
#include "scene_model/screen_saver_slots.h"

using namespace player::app;
using namespace player::runtime;
using namespace scene_model;

namespace {

using platform::Utf16ToUtf8;
using platform::Utf8ToUtf16;

// Modes are walked as the integers 0 through 13, so expected must hold one action per mode in enum
// order. Adding a mode means extending both the array and the loop bound.
TEST(StartUpModes, EveryModeHasItsAction) {
  using A = StartUpAction;
  const A expected[] = {A::HandOver, A::Play, A::Play, A::Play, A::Play, A::HandOver, A::Nothing,
                        A::HandOver, A::Nothing, A::Play, A::Play, A::Play, A::Play, A::HandOver};
  for (int m = 0; m <= 13; ++m) {
    EXPECT_EQ(ActionOfMode(static_cast<PlayerMode>(m)), expected[m]) << m;
    // ModeLogs must be true for modes 9, 10 and 11 only, and false for every other mode in the
    // range.
    EXPECT_EQ(ModeLogs(static_cast<PlayerMode>(m)), m >= 9 && m <= 11) << m;
  }
}

TEST(StartUpModes, WindowPlanTable) {
  // Each row's flags are compared field by field with the WindowPlan that PlanWindow returns.
  // vsync is compared as text with EXPECT_STREQ, so the plan only needs to point at an equal
  // string.
  const struct {
    PlayerMode mode;
    bool host, child, own, windowed, renderSize, larger, blank, input, multisample, capture, pacing;
    const char* vsync;
  } cases[] = {
      {PlayerMode::PreviewInWindow, false, true, true, true, false, false, false, false, true, false, false,
       "-forcevsync:1"},
      {PlayerMode::ScreenSaver, false, false, true, false, false, false, true, true, true, false, true, "-forcevsync:1"},
      {PlayerMode::Test, false, false, true, false, false, false, true, true, true, false, true, "-forcevsync:1"},
      {PlayerMode::ChangePassword, false, false, false, true, false, false, false, true, false, false, false,
       "-forcevsync:1"},
      {PlayerMode::PreviewFullScreen, false, false, true, false, false, false, true, true, true, false, true,
       "-forcevsync:1"},
      {PlayerMode::PreviewWindowed, false, false, true, true, true, false, false, true, true, false, true,
       "-forcevsync:1"},
      {PlayerMode::Movie, false, false, true, true, true, true, false, true, true, true, true, "-forcevsync:0"},
      {PlayerMode::PlayFile, false, false, true, false, false, false, true, true, true, false, true, "-forcevsync:1"},
      // Inside a screen-saver host: its window, its input, no blank windows; pacing as usual.
      {PlayerMode::ScreenSaver, true, true, true, true, false, false, false, false, true, false, true,
       "-forcevsync:1"},
  };
  for (const auto& c : cases) {
    // ScreenSaver appears in two rows, so the trace marks the hosted one; otherwise a failure
    // would not say which row broke.
    SCOPED_TRACE(std::string(PlayerModeName(c.mode)) + (c.host ? " hosted" : ""));
    // A fresh PlayerAppState per row, with only screenSaverHost set, so rows differ only by mode
    // and that flag.
    PlayerAppState app;
    app.screenSaverHost = c.host;
    const WindowPlan p = PlanWindow(c.mode, app);
    EXPECT_EQ(p.childOfParent, c.child);
    EXPECT_EQ(p.ownWindow, c.own);
    EXPECT_EQ(p.windowed, c.windowed);
    EXPECT_EQ(p.renderSize, c.renderSize);
    EXPECT_EQ(p.allowLargerThanDisplay, c.larger);
    EXPECT_EQ(p.blankWindows, c.blank);
    EXPECT_EQ(p.inputCallbacks, c.input);
    EXPECT_EQ(p.multisample, c.multisample);
    EXPECT_EQ(p.movieCapture, c.capture);
    EXPECT_EQ(p.pacing, c.pacing);
    EXPECT_STREQ(p.vsync, c.vsync);
  }
}

TEST(StartUpModes, HandOverCallsTheLibraryInOrder) {
  std::string error;
  // Called without a loader, the hand-over must fail and leave an error naming the settings
  // library.
  EXPECT_FALSE(RunOptionsHandOver(PlayerMode::Configure, u"", &error));
  EXPECT_NE(error.find("settings library is not available"), std::string::npos);

  // Each row is the call sequence the fake library records: "quit" when setQuitCheck receives
  // PlayerQuitRequested, a bare code for doOption, and code:path for doOptionS. The silent modes
  // expect no call at all, not even the quit hook.
  const struct {
    PlayerMode mode;
    const char* calls;
  } cases[] = {
      // The library first gets the player's quit request, so a signal closes its dialogs.
      {PlayerMode::Configure, "quit 999 1100 "},
      {PlayerMode::Setup, "quit 999 2000 "},
      {PlayerMode::Upgrade, "quit 999 2001 "},
      {PlayerMode::ImportPackage, "quit 999 2002:/home/u/p.pmdlip "},
      {PlayerMode::SetupSilent, ""},
      {PlayerMode::UpgradeSilent, ""},
  };
  for (const auto& c : cases) {
    std::string calls;
    // The fake loader fills the entry points with lambdas that append to this iteration's calls
    // string and reports success.
    const OptionsLoader loader = [&](OptionsEntryPoints* entry, std::string*) {
      entry->doOption = [&](int code) {
        calls += std::to_string(code) + " ";
        return 0;
      };
      entry->doOptionS = [&](int code, const char* a, const char* b, const char* d) {
        // A "!" is added when the second or third string is non-null, so the ImportPackage row
        // also proves that only the package path was passed.
        calls += std::to_string(code) + ":" + a + (b || d ? "!" : "") + " ";
        return -1;  // not examined
      };
      entry->setQuitCheck = [&](int (*check)()) { calls += check == &PlayerQuitRequested ? "quit " : "other "; };
      return true;
    };
    // The same package path is given for every mode, but only the ImportPackage row expects it to
    // reach the library.
    EXPECT_TRUE(RunOptionsHandOver(c.mode, u"/home/u/p.pmdlip", nullptr, loader));
    EXPECT_EQ(calls, c.calls);
  }

  // A library that could not start the window system showed nothing: not a success.
  for (PlayerMode mode : {PlayerMode::Configure, PlayerMode::ImportPackage}) {
    const OptionsLoader noDisplay = [](OptionsEntryPoints* entry, std::string*) {
      // The standalone-host code is answered with 0 and every other code with NoDisplay, so the
      // failure comes from the option call itself, not from the set-up before it.
      entry->doOption = [](int code) { return code == kOptionStandaloneHost ? 0 : kOptionAnswerNoDisplay; };
      entry->doOptionS = [](int, const char*, const char*, const char*) { return kOptionAnswerNoDisplay; };
      return true;
    };
    std::string noDisplayError;
    // Configure goes through doOption and ImportPackage through doOptionS; both must fail with
    // wording about the window system.
    EXPECT_FALSE(RunOptionsHandOver(mode, u"/home/u/p.pmdlip", &noDisplayError, noDisplay));
    EXPECT_NE(noDisplayError.find("window system"), std::string::npos);
  }
  // Each cause the library gives has words of its own, the display named.
  const struct {
    int answer;
    const char* words;
  } causes[] = {
      {kOptionAnswerNoDisplay, "on the display :7 (it is not running)"},
      {kOptionAnswerDisplayDenied, "on the display :7 (it is running, but this user may not use it)"},
      {kOptionAnswerDisplayFull, "on the display :7 (it is running, but takes no more clients)"},
      {kOptionAnswerToolkitFailed, "on the display :7 (it answers, but the toolkit failed on it"},
      {kOptionAnswerDisplaySilent, "the display :7 took the connection but did not answer within 30 seconds"},
  };
  // The current DISPLAY is copied into kept because setenv may reuse the storage that getenv's
  // pointer refers to. It is then set to :7 so the expected texts can name the display.
  const char* const display = std::getenv("DISPLAY");
  const std::string kept = display ? display : "";
  ::setenv("DISPLAY", ":7", 1);
  for (const auto& c : causes) {
    const OptionsLoader failing = [&c](OptionsEntryPoints* entry, std::string*) {
      // Only doOption is filled here; the standalone-host call succeeds, and the next option call
      // returns this row's answer.
      entry->doOption = [&c](int code) { return code == kOptionStandaloneHost ? 0 : c.answer; };
      return true;
    };
    std::string error;
    // Every answer code must fail the hand-over and produce its own wording, with the display
    // taken from DISPLAY.
    EXPECT_FALSE(RunOptionsHandOver(PlayerMode::Configure, u"", &error, failing)) << c.words;
    EXPECT_NE(error.find(c.words), std::string::npos) << error;
  }
  // DISPLAY is put back as it was, or removed if it was unset, so later tests see the original
  // environment.
  if (display) {
    ::setenv("DISPLAY", kept.c_str(), 1);
  } else {
    ::unsetenv("DISPLAY");
  }
  // A quit while the library starts its windows ends the run as Cancel does,
  // whatever the library answers. In a child: the quit request is never cleared.
  for (const int answer : {kOptionAnswerNoDisplay, kOptionAnswerDisplaySilent, 1}) {
    const pid_t child = ::fork();
    if (child == 0) {
      const OptionsLoader quitMeanwhile = [answer](OptionsEntryPoints* entry, std::string*) {
        entry->doOption = [answer](int code) {
          if (code == kOptionStandaloneHost) return 0;
          // QuitNow runs after the standalone-host call and before the library answers. The run
          // must then end as a Cancel for both failure answers and for the plain value 1.
          QuitNow();
          return answer;
        };
        return true;
      };
      std::string quitError;
      // The child reports through its exit code: 0 only when RunOptionsHandOver returned true and
      // left the error empty.
      const bool ended = RunOptionsHandOver(PlayerMode::Configure, u"", &quitError, quitMeanwhile);
      ::_exit(ended && quitError.empty() ? 0 : 1);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    // A nonzero exit and a death by signal both fail the case; the raw status is printed to tell
    // them apart.
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "answer " << answer << ", status " << status;
  }
}

// Lowering every thread would slow the rest of the tests: it runs in a child process.
int LowerThreadsInThisProcess() {
  std::mutex m;
  std::condition_variable cv;
  // ready tells the main thread that the worker has set its policy. done keeps the worker alive
  // until both lowering passes have run, so LowerAllThreadsToIdle finds it as a live thread.
  bool ready = false, done = false;
  int workerPolicy = -1;
  // A thread that raised itself to batch scheduling, as the GL driver's do.
  std::thread worker([&] {
    sched_param param{};
    pthread_setschedparam(pthread_self(), SCHED_BATCH, &param);
    std::unique_lock lock(m);
    ready = true;
    cv.notify_all();
    cv.wait(lock, [&] { return done; });
    workerPolicy = sched_getscheduler(0);  // the thread's own, as the kernel has it
  });
  {
    std::unique_lock lock(m);
    cv.wait(lock, [&] { return ready; });
  }
  // The first pass must change at least two threads, main and worker. The second must change none,
  // because both are already idle.
  const int lowered = LowerAllThreadsToIdle();
  const int again = LowerAllThreadsToIdle();
  {
    std::lock_guard lock(m);
    done = true;
  }
  cv.notify_all();
  worker.join();
  const int mainPolicy = sched_getscheduler(0);
  // The distinct codes 1 to 4 say which check failed, since only the exit code reaches the parent
  // test.
  if (lowered < 2) return 1;
  if (again != 0) return 2;
  if (workerPolicy != SCHED_IDLE) return 3;
  if (mainPolicy != SCHED_IDLE) return 4;
  return 0;
}

TEST(StartUpModes, EveryThreadOfTheProcessLoweredToIdle) {
  // The threadsafe style re-runs the test binary for the death test instead of forking the current
  // process state, which suits a body that starts its own thread.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  // std::_Exit passes the function's result out as the exit code without running destructors or
  // atexit handlers. The expectation wants 0 and accepts any stderr.
  EXPECT_EXIT(std::_Exit(LowerThreadsInThisProcess()), ::testing::ExitedWithCode(0), "");
}

class StartUp : public PlayerAppTest {
 protected:
  // The player's private cache folder under the fixture's root, as the tests below expect
  // PlayerCacheFolder to make it.
  std::filesystem::path Cache() { return root_ / "cache" / "Vexmora" / "Prismadel"; }
  // Reads a whole file as text. For a missing file the stream copies nothing, so the result is an
  // empty string.
  static std::string Read(const std::filesystem::path& p) {
    std::ifstream in(p);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }
  // A document of one empty scene.
  void SaveDocument(const std::filesystem::path& path) {
    std::filesystem::create_directories(path.parent_path());
    CdxDataFile doc;
    // ASSERT in a void helper returns only from the helper, so a failed save lets the calling test
    // continue to its own checks.
    ASSERT_EQ(doc.AddFirstScene(std::make_unique<CdxDataScene>()), S_OK);
    ASSERT_EQ(doc.Save(path.c_str(), 0), S_OK);
  }
  void SavePlaylist(const std::filesystem::path& path, const std::vector<std::pair<std::string, uint32_t>>& items) {
    CPlaylistFile playlist;
    // The base folder is the playlist's own folder with a trailing slash, and each item keeps the
    // path it was given.
    playlist.baseFolder = Utf8ToUtf16(path.parent_path().string()) + u"/";
    for (const auto& [p, t] : items) {
      auto item = std::make_unique<CPlaylistItem>();
      item->path = Utf8ToUtf16(p);
      item->displayTime = t;
      playlist.items.push_back(std::move(item));
    }
    MemoryStream out;
    // The playlist is serialized into memory first, then written as raw bytes, so the file holds
    // exactly what Write produced.
    ASSERT_EQ(playlist.Write(&out, 0, &playlist.embedded), S_OK);
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(out.Bytes().data()), static_cast<std::streamsize>(out.Bytes().size()));
  }
  void MakeSlot(SlotScope scope, int n, bool active) {
    // The slot path comes from the same functions the player uses, so the one-byte file lands
    // where ChooseDocument looks for slots.
    const std::u16string path = ScreenSaverSlotPath(ScreenSaverSlotFolder(info_, scope), n);
    std::filesystem::create_directories(std::filesystem::path(Utf16ToUtf8(path)).parent_path());
    std::ofstream(Utf16ToUtf8(path)) << "x";
    // An inactive slot still exists on disk but has its flag set to 0. Active slots get no flag
    // written, and ScreenSaverSlotChoice shows such slots are picked.
    if (!active) SetDword(kScreenSaverActiveSection, ScreenSaverSlotFlagName(scope, n).c_str(), 0);
  }
};

TEST_F(StartUp, PreviewModesUseTheCacheFolderAndRotateTheLog) {
  // A fresh account: the cache folder and the maker's folder are made private
  // too; a product folder left wider by an earlier run is narrowed.
  ASSERT_FALSE(std::filesystem::exists(root_ / "cache"));
  // The first call creates the cache folders and returns the path with a trailing slash; the loop
  // below checks the two parent folders' modes.
  EXPECT_EQ(PlayerCacheFolder(info_), Utf8ToUtf16(Cache().string()) + u"/");
  for (const std::filesystem::path& folder : {root_ / "cache", root_ / "cache" / "Vexmora"}) {
    struct stat st;
    ASSERT_EQ(stat(folder.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u) << folder;
  }
  // The product folder is widened to group and others read, so each mode's call below must narrow
  // it back to 0700.
  std::filesystem::permissions(Cache(), std::filesystem::perms::owner_all | std::filesystem::perms::group_read |
                                            std::filesystem::perms::others_read);
  for (PlayerMode mode : {PlayerMode::PreviewFullScreen, PlayerMode::PreviewWindowed, PlayerMode::Movie}) {
    // Player state is reset per mode so that logOn and logPath come from this round's call only.
    Player() = PlayerState();
    EXPECT_EQ(PlayerCacheFolder(info_), Utf8ToUtf16(Cache().string()) + u"/");
    // Both log files are rewritten each round so every mode is seen rotating: Result.log replaces
    // Result.bak, and no new Result.log exists yet.
    std::ofstream(Cache() / "Result.log") << "last run";
    std::ofstream(Cache() / "Result.bak") << "older run";
    PlayerAppState app;
    const DocumentChoice choice = ChooseDocument(mode, app, info_, Player());
    EXPECT_EQ(choice.path, Utf8ToUtf16((Cache() / "Preview.dat").string()));
    EXPECT_FALSE(choice.playlist);
    EXPECT_TRUE(Player().logOn);
    EXPECT_EQ(Player().logPath, (Cache() / "Result.log").string());
    EXPECT_EQ(Player().logHeader, std::string(79, '=') + "\n");
    EXPECT_FALSE(std::filesystem::exists(Cache() / "Result.log"));
    EXPECT_EQ(Read(Cache() / "Result.bak"), "last run");
    struct stat st;
    ASSERT_EQ(stat(Cache().c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);  // private, never in a shared folder
  }
  // Without a log nothing moves.
  PlayerAppState app;
  ChooseDocument(PlayerMode::PreviewWindowed, app, info_, Player());
  EXPECT_EQ(Read(Cache() / "Result.bak"), "last run");
}

// A cache folder that is a link, or another user's: the preview modes neither
// log there nor play the preview document found there; start-up ends with an
// error instead of showing it.
TEST_F(StartUp, NoPreviewAndNoLogFromAForeignCacheFolder) {
  struct Case {
    const char* name;
    bool link;
  } cases[] = {{"link", true}, {"another user's", false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::filesystem::remove_all(root_ / "cache");
    std::filesystem::create_directories(root_ / "cache" / "Vexmora");
    if (c.link) {
      std::filesystem::create_directories(root_ / "elsewhere");
      std::filesystem::create_symlink(root_ / "elsewhere", Cache());
    } else {
      if (::geteuid() != 0) GTEST_SKIP() << "another user's folder needs root to make";
      std::filesystem::create_directories(Cache());
      ASSERT_EQ(::chown(Cache().c_str(), 65534, 65534), 0);  // nobody
      ::chmod(Cache().c_str(), 0700);
    }
    // A valid preview document and a log are planted there, so any read or rotation by the player
    // would be visible.
    SaveDocument(Cache() / "Preview.dat");
    std::ofstream(Cache() / "Result.log") << "theirs";
    for (PlayerMode mode : {PlayerMode::PreviewFullScreen, PlayerMode::PreviewWindowed, PlayerMode::Movie}) {
      Player() = PlayerState();
      PlayerAppState app;
      // An empty cache path marks the refusal; ChooseDocument then returns kCacheFolderRefused
      // with no path and sets no log path.
      EXPECT_EQ(PlayerCacheFolder(info_), u"");
      const DocumentChoice choice = ChooseDocument(mode, app, info_, Player());
      EXPECT_EQ(choice.path, u"");
      EXPECT_EQ(choice.result, kCacheFolderRefused);
      EXPECT_TRUE(Player().logPath.empty());
    }
    ArgumentContext context;
    context.currentFolder = root_.string();
    for (const char* argument : {"/previewW", "/previewFS", "/movie"}) {
      Player() = PlayerState();
      PlayerAppState app;
      CPlaylistFile playlist;
      // Through PrepareStartUp the refusal must become an error text naming the cache folder, with
      // no scene loaded and no document set on the player.
      const StartUpResult r = PrepareStartUp({"orvanta", argument}, context, info_, app, Player(), playlist);
      EXPECT_NE(r.error.find("cache folder"), std::string::npos) << argument << ": " << r.error;
      EXPECT_TRUE(app.document.SceneList().empty()) << argument;
      EXPECT_EQ(Player().theDocument, nullptr) << argument;
    }
    // The foreign log keeps its content, and no backup was made beside it.
    EXPECT_EQ(Read(Cache() / "Result.log"), "theirs");
    EXPECT_FALSE(std::filesystem::exists(Cache() / "Result.bak"));
    // Removed so that the next case starts without the link or the foreign-owned folder.
    std::filesystem::remove_all(root_ / "cache");
  }
}

TEST_F(StartUp, PlayFileTellsPlaylistsByExtension) {
  const struct {
    const char16_t* path;
    bool playlist;
  } cases[] = {{u"/a/list.pmdliq", true}, {u"/a/LIST.PMDLIQ", true}, {u"/a/show.pmdli", false},
               {u"/a/show.pmdliq.pmdlip", false}, {u"", false}};
  // Only the last extension counts, matched without regard to case. The path passes through
  // unchanged, and an empty path is not a playlist.
  for (const auto& c : cases) {
    PlayerAppState app;
    app.commandLinePath = c.path;
    const DocumentChoice choice = ChooseDocument(PlayerMode::PlayFile, app, info_, Player());
    EXPECT_EQ(choice.path, c.path);
    EXPECT_EQ(choice.playlist, c.playlist) << Utf16ToUtf8(c.path);
  }
}

TEST_F(StartUp, ScreenSaverSlotChoice) {
  PlayerAppState app;
  // With no slot files at all, the result is kNoScreenSaverFiles.
  EXPECT_EQ(ChooseDocument(PlayerMode::ScreenSaver, app, info_, Player()).result, kNoScreenSaverFiles);
  // Two slot files exist, but both are flagged inactive, which gives its own result and no path.
  MakeSlot(SlotScope::User, 1, false);
  MakeSlot(SlotScope::Common, 2, false);
  DocumentChoice choice = ChooseDocument(PlayerMode::Test, app, info_, Player());
  EXPECT_EQ(choice.result, kInactiveScreenSaverSlots);
  EXPECT_TRUE(choice.path.empty());

  // Seed 1 draws 41 first: 41 % 3 picks the third active slot in list order.
  MakeSlot(SlotScope::User, 2, true);
  MakeSlot(SlotScope::User, 3, true);
  MakeSlot(SlotScope::Common, 1, true);
  // Reseeding before each call makes both draws equal, so ChangePassword must pick a slot by the
  // same rule as PreviewInWindow.
  platform::CrtSrand(1);
  choice = ChooseDocument(PlayerMode::PreviewInWindow, app, info_, Player());
  EXPECT_EQ(choice.path, ScreenSaverSlotPath(ScreenSaverSlotFolder(info_, SlotScope::Common), 1));
  platform::CrtSrand(1);
  EXPECT_EQ(ChooseDocument(PlayerMode::ChangePassword, app, info_, Player()).path, choice.path);
}

TEST_F(StartUp, LoadResultsAndPlaylistSwitchTimes) {
  SaveDocument(root_ / "shows" / "good.pmdli");
  SavePlaylist(root_ / "shows" / "good.pmdliq", {{(root_ / "shows" / "good.pmdli").string(), 42}});
  SavePlaylist(root_ / "shows" / "bad.pmdliq", {{(root_ / "shows" / "gone.pmdli").string(), 42}});
  SavePlaylist(root_ / "shows" / "empty.pmdliq", {});
  // A log path is set so that the failed loads can be found in the log file at the end.
  Player().logPath = (root_ / "run.log").string();

  // switchTime is the time of the next playlist switch. It is the item's 42 when the item loaded
  // and 15 when the first item failed. A plain document, an empty playlist or an empty choice
  // leaves kNever.
  const struct {
    const char* name;
    DocumentChoice choice;
    HRESULT result;
    double switchTime;
    bool playlist;
    size_t scenes;
  } cases[] = {
      {"document", {Utf8ToUtf16((root_ / "shows" / "good.pmdli").string()), false}, S_OK, kNever, false, 1},
      {"missing document", {Utf8ToUtf16((root_ / "shows" / "gone.pmdli").string()), false}, HR_FILE_NOT_FOUND,
       kNever, false, 0},
      {"playlist", {Utf8ToUtf16((root_ / "shows" / "good.pmdliq").string()), true}, S_OK, 42.0, true, 1},
      {"first item missing", {Utf8ToUtf16((root_ / "shows" / "bad.pmdliq").string()), true}, HR_FILE_NOT_FOUND,
       15.0, true, 0},
      {"no items", {Utf8ToUtf16((root_ / "shows" / "empty.pmdliq").string()), true}, S_OK, kNever, true, 0},
      {"no slot file", {u"", false, kNoScreenSaverFiles}, kNoScreenSaverFiles, kNever, false, 0},
      {"empty path", {}, S_FALSE, kNever, false, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    PlayerAppState app;
    CPlaylistFile playlist;
    EXPECT_EQ(LoadChoice(c.choice, app, playlist, Player()), c.result);
    EXPECT_EQ(Player().lastLoadResult, c.result);
    // theDocument points at the app's document in every row, even when nothing was loaded.
    EXPECT_EQ(Player().theDocument, &app.document);
    EXPECT_EQ(app.switchTime, c.switchTime);
    // app.playlist is set for every playlist choice, including the empty one and the one whose
    // item failed.
    EXPECT_EQ(app.playlist != nullptr, c.playlist);
    EXPECT_EQ(app.document.SceneList().size(), c.scenes);
  }
  // The failed loads above must leave a DataLoad (FAILED) line in the run log.
  EXPECT_NE(Read(root_ / "run.log").find("DataLoad (FAILED)"), std::string::npos);
}

// Runs `refused` in a child that a generous alarm ends, so that a read
// waiting on a pipe fails the test instead of hanging it; true when the child
// says the pipe was refused.
bool RefusedWithoutWaiting(const std::function<bool()>& refused) {
  // The alarm's default action kills the child, so a blocked open or read ends in death by a
  // signal, which counts as not refused below.
  const pid_t child = ::fork();
  if (child == 0) {
    ::alarm(60);
    ::_exit(refused() ? 0 : 1);
  }
  int status = 0;
  ::waitpid(child, &status, 0);
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

TEST_F(StartUp, APipeWhereADocumentIsExpectedIsRefusedAtOnceAndInWords) {
  const std::filesystem::path shows = root_ / "shows";
  std::filesystem::create_directories(shows);
  // Pipes stand where a document, a playlist and the preview document are expected. list.pmdliq is
  // a real playlist whose only item is a pipe.
  ASSERT_EQ(::mkfifo((shows / "pipe.pmdli").c_str(), 0600), 0);
  ASSERT_EQ(::mkfifo((shows / "pipe.pmdliq").c_str(), 0600), 0);
  SavePlaylist(shows / "list.pmdliq", {{(shows / "pipe.pmdli").string(), 42}});
  std::filesystem::create_directories(Cache());
  ASSERT_EQ(::mkfifo((Cache() / "Preview.dat").c_str(), 0600), 0);
  ArgumentContext context;
  context.currentFolder = root_.string();
  // The document argument, a playlist argument, the preview document.
  for (const std::string& argument : {(shows / "pipe.pmdli").string(), (shows / "pipe.pmdliq").string(),
                                     std::string("/previewW")}) {
    EXPECT_TRUE(RefusedWithoutWaiting([&] {
      PlayerAppState app;
      CPlaylistFile playlist;
      // Each argument must be rejected with wording that calls it a pipe, and without blocking on
      // it, within the child's alarm.
      const StartUpResult r = PrepareStartUp({"orvanta", argument}, context, info_, app, Player(), playlist);
      return r.error.find("it is a pipe, not a file") != std::string::npos;
    })) << argument;
  }
  // A playlist's item: the item shows as failed.
  EXPECT_TRUE(RefusedWithoutWaiting([&] {
    PlayerAppState app;
    CPlaylistFile playlist;
    // Inside a playlist, the pipe item is reported only through a failed load result, not through
    // an error text.
    return FAILED(LoadChoice({Utf8ToUtf16((shows / "list.pmdliq").string()), true}, app, playlist, Player()));
  }));
}

TEST_F(StartUp, PrepareRunsTheWholeDecision) {
  // Stored screen-saver settings that PrepareStartUp is expected to read into the app state: an
  // interval for the first and the multisample type for the second.
  SetDword(kScreenSaverSection, u"AcDelay", 33);
  SetDword(kScreenSaverSection, u"QualityMultiSampleTypeFS", 2);
  ArgumentContext context;
  context.currentFolder = root_.string();
  {
    PlayerAppState app;
    CPlaylistFile playlist;
    // A relative -f path is resolved against currentFolder. The file does not exist, yet the mode
    // is PlayFile with action Play, and the load result records the miss.
    const StartUpResult r = PrepareStartUp({"orvanta", "-f", "gone.pmdli"}, context, info_, app, Player(), playlist);
    EXPECT_EQ(r.mode, PlayerMode::PlayFile);
    EXPECT_EQ(r.action, StartUpAction::Play);
    EXPECT_EQ(app.commandLinePath, Utf8ToUtf16((root_ / "gone.pmdli").string()));
    EXPECT_EQ(Player().lastLoadResult, HR_FILE_NOT_FOUND);
    EXPECT_EQ(app.acInterval, 29);
    EXPECT_EQ(app.multiSampleType, 2u);
    // The window title and gallery folder come from the product info even though the load failed.
    EXPECT_EQ(app.windowTitle, info_.FullProductName());
    EXPECT_EQ(Player().galleryFolder, info_.InstallFolder() + u"Gallery/");
  }
  // No argument hands over to the options library, a silent setup does nothing, and an unusable
  // window id does nothing but reports an error.
  const struct {
    std::vector<std::string> argv;
    StartUpAction action;
    bool error;
  } cases[] = {
      {{"orvanta"}, StartUpAction::HandOver, false},
      {{"orvanta", "-setup", "-silent"}, StartUpAction::Nothing, false},
      {{"orvanta", "/upgrade"}, StartUpAction::HandOver, false},
      {{"orvanta", "--window-id", "nothing"}, StartUpAction::Nothing, true},
  };
  for (const auto& c : cases) {
    PlayerAppState app;
    CPlaylistFile playlist;
    Player() = PlayerState();
    const StartUpResult r = PrepareStartUp(c.argv, context, info_, app, Player(), playlist);
    EXPECT_EQ(r.action, c.action) << c.argv.back();
    EXPECT_EQ(!r.error.empty(), c.error) << c.argv.back();
    EXPECT_EQ(Player().theDocument, nullptr);  // nothing loaded without playing
  }
}

}  // namespace

namespace {

TEST(PlayerAppStateTest, NothingIsDueBeforeTheFirstDevice) {
  // App() returns one shared state object whose start values put no switch, end or eco switch due
  // before a device exists.
  PlayerAppState& s = App();
  EXPECT_EQ(s.switchTime, kNever);
  EXPECT_EQ(s.endTime, kNever);
  EXPECT_EQ(s.ecoSwitchTime, kNever);
  EXPECT_EQ(s.playlistDirection, 1);   // the first step goes forward
  EXPECT_TRUE(s.reapplyExecutionState);  // the first frame applies the execution state
  EXPECT_EQ(s.executionState, platform::gfx::ES_CONTINUOUS);
  EXPECT_EQ(s.movieFrames, 1800u);
  EXPECT_EQ(s.renderWidth, 720);
  EXPECT_EQ(s.renderHeight, 540);
  // A second call to App() must return the same object, not a fresh one.
  EXPECT_EQ(&App(), &s);
}

}  // namespace
