// The small runtime services: random numbers, clocks, fonts, folders, processes, posting.
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <grp.h>
#include <gtest/gtest.h>
#include <pwd.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

#include "platform/core/clock.h"
#include "platform/core/crt_rand.h"
#include "platform/core/file_checks.h"
#include "platform/core/folders.h"
#include "platform/core/logfont.h"
#include "platform/core/post.h"
#include "platform/core/process.h"
#include "platform/core/resources.h"

using namespace platform;

// Seeding with 1 must give the same first values as the Windows C runtime's rand, and seeding
// again must restart that sequence from its start.
TEST(CrtRand, MatchesTheWindowsRuntimeSequence) {
  CrtSrand(1);
  EXPECT_EQ(CrtRand(), 41);
  EXPECT_EQ(CrtRand(), 18467);
  EXPECT_EQ(CrtRand(), 6334);
  EXPECT_EQ(CrtRand(), 26500);
  CrtSrand(1);
  EXPECT_EQ(CrtRand(), 41);
  // The largest of 100000 draws must equal kCrtRandMax exactly, so the values reach the top of the
  // range and never go past it.
  int seenMax = 0;
  for (int i = 0; i < 100000; ++i) seenMax = std::max(seenMax, CrtRand());
  EXPECT_EQ(seenMax, kCrtRandMax);
}

TEST(Clock, InjectableAndTickCountWraps) {
  // The second value is the tick source. 0x1'0000'0005 has 5 in its low 32 bits, so GetTickCount
  // shows the 32-bit wrap, while Time64 follows the first value and Advance.
  ManualClock clock(1000, 0x1'0000'0005ull);
  SetClockForTesting(&clock);
  EXPECT_EQ(Time64(), 1000);
  EXPECT_EQ(GetTickCount(), 5u);  // low 32 bits only
  clock.Advance(10);
  EXPECT_EQ(Time64(), 1010);
  // Passing nullptr brings back the real clock, whose Time64 must then be a present-day value
  // above 1'600'000'000.
  SetClockForTesting(nullptr);
  EXPECT_GT(Time64(), 1'600'000'000);
}

TEST(Clock, MkTimeRangeAndDaylightSaving) {
  setenv("TZ", "Europe/Berlin", 1);
  tzset();
  // A summer date must neither be refused nor be an hour off, whatever the caller put in tm_isdst.
  std::tm summer{};
  // tm_isdst is 0 although 1 July falls in Berlin's summer time. The result is 10:00 UTC, not
  // 11:00, only if MkTime64 works out the daylight saving itself instead of trusting the flag.
  summer.tm_year = 2024 - 1900;
  summer.tm_mon = 6;
  summer.tm_mday = 1;
  summer.tm_hour = 12;
  summer.tm_isdst = 0;
  EXPECT_EQ(MkTime64(summer), 1719828000);  // 10:00 UTC
  // At midnight on 31 December 1969 in Berlin it is still 30 December in UTC, before the epoch, so
  // MkTime64 gives -1.
  std::tm before{};
  before.tm_year = 69;
  before.tm_mon = 11;
  before.tm_mday = 31;
  EXPECT_EQ(MkTime64(before), -1);
  // tm_year 1101 is the year 3001. The 2nd of January stays past the end of 3000 even after the
  // shift to UTC, and it is refused, while 31 December 3000 (tm_year 1100) is accepted.
  std::tm after{};
  after.tm_year = 1101;
  after.tm_mday = 2;
  EXPECT_EQ(MkTime64(after), -1);
  std::tm last{};
  last.tm_year = 1100;
  last.tm_mon = 11;
  last.tm_mday = 31;
  EXPECT_GT(MkTime64(last), 0);
  unsetenv("TZ");
  tzset();
}

TEST(Clock, FormatTimeUnderstandsTheHashFlag) {
  // The weekday is set by hand: the expected "Saturday" matches tm_wday 6, not a value worked out
  // from the date.
  std::tm tm{};
  tm.tm_year = 95;
  tm.tm_mon = 2;
  tm.tm_mday = 4;
  tm.tm_hour = 9;
  tm.tm_min = 5;
  tm.tm_sec = 7;
  tm.tm_wday = 6;
  // With # the long date and time forms are used, and %#d and %#m drop their leading zeros (4.3,
  // not 04.03), while %H keeps its zero.
  EXPECT_EQ(FormatTime("%#x", tm), "Saturday, March 4, 1995");
  EXPECT_EQ(FormatTime("%#c", tm), "Saturday, March 4, 1995, 09:05:07");
  EXPECT_EQ(FormatTime("%#d.%#m %H", tm), "4.3 09");
  // Three %Y make 12 characters, more than the limit of 8, so the result is empty instead of cut
  // short.
  EXPECT_EQ(FormatTime("%Y%Y%Y", tm, 8), "");  // too long
}

TEST(LogFont, MulDivRoundsHalfAwayFromZero) {
  // Each case is a*b/c rounded half away from zero. 11*96/72 = 14.67 gives 15, 10*96/72 = 13.33
  // gives 13, 3/2 = 1.5 gives 2 and -3/2 gives -2. A zero divisor gives -1, and so does
  // (1<<30)*8/2 = 2^32, which does not fit in 32 bits. -7/-2 = 3.5 gives 4.
  struct Case {
    int32_t a, b, c, r;
  } cases[] = {{11, 96, 72, 15},  {10, 96, 72, 13},  {3, 1, 2, 2},    {-3, 1, 2, -2},
               {3, -1, 2, -2},    {5, 5, 0, -1},     {1 << 30, 8, 2, -1}, {-7, 1, -2, 4}};
  for (const auto& c : cases) EXPECT_EQ(MulDiv(c.a, c.b, c.c), c.r) << c.a << "*" << c.b << "/" << c.c;
  LogFont f;
  EXPECT_TRUE(f.SetFaceName(u"Arial"));
  EXPECT_EQ(f.FaceName(), u"Arial");
  // A 40-character name is refused, yet it is stored cut to 31 characters, with lfFaceName[31]
  // kept as the terminator.
  EXPECT_FALSE(f.SetFaceName(std::u16string(40, u'x')));
  EXPECT_EQ(f.FaceName().size(), 31u);
  EXPECT_EQ(f.lfFaceName[31], 0);
}

TEST(Folders, XdgVariablesAndPrivateFolders) {
  const std::string root = ::testing::TempDir() + "folders_" + std::to_string(getpid());
  setenv("XDG_CACHE_HOME", (root + "/cache/").c_str(), 1);
  setenv("XDG_CONFIG_HOME", "relative/ignored", 1);
  setenv("HOME", (root + "/home").c_str(), 1);
  // The trailing slash of XDG_CACHE_HOME is dropped. The relative XDG_CONFIG_HOME is ignored in
  // favour of $HOME/.config.
  EXPECT_EQ(CacheHome(), root + "/cache");
  EXPECT_EQ(ConfigHome(), root + "/home/.config");
  std::filesystem::create_directories(root + "/home/.config");
  {
    FILE* f = fopen((root + "/home/.config/user-dirs.dirs").c_str(), "w");
    fputs("# comment\nXDG_PICTURES_DIR=\"$HOME/Bilder\"\n", f);
    fclose(f);
  }
  // Pictures comes from user-dirs.dirs, with $HOME expanded. Videos, which the file does not list,
  // falls back to $HOME/Videos.
  EXPECT_EQ(UserFolderPath(UserFolder::Pictures), root + "/home/Bilder");
  EXPECT_EQ(UserFolderPath(UserFolder::Videos), root + "/home/Videos");

  const std::string priv = root + "/cache/Vexmora/Prismadel";
  ASSERT_EQ(EnsureFolder(priv, 0700, true), S_OK);
  struct stat st{};
  ASSERT_EQ(stat(priv.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0700u);
  // Its missing parents (the cache folder of a fresh account) are private too;
  // one made wider before is narrowed.
  for (const char* parent : {"/cache", "/cache/Vexmora"}) {
    ASSERT_EQ(stat((root + parent).c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u) << parent;
  }
  // A folder already there but opened up to 0755 is narrowed back to 0700 by the next call.
  ASSERT_EQ(chmod(priv.c_str(), 0755), 0);
  ASSERT_EQ(EnsureFolder(priv, 0700, true), S_OK);
  ASSERT_EQ(stat(priv.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0700u);
  // A symbolic link in place of the private folder is refused, and so is opening through one.
  std::filesystem::create_directory_symlink(root, root + "/cache/link");
  EXPECT_EQ(EnsureFolder(root + "/cache/link", 0700, true), E_ACCESSDENIED);
  // The user's own folders keep their modes: a shared folder others may write
  // is refused before anything is made in it, and a home folder open to a group
  // is refused unless the group is the user's own.
  ASSERT_EQ(mkdir((root + "/open").c_str(), 0777), 0);
  ASSERT_EQ(chmod((root + "/open").c_str(), 0777), 0);
  EXPECT_EQ(EnsureFolder(root + "/open/Prismadel", 0700, true), E_ACCESSDENIED);
  EXPECT_FALSE(std::filesystem::exists(root + "/open/Prismadel"));
  ASSERT_EQ(stat((root + "/open").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0777u);
  ASSERT_EQ(mkdir((root + "/home775").c_str(), 0775), 0);
  ASSERT_EQ(chmod((root + "/home775").c_str(), 0775), 0);
  const passwd* me = getpwuid(geteuid());
  ASSERT_NE(me, nullptr);
  const group* own = getgrnam(me->pw_name);
  // The folder is tried with the user's own group and with group 65534, skipping any group chown
  // cannot set. Only the user's own group with no listed members makes a group-writable 0775 home
  // acceptable. Either way the home keeps its 0775.
  for (const gid_t gid : {own ? own->gr_gid : gid_t(-1), gid_t(65534)}) {
    if (gid == gid_t(-1) || chown((root + "/home775").c_str(), geteuid(), gid) != 0) continue;
    const bool usersOwn = own && gid == own->gr_gid && !own->gr_mem[0];
    EXPECT_EQ(EnsureFolder(root + "/home775/.cache/Vexmora", 0700, true), usersOwn ? S_OK : E_ACCESSDENIED) << gid;
    ASSERT_EQ(stat((root + "/home775").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0775u) << gid;
  }
  // Only root can give the folder to another user. A world-writable folder owned by someone else
  // is then refused, nothing is made in it, and its mode is left alone.
  if (geteuid() == 0 && chown((root + "/open").c_str(), 65534, 65534) == 0) {
    EXPECT_EQ(EnsureFolder(root + "/open/Other", 0700, true), E_ACCESSDENIED);
    EXPECT_FALSE(std::filesystem::exists(root + "/open/Other"));
    ASSERT_EQ(stat((root + "/open").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0777u);  // not ours to change
  }
  std::filesystem::create_symlink(root + "/home/.config/user-dirs.dirs", root + "/cache/file-link");
  // Opening without following links fails even though this link points to a real file.
  EXPECT_LT(OpenNoFollow(root + "/cache/file-link", O_RDONLY), 0);
  EXPECT_FALSE(ExecutableFolder().empty());
  unsetenv("XDG_CACHE_HOME");
  unsetenv("XDG_CONFIG_HOME");
  std::filesystem::remove_all(root);
}

// A file to read follows links and wants a regular file; an entry is any name,
// a dangling link included.
TEST(FileChecks, RegularFileAndEntryAreTwoMeanings) {
  const std::string root = ::testing::TempDir() + "file_checks_" + std::to_string(getpid());
  std::filesystem::create_directories(root + "/folder");
  FILE* f = fopen((root + "/file").c_str(), "w");
  ASSERT_NE(f, nullptr);
  fclose(f);
  std::filesystem::create_symlink(root + "/file", root + "/link");
  std::filesystem::create_symlink(root + "/gone", root + "/dangling");
  const struct {
    const char* name;
    bool regularFile, entry;
  } cases[] = {
      {"/file", true, true},   {"/link", true, true},      {"/dangling", false, true},
      {"/folder", false, true}, {"/missing", false, false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(IsRegularFile(root + c.name), c.regularFile) << c.name;
    EXPECT_EQ(EntryExists(root + c.name), c.entry) << c.name;
  }
  std::filesystem::remove_all(root);
}

TEST(Process, SpawnsWithArgvAndPipesWithoutAShell) {
  SpawnOptions options;
  // sh -c takes the fourth element as $0 and the fifth as $1. The command substitution and the *
  // arrive in echo as plain text, which shows that no shell parsed the argument list itself.
  options.argv = {"sh", "-c", "read line; echo \"got:$line:$1\"", "sh", "$(touch /nonexistent-x); *"};
  options.pipeStdin = true;
  options.pipeStdout = true;
  ChildProcess child;
  ASSERT_EQ(SpawnProcess(options, child), S_OK);
  ASSERT_EQ(write(child.StdinFd(), "hi\n", 3), 3);
  // Closing stdin lets the child's read end after "hi". The loop then reads until the child closes
  // its output, leaving one byte for the terminator.
  child.CloseStdin();
  char buf[128] = {};
  size_t got = 0;
  for (ssize_t n; (n = read(child.StdoutFd(), buf + got, sizeof buf - 1 - got)) > 0;) got += static_cast<size_t>(n);
  EXPECT_STREQ(buf, "got:hi:$(touch /nonexistent-x); *\n");  // the argument arrived as text
  EXPECT_EQ(child.Wait(), 0);

  // Extra variables replace the parent's of the same name instead of being
  // listed a second time, where the child would never see them.
  setenv("PRISMADEL_SPAWN_TEST", "parent", 1);
  SpawnOptions withEnv;
  // grep -c printing 1 shows the variable is listed once in the child's environment, with the
  // child's value.
  withEnv.argv = {"sh", "-c", "echo \"$PRISMADEL_SPAWN_TEST\"; env | grep -c '^PRISMADEL_SPAWN_TEST='"};
  withEnv.env = {"PRISMADEL_SPAWN_TEST=child"};
  withEnv.pipeStdout = true;
  ChildProcess envChild;
  ASSERT_EQ(SpawnProcess(withEnv, envChild), S_OK);
  std::string out(64, '\0');
  got = 0;
  for (ssize_t n; (n = read(envChild.StdoutFd(), out.data() + got, out.size() - got)) > 0;) got += size_t(n);
  out.resize(got);
  EXPECT_EQ(out, "child\n1\n");
  EXPECT_EQ(envChild.Wait(), 0);
  unsetenv("PRISMADEL_SPAWN_TEST");

  ChildProcess missing;
  SpawnOptions bad;
  bad.argv = {"/no/such/program"};
  // A program that cannot be found gives the Win32 file-not-found result. An empty argv is an
  // invalid argument and starts nothing.
  EXPECT_EQ(SpawnProcess(bad, missing), HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND));
  EXPECT_EQ(SpawnProcess(SpawnOptions{}, missing), E_INVALIDARG);

  ChildProcess sleeper;
  SpawnOptions sleep;
  sleep.argv = {"sleep", "30"};
  ASSERT_EQ(SpawnProcess(sleep, sleeper), S_OK);
  // With a limit of 20, Wait returns -2 while the child still runs. After SIGKILL, death by a
  // signal is reported as 128 plus its number, 137.
  EXPECT_EQ(sleeper.Wait(20), -2);
  sleeper.Kill(9);
  EXPECT_EQ(sleeper.Wait(), 128 + 9);

  // A script URL and a path that does not exist are both refused with E_INVALIDARG.
  EXPECT_EQ(OpenWithDesktop("javascript:alert(1)"), E_INVALIDARG);
  EXPECT_EQ(OpenWithDesktop("/no/such/file"), E_INVALIDARG);
}

TEST(Post, ClearedHandleDropsPostsFromWorkers) {
  QueuePostTarget queue;
  PostHandle handle(&queue);
  std::thread worker([&] {
    for (int i = 0; i < 100; ++i) handle.Post(WM_APP + 1, static_cast<uintptr_t>(i), 0);
  });
  worker.join();
  EXPECT_EQ(queue.Size(), 100u);
  QueuePostTarget::Message m{};
  // The message taken first carries wParam 0, the first one the worker posted, so the posts keep
  // their order.
  ASSERT_TRUE(queue.Wait(m, 100));
  EXPECT_EQ(m.msg, WM_APP + 1);
  EXPECT_EQ(m.wParam, 0u);
  // After Clear, Post returns false and adds nothing, so the queue still holds the 99 left after
  // one was taken.
  handle.Clear();
  EXPECT_FALSE(handle.Post(WM_APP));
  EXPECT_EQ(queue.Size(), 99u);
}

TEST(Resources, MissingIdsAreDefinedErrors) {
  // An id with no string gives an empty optional, not an empty string.
  EXPECT_FALSE(LoadString(12345).has_value());
}
