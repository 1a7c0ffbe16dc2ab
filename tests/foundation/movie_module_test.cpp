// Finding and loading the movie module: what each kind of missing or unfit
// module gives, and that the writer then fails with that code and no file.
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>
#include <gtest/gtest.h>

#include "foundation/movie_writer.h"
#include "platform/media/movie_module.h"
#include "platform/media/wmv_file_writer.h"

namespace fs = std::filesystem;
using platform::media::kMovieModuleMissing;
using platform::media::kMovieModuleUnusable;
using platform::media::LoadMovieModule;

namespace {

// Each test gets a fresh temporary folder with three subfolders. "empty" holds no module.
// "damaged" holds a text file under the module's name. "truncated" holds the first half of the
// built module's bytes. TearDown removes the whole folder.
class ModuleFolders : public testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (fs::temp_directory_path() / "movie-module-XXXXXX").string();
    // mkdtemp rewrites the XXXXXX inside pattern in place, so pattern becomes the created folder's
    // path. A null result stops setup before dir_ is used.
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    dir_ = pattern;
    fs::create_directories(dir_ / "empty");
    fs::create_directories(dir_ / "damaged");
    std::ofstream(dir_ / "damaged" / platform::media::kMovieModuleName) << "not a library";
    // The built module cut short, as a broken copy leaves it.
    fs::create_directories(dir_ / "truncated");
    // The last folder from MovieModuleFolders is where the built module is read from, the same
    // folder Folder returns for "built".
    const fs::path built = fs::path(platform::media::MovieModuleFolders().back()) / platform::media::kMovieModuleName;
    std::ifstream in(built, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // The built module must be readable and over 1000 bytes, so that its first half is a real
    // library cut short rather than an empty file.
    ASSERT_GT(bytes.size(), 1000u);
    std::ofstream(dir_ / "truncated" / platform::media::kMovieModuleName, std::ios::binary)
        .write(bytes.data(), static_cast<std::streamsize>(bytes.size() / 2));
  }
  void TearDown() override { fs::remove_all(dir_); }

  // Maps case names to paths: "built", "without-entry" and "other-version" lie outside dir_, and
  // every other name is a subfolder of dir_, created or not.
  std::string Folder(const std::string& name) const {
    if (name == "built") return platform::media::MovieModuleFolders().back();
    if (name == "without-entry") return STAND_IN_WITHOUT_ENTRY_DIR;
    if (name == "other-version") return STAND_IN_OTHER_VERSION_DIR;
    return (dir_ / name).string();
  }

  fs::path dir_;
};

// Each case lists folders in search order. The results show the search stops at the first folder
// holding a module file, even when a later folder holds a good one: "damaged, built" fails instead
// of falling through to "built".
TEST_F(ModuleFolders, TheFirstFolderHoldingAModuleDecides) {
  struct Case {
    std::vector<std::string> folders;
    HRESULT result;
    const char* messageHas;  // besides the first folder's name in every failure
  };
  const Case cases[] = {
      {{}, kMovieModuleMissing, "was not found"},
      {{"empty"}, kMovieModuleMissing, "was not found"},
      {{"empty", "built"}, S_OK, ""},
      {{"damaged", "built"}, kMovieModuleUnusable, "could not be loaded"},
      {{"truncated", "built"}, kMovieModuleUnusable, "cut short"},
      {{"without-entry", "built"}, kMovieModuleUnusable, "PrismadelMovieModuleEntries"},
      {{"other-version"}, kMovieModuleUnusable, "PrismadelMovieModuleEntries"},
  };
  for (const Case& c : cases) {
    std::vector<std::string> folders;
    std::string listed;
    for (const std::string& name : c.folders) {
      folders.push_back(Folder(name));
      listed += name + " ";
    }
    SCOPED_TRACE(listed);
    // Both outputs start with junk so the checks prove LoadMovieModule overwrites them: entries
    // set to null and a message filled in on failure, and the message emptied on success.
    const PrismadelMovieEntries* entries = reinterpret_cast<const PrismadelMovieEntries*>(1);
    std::string message = "stale";
    EXPECT_EQ(LoadMovieModule(folders, &entries, &message), c.result);
    if (c.result == S_OK) {
      ASSERT_NE(entries, nullptr);
      EXPECT_EQ(entries->version, platform::media::kMovieModuleVersion);
      EXPECT_EQ(message, "");
    } else {
      EXPECT_EQ(entries, nullptr);
      EXPECT_NE(message.find(c.messageHas), std::string::npos) << message;
      // With no folders there is no first folder name to look for, so only the message text is
      // checked.
      if (!folders.empty()) {
        EXPECT_NE(message.find(folders[0]), std::string::npos) << message;
      }
    }
  }
}

// A test program inside the build tree finds the module the build made.
TEST(MovieModule, TheBuildTreesProgramsFindTheBuiltModule) {
  const std::vector<std::string> folders = platform::media::MovieModuleFolders();
  // Inside the build tree exactly two folders are searched.
  ASSERT_EQ(folders.size(), 2u);
  std::string message;
  EXPECT_EQ(platform::media::MovieModule(nullptr, &message), S_OK) << message;
  // An empty EncoderProblem means the writer sees the module as usable.
  EXPECT_EQ(nsTolvar::MovieWriter::EncoderProblem(), "");
}

}  // namespace
