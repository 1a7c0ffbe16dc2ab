/*
 * Checks how start-up arguments become a PlayerMode plus fields of PlayerAppState.
 * ParseCommandLine reads one Windows-style line, ParseWindowNumber reads a window id, and
 * ParsePlayerArguments reads an argv list against an ArgumentContext that supplies the starting
 * folder, the screen-saver host's window variable and a file-exists check. Each table row starts
 * from a fresh state, so the fields a mode leaves alone can be checked too.
 */
#include "player/app/command_line.h"

#include <fstream>
#include <set>

#include "app_test_env.h"
#include "platform/core/text.h"
#include "player/app/movie_job.h"

using namespace player::app;

namespace {

struct LineCase {
  const char16_t* line;
  PlayerMode mode;
  uint64_t window;
  const char16_t* path;
  int windowed;  // -1: not looked at
};

TEST(CommandLine, WindowsFormTable) {
  // Rows worth noting: an unknown switch such as /x still gives the screen saver while a bare / or
  // a plain word gives the settings; p, c and a take a window number after a space, a colon or
  // glued on, and /p with no number or 0 keeps the screen saver; /f and /i take the rest of the
  // line, an unclosed quote running to its end and extra spaces skipped.
  const LineCase cases[] = {
      {u"", PlayerMode::Configure, 0, u"", 0},
      {u"orvanta", PlayerMode::Configure, 0, u"", 0},
      {u"orvanta word", PlayerMode::Configure, 0, u"", 0},
      {u"orvanta /", PlayerMode::Configure, 0, u"", 0},
      {u"orvanta /s", PlayerMode::ScreenSaver, 0, u"", 0},
      {u"orvanta -S", PlayerMode::ScreenSaver, 0, u"", 0},
      {u"orvanta /x", PlayerMode::ScreenSaver, 0, u"", 0},
      {u"orvanta /SETUP", PlayerMode::Setup, 0, u"", 0},
      {u"orvanta -setup -silent", PlayerMode::SetupSilent, 0, u"", 0},
      {u"orvanta /silent -setup", PlayerMode::SetupSilent, 0, u"", 0},
      {u"orvanta /setup -silent ", PlayerMode::ScreenSaver, 0, u"", 0},  // not whole: decided by s
      {u"orvanta /upgrade", PlayerMode::Upgrade, 0, u"", 0},
      {u"orvanta /Upgrade -Silent", PlayerMode::UpgradeSilent, 0, u"", 0},
      {u"orvanta /silent -upgrade", PlayerMode::UpgradeSilent, 0, u"", 0},
      {u"orvanta /Previewfs", PlayerMode::PreviewFullScreen, 0, u"", 0},
      {u"orvanta /previewW", PlayerMode::PreviewWindowed, 0, u"", 1},
      {u"orvanta /movie", PlayerMode::Movie, 0, u"", 1},
      {u"orvanta /movie2", PlayerMode::ScreenSaver, 0, u"", 0},  // m is not a letter of its own
      {u"orvanta /p 1234", PlayerMode::PreviewInWindow, 1234, u"", 1},
      {u"orvanta /p", PlayerMode::ScreenSaver, 0, u"", 1},
      {u"orvanta /p 0", PlayerMode::ScreenSaver, 0, u"", 1},
      {u"orvanta /p 0x1c00005", PlayerMode::PreviewInWindow, 0x1c00005, u"", 1},  // an X window id
      {u"orvanta /c:1234", PlayerMode::Configure, 1234, u"", 0},
      {u"orvanta /a 77", PlayerMode::ChangePassword, 77, u"", 0},
      {u"orvanta /t", PlayerMode::Test, 0, u"", 0},
      {u"orvanta /f \"C:\\My Shows\\a.pmdli\"", PlayerMode::PlayFile, 0, u"C:\\My Shows\\a.pmdli", 0},
      {u"orvanta /fC:\\x.pmdli", PlayerMode::PlayFile, 0, u"C:\\x.pmdli", 0},
      {u"orvanta /f \"C:\\open ended", PlayerMode::PlayFile, 0, u"C:\\open ended", 0},
      {u"orvanta /f", PlayerMode::PlayFile, 0, u"", 0},
      {u"orvanta /i", PlayerMode::ImportPackage, 0, u"", 0},
      {u"orvanta /i  /home/u/p.pmdlip", PlayerMode::ImportPackage, 0, u"/home/u/p.pmdlip", 0},
      // Every switch that takes a value, the value glued on.
      {u"orvanta -f/home/u/a.pmdli", PlayerMode::PlayFile, 0, u"/home/u/a.pmdli", 0},
      {u"orvanta -I\"/home/u/p q.pmdlip\"", PlayerMode::ImportPackage, 0, u"/home/u/p q.pmdlip", 0},
      {u"orvanta -p1234", PlayerMode::PreviewInWindow, 1234, u"", 1},
      {u"orvanta /c0x1c00005", PlayerMode::Configure, 0x1c00005, u"", 0},
      {u"orvanta -A77", PlayerMode::ChangePassword, 77, u"", 0},
      {u"\"C:\\my-dir/orvanta.exe\" /t", PlayerMode::Test, 0, u"", 0},  // the quoted program is skipped whole
  };
  for (const LineCase& c : cases) {
    SCOPED_TRACE(platform::Utf16ToUtf8(c.line));
    PlayerAppState state;
    // Stale values are set first so each row proves the parser overwrites parentWindow and
    // commandLinePath, expecting 0 and an empty path when the mode takes neither.
    state.commandLinePath = u"stale";
    state.parentWindow = 99;
    EXPECT_EQ(ParseCommandLine(c.line, state), c.mode);
    EXPECT_EQ(state.parentWindow, c.window);
    EXPECT_EQ(state.commandLinePath, c.path);
    if (c.windowed >= 0) {
      EXPECT_EQ(state.windowed, c.windowed == 1);
    }
  }
}

// Among these rows only the screen saver quits on the mouse, only the windowed preview turns on
// the pause key and only /movie sets the movie flag; the screen saver and windowed preview ask for
// execution state 0x80000000u, the other three for 0x80000003u.
TEST(CommandLine, ModeFlags) {
  struct Case {
    const char16_t* line;
    bool windowed, exitOnMouse, exitOnKey, pauseKey, movie;
    uint32_t execution;
  } cases[] = {
      {u"o /s", false, true, true, false, false, 0x80000000u},
      {u"o /previewFS", false, false, true, false, false, 0x80000003u},
      {u"o /previewW", true, false, false, true, false, 0x80000000u},
      {u"o /movie", true, false, false, false, true, 0x80000003u},
      {u"o /f x", false, false, true, false, false, 0x80000003u},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(platform::Utf16ToUtf8(c.line));
    PlayerAppState s;
    ParseCommandLine(c.line, s);
    EXPECT_EQ(s.windowed, c.windowed);
    EXPECT_EQ(s.exitOnMouse, c.exitOnMouse);
    EXPECT_EQ(s.exitOnKey, c.exitOnKey);
    EXPECT_EQ(s.pauseKey, c.pauseKey);
    EXPECT_EQ(s.movieMode, c.movie);
    EXPECT_EQ(s.executionState, c.execution);
  }
}

// Decimal or 0x/0X hex is read; zero in either base, a bare 0x, trailing letters, a sign and
// values past 64 bits (17 hex digits, or 20 decimal digits above 18446744073709551615) are
// refused, and a refused string leaves the output at its old value.
TEST(CommandLine, WindowNumbers) {
  uint64_t w = 7;
  EXPECT_TRUE(ParseWindowNumber("12345", &w));
  EXPECT_EQ(w, 12345u);
  EXPECT_TRUE(ParseWindowNumber("0x1C00005", &w));
  EXPECT_EQ(w, 0x1C00005u);
  EXPECT_TRUE(ParseWindowNumber("0X1A00003", &w));
  EXPECT_EQ(w, 0x1A00003u);
  for (const char* bad : {"", "0", "0x", "0x0", "12a", "-5", "0x12345678901234567", "99999999999999999999"}) {
    uint64_t kept = 7;
    EXPECT_FALSE(ParseWindowNumber(bad, &kept)) << bad;
    EXPECT_EQ(kept, 7u) << bad;
  }
}

// One argv row: hostVariable is what the context gets as the screen-saver host's window variable
// (nullptr when unset), host and rootWindow are the expected host flags, and path is the expected
// absolute path or, for an error row, text the error must contain.
struct ArgCase {
  std::vector<std::string> argv;
  const char* hostVariable;
  PlayerMode mode;
  bool host, rootWindow;
  uint64_t window;
  const char* path;
  bool error;
};

TEST(CommandLine, LinuxArgumentTable) {
  // The files as the folder the user started in (/home/u) sees them; start-up
  // has changed the process's own folder by the time the arguments are read.
  const std::set<std::string> files = {"/shows/my-show.pmdli", "/home/u/my-list.pmdliq", "/home/u/sub/show.pmdli",
                                       "/s", "other.pmdli"};
  // Host rows: -root with no variable draws on the root window, --root or no argument with the
  // variable takes its window, --window-id overrides it, and a missing or non-numeric id or the
  // variable none is an error. File rows: a bare name counts only if found under /home/u, an
  // existing file wins over a switch, a later switch replaces an earlier file, and the value of
  // -f, -i or a glued /f or /i is not checked; /fonts/gone.pmdli is still named as a missing path.
  const ArgCase cases[] = {
      {{"orvanta"}, nullptr, PlayerMode::Configure, false, false, 0, "", false},
      {{"orvanta", "-s"}, nullptr, PlayerMode::ScreenSaver, false, false, 0, "", false},
      {{"orvanta", "-p", "1234"}, nullptr, PlayerMode::PreviewInWindow, false, false, 1234, "", false},
      {{"orvanta", "/p", "0x2a00007"}, nullptr, PlayerMode::PreviewInWindow, false, false, 0x2a00007, "", false},
      // The screen-saver host's forms.
      {{"orvanta", "-root"}, nullptr, PlayerMode::ScreenSaver, true, true, 0, "", false},
      {{"orvanta", "--root"}, "0x400001", PlayerMode::ScreenSaver, true, false, 0x400001, "", false},
      {{"orvanta"}, "4194305", PlayerMode::ScreenSaver, true, false, 4194305, "", false},
      {{"orvanta", "--root", "--window-id", "0x1c00005"}, "0x400001", PlayerMode::ScreenSaver, true, false,
       0x1c00005, "", false},
      {{"orvanta", "-window-id", "77"}, nullptr, PlayerMode::ScreenSaver, true, false, 77, "", false},
      {{"orvanta", "--window-id"}, nullptr, PlayerMode::Configure, false, false, 0, "", true},
      {{"orvanta", "--window-id", "window"}, nullptr, PlayerMode::Configure, false, false, 0, "", true},
      {{"orvanta", "--root"}, "none", PlayerMode::Configure, false, false, 0, "", true},
      // Paths become absolute; existing files are never switches.
      {{"orvanta", "-f", "list.pmdliq"}, nullptr, PlayerMode::PlayFile, false, false, 0, "/home/u/list.pmdliq", false},
      {{"orvanta", "/f", "/shows/a b.pmdli"}, nullptr, PlayerMode::PlayFile, false, false, 0, "/shows/a b.pmdli",
       false},
      {{"orvanta", "-i", "pkg.pmdlip"}, nullptr, PlayerMode::ImportPackage, false, false, 0, "/home/u/pkg.pmdlip",
       false},
      {{"orvanta", "/shows/my-show.pmdli"}, nullptr, PlayerMode::PlayFile, false, false, 0, "/shows/my-show.pmdli",
       false},
      {{"orvanta", "my-list.pmdliq"}, nullptr, PlayerMode::PlayFile, false, false, 0, "/home/u/my-list.pmdliq", false},
      {{"orvanta", "./my-list.pmdliq"}, nullptr, PlayerMode::PlayFile, false, false, 0, "/home/u/my-list.pmdliq",
       false},
      {{"orvanta", "sub/show.pmdli"}, nullptr, PlayerMode::PlayFile, false, false, 0, "/home/u/sub/show.pmdli", false},
      {{"orvanta", "-f", "./sub/show.pmdli"}, nullptr, PlayerMode::PlayFile, false, false, 0,
       "/home/u/sub/show.pmdli", false},
      // A name that exists only in the process's folder is not the user's file.
      {{"orvanta", "other.pmdli"}, nullptr, PlayerMode::Configure, false, false, 0, "/home/u/other.pmdli", true},
      // A missing document, package, template, playlist or path is said, not
      // taken for the settings or a switch ("sub/typo" held the test mode's t).
      {{"orvanta", "nosuch.pmdli"}, nullptr, PlayerMode::Configure, false, false, 0, "/home/u/nosuch.pmdli", true},
      {{"orvanta", "sub/typo.pmdliq"}, nullptr, PlayerMode::Configure, false, false, 0, "/home/u/sub/typo.pmdliq",
       true},
      {{"orvanta", "/shows/gone.PMDLIP"}, nullptr, PlayerMode::Configure, false, false, 0, "/shows/gone.PMDLIP", true},
      {{"orvanta", "x.pmdlit", "-s"}, nullptr, PlayerMode::Configure, false, false, 0, "/home/u/x.pmdlit", true},
      {{"orvanta", "shows/notes"}, nullptr, PlayerMode::Configure, false, false, 0, "/home/u/shows/notes", true},
      // After a switch the switch's rules hold.
      {{"orvanta", "-s", "nosuch.pmdli"}, nullptr, PlayerMode::ScreenSaver, false, false, 0, "", false},
      {{"orvanta", "-f", "gone.pmdli"}, nullptr, PlayerMode::PlayFile, false, false, 0, "/home/u/gone.pmdli", false},
      {{"orvanta", "/s"}, nullptr, PlayerMode::PlayFile, false, false, 0, "/s", false},  // a file named /s exists
      {{"orvanta", "/shows/my-show.pmdli", "-t"}, nullptr, PlayerMode::Test, false, false, 0, "", false},
      // The value glued to its switch: the argument is the switch, not a file's name.
      {{"orvanta", "-f/shows/my-show.pmdli"}, nullptr, PlayerMode::PlayFile, false, false, 0, "/shows/my-show.pmdli",
       false},
      {{"orvanta", "/f/shows/my-show.pmdli"}, nullptr, PlayerMode::PlayFile, false, false, 0, "/shows/my-show.pmdli",
       false},
      {{"orvanta", "-fmy-list.pmdliq"}, nullptr, PlayerMode::PlayFile, false, false, 0, "/home/u/my-list.pmdliq",
       false},
      {{"orvanta", "/Fmy-list.pmdliq"}, nullptr, PlayerMode::PlayFile, false, false, 0, "/home/u/my-list.pmdliq",
       false},
      {{"orvanta", "-Fsub/show.pmdli"}, nullptr, PlayerMode::PlayFile, false, false, 0, "/home/u/sub/show.pmdli",
       false},
      {{"orvanta", "-ipkg.pmdlip"}, nullptr, PlayerMode::ImportPackage, false, false, 0, "/home/u/pkg.pmdlip", false},
      {{"orvanta", "/i/shows/pkg.pmdlip"}, nullptr, PlayerMode::ImportPackage, false, false, 0, "/shows/pkg.pmdlip",
       false},
      // Missing, as "-f gone.pmdli" is: the player says so when it opens it.
      {{"orvanta", "/f/gone/x.pmdli"}, nullptr, PlayerMode::PlayFile, false, false, 0, "/gone/x.pmdli", false},
      {{"orvanta", "-p1234"}, nullptr, PlayerMode::PreviewInWindow, false, false, 1234, "", false},
      {{"orvanta", "/c0x1c00005"}, nullptr, PlayerMode::Configure, false, false, 0x1c00005, "", false},
      {{"orvanta", "-a77"}, nullptr, PlayerMode::ChangePassword, false, false, 77, "", false},
      // A missing absolute path whose first folder starts with a switch's letter is still named.
      {{"orvanta", "/fonts/gone.pmdli"}, nullptr, PlayerMode::Configure, false, false, 0, "/fonts/gone.pmdli", true},
      {{"orvanta", "/images/gone.pmdlip"}, nullptr, PlayerMode::Configure, false, false, 0, "/images/gone.pmdlip",
       true},
  };
  for (const ArgCase& c : cases) {
    std::string trace;
    for (const auto& a : c.argv) trace += a + " ";
    // The trace joins the arguments and adds the host variable, or - when it is unset, so a
    // failing row can be found.
    SCOPED_TRACE(trace + (c.hostVariable ? c.hostVariable : "-"));
    ArgumentContext context;
    context.currentFolder = "/home/u";
    context.screenSaverWindow = c.hostVariable;
    // Existence is answered from the set, never from the disk, so these rows do not depend on the
    // machine.
    context.exists = [&](const std::string& p) { return files.count(p) != 0; };
    PlayerAppState state;
    const ParsedArguments parsed = ParsePlayerArguments(c.argv, context, state);
    EXPECT_EQ(parsed.error.empty(), !c.error) << parsed.error;
    if (c.error) {
      // With an empty expected path the search returns 0, so the window-id and variable rows only
      // check that an error is reported.
      EXPECT_NE(parsed.error.find(c.path), std::string::npos) << parsed.error;  // names the file
      continue;
    }
    EXPECT_EQ(parsed.mode, c.mode);
    EXPECT_EQ(state.screenSaverHost, c.host);
    EXPECT_EQ(state.hostRootWindow, c.rootWindow);
    EXPECT_EQ(state.parentWindow, c.window);
    EXPECT_EQ(platform::Utf16ToUtf8(state.commandLinePath), c.path);
    if (c.host) {
      EXPECT_FALSE(state.exitOnMouse);  // input belongs to the host
      EXPECT_FALSE(state.exitOnKey);
      EXPECT_FALSE(state.windowed);
    }
  }
}

// Uses the real process context and a real file, then shows that relative names resolve against
// the starting folder kept in the context, not the process's current folder.
TEST(CommandLine, RealFilesAreNeverSwitches) {
  const std::filesystem::path dir = std::filesystem::path(::testing::TempDir()) / ("cl_" + std::to_string(getpid()));
  std::filesystem::create_directories(dir);
  const std::string file = (dir / "x-show.pmdli").string();
  { std::ofstream(file) << "x"; }
  PlayerAppState state;
  const ParsedArguments parsed = ParsePlayerArguments({"orvanta", file}, ArgumentContext::FromProcess(), state);
  EXPECT_EQ(parsed.mode, PlayerMode::PlayFile);
  EXPECT_EQ(platform::Utf16ToUtf8(state.commandLinePath), file);

  // Started in `dir`, then moved elsewhere (as start-up moves to the install
  // folder): the bare name is still the user's file.
  ArgumentContext started;
  started.currentFolder = dir.string();
  const std::filesystem::path before = std::filesystem::current_path();
  // With the process moved away, resolving against its current folder would miss the file, so only
  // the context's folder can find it.
  std::filesystem::current_path(std::filesystem::temp_directory_path());
  for (const std::string& name : {std::string("x-show.pmdli"), std::string("./x-show.pmdli")}) {
    PlayerAppState relative;
    EXPECT_EQ(ParsePlayerArguments({"orvanta", name}, started, relative).mode, PlayerMode::PlayFile) << name;
    EXPECT_EQ(platform::Utf16ToUtf8(relative.commandLinePath), file) << name;
  }
  // A failed EXPECT above does not return early, so the folder is always restored and the test
  // folder removed.
  std::filesystem::current_path(before);
  std::filesystem::remove_all(dir);
}

}  // namespace
