// Replacing files: content, mode and owner kept, refusals as opening would give
// them, and nothing left behind.
#include <dirent.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "platform/core/atomic_file.h"
#include "support/other_user.h"

using namespace platform;

namespace {

// Each test works in its own mkdtemp folder with umask 022, so default modes are predictable.
// TearDown restores the mask and removes the folder.
class AtomicFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char tmpl[] = "/tmp/prismadel-atomic-XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    dir_ = tmpl;
    ::chmod(dir_.c_str(), 0777);  // the other user may create files here
    oldMask_ = ::umask(022);
  }
  void TearDown() override {
    ::umask(oldMask_);
    std::filesystem::remove_all(dir_);
  }

  std::string Path(const std::string& name) const { return dir_ + "/" + name; }

  static std::string Read(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }
  // The mode is set with chmod after writing, so the umask does not shape it.
  static void Put(const std::string& path, const std::string& text, mode_t mode) {
    std::ofstream(path, std::ios::binary) << text;
    ::chmod(path.c_str(), mode);
  }
  // Sorted names of everything in the folder, used to show that no temporary file is left.
  std::vector<std::string> Names() const {
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(dir_)) names.push_back(e.path().filename());
    std::sort(names.begin(), names.end());
    return names;
  }

  std::string dir_;
  mode_t oldMask_ = 0;
};

// lstat reports on a link itself, not its target. A failed call leaves every field zero.
struct stat StatOf(const std::string& path) {
  struct stat st {};
  ::lstat(path.c_str(), &st);
  return st;
}

// A new file gets 0666 less the umask unless newMode is given. An existing file keeps its own
// mode, 0640 here.
TEST_F(AtomicFileTest, WritesNewFilesAndReplacesOldOnesKeepingTheirMode) {
  ASSERT_EQ(WriteFileAtomically(Path("new"), "first"), S_OK);
  EXPECT_EQ(Read(Path("new")), "first");
  EXPECT_EQ(StatOf(Path("new")).st_mode & 07777, 0644u);  // 0666 less the umask
  ASSERT_EQ(WriteFileAtomically(Path("private"), "x", {.newMode = 0600}), S_OK);
  EXPECT_EQ(StatOf(Path("private")).st_mode & 07777, 0600u);

  Put(Path("old"), "old content", 0640);
  ASSERT_EQ(WriteFileAtomically(Path("old"), "new content"), S_OK);
  EXPECT_EQ(Read(Path("old")), "new content");
  EXPECT_EQ(StatOf(Path("old")).st_mode & 07777, 0640u);
  // Only the three targets remain after the commits.
  EXPECT_EQ(Names(), (std::vector<std::string>{"new", "old", "private"}));
}

TEST_F(AtomicFileTest, UncommittedWritesLeaveTheTargetAndNoTemporaryFile) {
  Put(Path("doc"), "kept", 0644);
  {
    // Destroyed without Commit, the AtomicFile leaves the target untouched and its temporary file
    // gone.
    AtomicFile file;
    ASSERT_EQ(file.Begin(Path("doc")), S_OK);
    EXPECT_TRUE(IsAtomicFileTempName(std::filesystem::path(file.TempPath()).filename().string()));
    ASSERT_EQ(file.Write("half", 4), S_OK);
  }
  EXPECT_EQ(Read(Path("doc")), "kept");
  EXPECT_EQ(Names(), std::vector<std::string>{"doc"});
  // Each name misses the temporary-name pattern in one way: no pattern at all, a non-hex character
  // in the eight-character field, no leading dot, or a longer suffix.
  for (const char* name : {"doc", ".doc", ".doc.0000000g.tmp", "doc.00000000.tmp", ".x.00000000.tmpx"}) {
    EXPECT_FALSE(IsAtomicFileTempName(name)) << name;
  }
}

TEST_F(AtomicFileTest, RefusesWhatOpeningForWritingWouldRefuse) {
  // A read-only file of the writer's own and another user's file in a folder the
  // writer may write to: both stay as they are, with their owners.
  Put(Path("read-only"), "mine", 0444);
  // The writer runs as the other user, so this file is the writer's own while theirs stays with
  // the test's user. The 0777 folder would let a rename through, so only the checks an open for
  // writing makes can refuse.
  ASSERT_EQ(::chown(Path("read-only").c_str(), test_support::kOtherUid, test_support::kOtherGid), 0);
  Put(Path("theirs"), "theirs", 0644);
  for (const char* name : {"read-only", "theirs"}) {
    const std::string path = Path(name);
    const struct stat before = StatOf(path);
    const std::string content = Read(path);
    EXPECT_EQ(test_support::RunAsOtherUser([&] { return WriteFileAtomically(path, "replaced"); }), E_ACCESSDENIED)
        << name;
    EXPECT_EQ(Read(path), content) << name;
    EXPECT_EQ(StatOf(path).st_uid, before.st_uid) << name;
  }
  EXPECT_EQ(Names(), (std::vector<std::string>{"read-only", "theirs"}));

  std::filesystem::create_directory(Path("folder"));
  // A missing parent folder, a folder as the target, and an empty path each give their own result.
  EXPECT_EQ(WriteFileAtomically(Path("missing/file"), "x"), HR_PATH_NOT_FOUND);
  EXPECT_EQ(WriteFileAtomically(Path("folder"), "x"), E_HANDLE);
  EXPECT_EQ(WriteFileAtomically("", "x"), E_INVALIDARG);
}

TEST_F(AtomicFileTest, ReplacingAnotherUsersWritableFileKeepsItsOwner) {
  // Only root can give a file to another user.
  if (::geteuid() != 0) GTEST_SKIP() << "needs a file of another user";
  Put(Path("shared"), "old", 0666);
  ASSERT_EQ(::chown(Path("shared").c_str(), test_support::kOtherUid, test_support::kOtherGid), 0);
  ASSERT_EQ(WriteFileAtomically(Path("shared"), "new"), S_OK);
  EXPECT_EQ(Read(Path("shared")), "new");
  EXPECT_EQ(StatOf(Path("shared")).st_uid, test_support::kOtherUid);
  EXPECT_EQ(StatOf(Path("shared")).st_gid, test_support::kOtherGid);
  EXPECT_EQ(StatOf(Path("shared")).st_mode & 07777, 0666u);
}

TEST_F(AtomicFileTest, NamesAtTheFileSystemLimitSave) {
  // The temporary name is cut to fit, also in the middle of a multi-byte character.
  const std::string ascii(255, 'a');
  std::string accented;
  while (accented.size() + 2 <= 255) accented += "\xC3\xA9";
  for (const std::string& name : {ascii, accented}) {
    ASSERT_EQ(WriteFileAtomically(Path(name), "long"), S_OK);
    EXPECT_EQ(Read(Path(name)), "long");
    ASSERT_EQ(WriteFileAtomically(Path(name), "again"), S_OK);
    EXPECT_EQ(Read(Path(name)), "again");
  }
  // Two targets and no leftover temporary files.
  EXPECT_EQ(Names().size(), 2u);
}

TEST_F(AtomicFileTest, LinksAreFollowedOnlyForNamesPeopleGive) {
  Put(Path("real"), "real", 0644);
  std::filesystem::create_symlink("real", Path("link"));
  // With userPath, the write goes through the link to its target and the link stays. Without it,
  // the link itself is replaced by a regular file and the old target keeps its content.
  ASSERT_EQ(WriteFileAtomically(Path("link"), "through", {.userPath = true}), S_OK);
  EXPECT_TRUE(std::filesystem::is_symlink(Path("link")));
  EXPECT_EQ(Read(Path("real")), "through");

  ASSERT_EQ(WriteFileAtomically(Path("link"), "replaced"), S_OK);
  EXPECT_FALSE(std::filesystem::is_symlink(Path("link")));
  EXPECT_EQ(Read(Path("link")), "replaced");
  EXPECT_EQ(Read(Path("real")), "through");

  // A device named by a person is written in place, not replaced.
  EXPECT_EQ(WriteFileAtomically("/dev/null", "nothing", {.userPath = true}), S_OK);
  // /dev/null is still a character device afterwards.
  EXPECT_TRUE(S_ISCHR(StatOf("/dev/null").st_mode));
}

}  // namespace

// A writer killed before its rename leaves its temporary file; the next
// replacement of the same target removes it, and nothing else.
TEST_F(AtomicFileTest, ADeadWritersTemporaryGoesWithTheNextReplacement) {
  // Sets access and modification times an hour back, on a link itself rather than its target. The
  // files left at the current time stand for the young case.
  auto backdate = [](const std::string& path) {
    const timespec old[2] = {{::time(nullptr) - 3600, 0}, {::time(nullptr) - 3600, 0}};
    ::utimensat(AT_FDCWD, path.c_str(), old, AT_SYMLINK_NOFOLLOW);
  };
  Put(Path("doc.pmdli"), "old", 0644);

  // A live writer in another process holds its file locked, whatever its age.
  int toChild[2], fromChild[2];
  // fromChild carries the child's temporary name, ended by a newline. toChild releases the child
  // to write and commit.
  ASSERT_EQ(::pipe(toChild), 0);
  ASSERT_EQ(::pipe(fromChild), 0);
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    // The child keeps its AtomicFile open, and with it the temporary file, until the parent writes
    // to toChild.
    AtomicFile live;
    if (live.Begin(Path("doc.pmdli")) != S_OK) ::_exit(1);
    const std::string name = std::filesystem::path(live.TempPath()).filename().string() + "\n";
    if (::write(fromChild[1], name.data(), name.size()) != static_cast<ssize_t>(name.size())) ::_exit(2);
    char go;
    if (::read(toChild[0], &go, 1) != 1) ::_exit(3);
    ::_exit(live.Write("live", 4) == S_OK && live.Commit() == S_OK ? 0 : 4);
  }
  std::string liveName;
  for (char c; ::read(fromChild[0], &c, 1) == 1 && c != '\n';) liveName += c;
  ASSERT_TRUE(IsAtomicFileTempName(liveName)) << liveName;
  // The live writer's file is backdated too, so keeping it shows that age alone does not remove a
  // file.
  backdate(Path(liveName));

  Put(Path(".doc.pmdli.0badf00d.tmp"), "dead", 0600);  // the leftover
  backdate(Path(".doc.pmdli.0badf00d.tmp"));
  Put(Path(".doc.pmdli.12345678.tmp"), "young", 0600);  // may be a writer between create and lock
  // Only seven hex digits, so it stays even though it is old.
  Put(Path(".doc.pmdli.1234567.tmp"), "not our pattern", 0600);
  backdate(Path(".doc.pmdli.1234567.tmp"));
  // A leftover of another target is not touched by this replacement.
  Put(Path(".other.pmdli.0badf00d.tmp"), "another target's", 0600);
  backdate(Path(".other.pmdli.0badf00d.tmp"));
  ::symlink("doc.pmdli", Path(".doc.pmdli.0000beef.tmp").c_str());
  // The link made just above has a matching name and age, and is still kept.
  backdate(Path(".doc.pmdli.0000beef.tmp"));
  // The names earlier writers used go by the same rules.
  for (const char* old : {"doc.pmdli.part-4242-3", ".doc.pmdli.partial-7", "doc.pmdli.tmp4242"}) {
    // Each old-style leftover of doc.pmdli is backdated and must be gone after the replacement.
    Put(Path(old), "dead", 0600);
    backdate(Path(old));
  }
  // The files from here on differ from the removed ones by age, target or name form, and must
  // stay.
  Put(Path("doc.pmdli.tmp77"), "young", 0600);
  Put(Path("other.pmdli.part-4242-3"), "another target's", 0600);
  backdate(Path("other.pmdli.part-4242-3"));
  Put(Path("doc.pmdli.tmpx1"), "not their pattern", 0600);
  backdate(Path("doc.pmdli.tmpx1"));

  // Cleanup happens as part of this replacement; the expected list is everything left after it.
  ASSERT_EQ(WriteFileAtomically(Path("doc.pmdli"), "new"), S_OK);
  EXPECT_EQ(Read(Path("doc.pmdli")), "new");
  std::vector<std::string> expected = {".doc.pmdli.0000beef.tmp", ".doc.pmdli.12345678.tmp",
                                       ".doc.pmdli.1234567.tmp", ".other.pmdli.0badf00d.tmp", "doc.pmdli",
                                       "doc.pmdli.tmp77", "doc.pmdli.tmpx1", "other.pmdli.part-4242-3",
                                       liveName};
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(Names(), expected);

  // Released after the parent's replacement, the child commits last, so its content is the final
  // one.
  ASSERT_EQ(::write(toChild[1], "g", 1), 1);
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
  EXPECT_EQ(Read(Path("doc.pmdli")), "live");
  for (int fd : {toChild[0], toChild[1], fromChild[0], fromChild[1]}) ::close(fd);
}
