// The log's exact bytes in a temporary folder: header lines, labels, a folder
// removed while running, and a log file that cannot be redirected. (Making the
// folder and keeping the previous run's log are start-up's, tested there.)
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "player/runtime/base/diagnostic_log.h"
#include "player/runtime/base/player_state.h"

using namespace player::runtime;

namespace {

namespace fs = std::filesystem;

std::string ReadAll(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

class DiagnosticLog : public ::testing::Test {
 protected:
  void SetUp() override {
    char tmpl[] = "/tmp/prismadel-log-XXXXXX";
    ASSERT_TRUE(mkdtemp(tmpl));
    root_ = tmpl;
    folder_ = root_ / "Vexmora" / "Prismadel";
    Player() = PlayerState{};
  }
  void TearDown() override {
    Player() = PlayerState{};
    fs::remove_all(root_);
  }
  // What start-up does before a logged run: the private folder and the log's name.
  void StartLog() {
    fs::create_directories(folder_);
    fs::permissions(folder_, fs::perms::owner_all);
    Player().logPath = (folder_ / "Result.log").string();
  }
  fs::path root_, folder_;
};

const std::string kEquals(79, '=');
const std::string kDashes(79, '-');

TEST_F(DiagnosticLog, NothingIsWrittenWithoutAPath) {
  WriteLog(E_FAIL, "x");
  EXPECT_TRUE(Player().logHeaderDue);
  EXPECT_FALSE(fs::exists(folder_));
}

TEST_F(DiagnosticLog, LinesCarryLabelsOrCodesAndHeadersOpenEachBlock) {
  StartLog();
  EXPECT_EQ(Player().logPath, (folder_ / "Result.log").string());
  WriteLog(E_OUTOFMEMORY, "x");
  WriteLog(E_FAIL, "%s %d", "x", 7);
  WriteLog(S_OK, "created");
  RequestLogHeader();
  WriteLog(MakeHr(0x8876017Cu), "reset");
  WriteLog(MakeHr(0x88760B59u), "bad");
  WriteLog(MakeHr(0x80070002u), "f");
  WriteLog(MakeHr(0x80070005u), "a");
  WriteLog(MakeHr(0x80070008u), "w");
  WriteLog(MakeHr(0x00000001u), "s");
  EXPECT_EQ(ReadAll(folder_ / "Result.log"),
            kEquals + "\n" + "EOUTMEM    x\n" + "0x80004005 x 7\n" + "           created\n" + kDashes + "\n" +
                "DOUTVMEM   reset\n" + "DINVDATA   bad\n" + "WFILENOPE  f\n" + "ENOACCESS  a\n" + "WOUTMEM    w\n" +
                "0x00000001 s\n");
  EXPECT_TRUE(Player().logHeader.empty());
}

TEST_F(DiagnosticLog, HeaderTextIsTrimmedAndLongTextsStopAt1023Units) {
  StartLog();
  Player().logHeader = "  run 1 \n";
  const std::string longText(1500, 'a');
  WriteLog(E_FAIL, "%s", longText);
  // U+00E9 is two bytes but one unit: 1023 of them are kept whole.
  std::string accents;
  for (int i = 0; i < 1100; ++i) accents += "\xC3\xA9";
  WriteLog(E_FAIL, "%s", accents);
  std::string expectedAccents;
  for (int i = 0; i < 1023; ++i) expectedAccents += "\xC3\xA9";
  EXPECT_EQ(ReadAll(folder_ / "Result.log"), "run 1\n0x80004005 " + std::string(1023, 'a') + "\n0x80004005 " +
                                                  expectedAccents + "\n");
}

TEST_F(DiagnosticLog, FolderRemovedWhileRunningIsMadeAgain) {
  StartLog();
  WriteLog(E_FAIL, "one");
  fs::remove_all(folder_);
  WriteLog(E_FAIL, "two");
  EXPECT_EQ(ReadAll(folder_ / "Result.log"), "0x80004005 two\n");
  struct stat st{};
  ASSERT_EQ(stat(folder_.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0700u);
}

TEST_F(DiagnosticLog, SymbolicLinksAreNotFollowed) {
  // The log file itself a link to another file: the line is dropped, the target untouched.
  StartLog();
  const fs::path victim = root_ / "victim";
  std::ofstream(victim) << "keep";
  fs::create_symlink(victim, folder_ / "Result.log");
  WriteLog(E_FAIL, "x");
  EXPECT_EQ(ReadAll(victim), "keep");
}

}  // namespace
