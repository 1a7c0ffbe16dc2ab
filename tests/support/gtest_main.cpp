// The main of every GoogleTest program. A run in which a test was skipped
// (GTEST_SKIP) and none failed ends with 77, which CTest shows as a skip
// (SKIP_RETURN_CODE, set by prismadel_add_gtest) instead of a pass.
// With PRISMADEL_TEST_FAILURES naming a folder (CMake names one under the
// build tree's Testing/ for each test), a failing test leaves its words there
// and, on an X display, a picture of the screen as the failure found it: a
// failure seen once on a busy machine is kept for reading afterwards.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

std::string Quoted(const std::string& text) {
  std::string quoted = "'";
  for (char c : text) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return quoted + "'";
}

class FailureRecord : public testing::EmptyTestEventListener {
 public:
  explicit FailureRecord(std::string folder) : folder_(std::move(folder)) {}

 private:
  // The test's name is kept at its start: asking the unit test for it while a
  // result is reported would wait on the lock the report holds.
  void OnTestStart(const testing::TestInfo& test) override {
    test_ = std::string(test.test_suite_name()) + "." + test.name();
    pictured_ = false;
  }
  void OnTestPartResult(const testing::TestPartResult& result) override {
    if (!result.failed()) return;
    std::error_code ignored;
    std::filesystem::create_directories(folder_, ignored);
    char stamp[32] = "";
    const std::time_t now = std::time(nullptr);
    std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", std::localtime(&now));
    const std::string name = folder_ + "/" + (test_.empty() ? std::string("run") : test_) + "-" + std::to_string(::getpid());
    std::ofstream(name + ".txt", std::ios::app) << stamp << " " << (result.file_name() ? result.file_name() : "?")
                                                << ":" << result.line_number() << "\n"
                                                << result.message() << "\n\n";
    const char* display = std::getenv("DISPLAY");
    if (pictured_ || !display || !*display) return;
    pictured_ = true;
    const std::string picture = name + ".png";
    const std::string command = "ffmpeg -nostdin -loglevel error -y -f x11grab -i " + Quoted(display) +
                                " -frames:v 1 " + Quoted(picture) + " </dev/null >/dev/null 2>&1";
    if (std::system(command.c_str()) == 0) std::printf("The screen at the failure: %s\n", picture.c_str());
  }

  std::string folder_, test_;
  bool pictured_ = false;
};

}  // namespace

int main(int argc, char** argv) {
  testing::InitGoogleTest(&argc, argv);
  if (const char* folder = std::getenv("PRISMADEL_TEST_FAILURES"); folder && *folder)
    testing::UnitTest::GetInstance()->listeners().Append(new FailureRecord(folder));
  const int failed = RUN_ALL_TESTS();
  if (failed == 0 && testing::UnitTest::GetInstance()->skipped_test_count() > 0) return 77;
  return failed;
}
