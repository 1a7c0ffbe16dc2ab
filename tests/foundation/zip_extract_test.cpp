/*
 * Builds zip archives with minizip in a fresh temporary folder, runs ExtractZipPackage over them
 * and checks the files that end up in the destination. Entries land flat under their base names,
 * with slash and backslash both taken as separators, folder entries and '..' dropped, and a later
 * duplicate winning. Names are decoded by the UTF-8 flag, and modification times come from the
 * entry's DOS stamp. A damaged entry, a blocked output or a limit stops the run with earlier files
 * kept and no partial file left, and links and other users' files in the destination are not
 * written through.
 */
#include "foundation/zip_extract.h"

#include <gtest/gtest.h>
#include <zip.h>

#include <cstdlib>
#include <sys/stat.h>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "platform/core/text.h"
#include "support/other_user.h"

namespace fs = std::filesystem;
using nsTolvar::ExtractZipPackage;

namespace {

// One archive entry as WriteZip stores it. The date word keeps (year - 1980) << 9 | month << 5 |
// day in its upper 16 bits and the time in the lower 16, and method 0 stores the data
// uncompressed.
struct Entry {
  std::string name;
  std::string data;
  bool utf8Name = false;
  uint32_t dosDateTime = (uint32_t{(2020 - 1980) << 9 | 1 << 5 | 1} << 16);  // 2020-01-01 00:00
  int method = Z_DEFLATED;
};

// The ASSERTs here end only this helper, not the calling test, which then goes on with whatever
// archive was written.
void WriteZip(const fs::path& path, const std::vector<Entry>& entries) {
  zipFile zf = zipOpen64(path.c_str(), APPEND_STATUS_CREATE);
  ASSERT_NE(zf, nullptr);
  for (const Entry& e : entries) {
    zip_fileinfo info{};
    info.dosDate = e.dosDateTime;
    // Deflated entries use the default level and raw deflate (-MAX_WBITS), as zip entries hold it,
    // while stored ones get level 0. Bit 11 of the general purpose flag marks the name as UTF-8.
    ASSERT_EQ(zipOpenNewFileInZip4_64(zf, e.name.c_str(), &info, nullptr, 0, nullptr, 0, nullptr, e.method,
                                      e.method ? Z_DEFAULT_COMPRESSION : 0, 0, -MAX_WBITS, DEF_MEM_LEVEL,
                                      Z_DEFAULT_STRATEGY, nullptr, 0, 0, e.utf8Name ? 1u << 11 : 0u, 0),
              ZIP_OK);
    ASSERT_EQ(zipWriteInFileInZip(zf, e.data.data(), static_cast<unsigned>(e.data.size())), ZIP_OK);
    ASSERT_EQ(zipCloseFileInZip(zf), ZIP_OK);
  }
  ASSERT_EQ(zipClose(zf, nullptr), ZIP_OK);
}

std::string ReadFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

std::vector<std::string> ListFolder(const fs::path& folder) {
  std::vector<std::string> names;
  for (const auto& e : fs::directory_iterator(folder)) names.push_back(e.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

class ZipExtractTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp fills in the X's in place, giving each test its own folder, which TearDown deletes
    // with everything in it.
    std::string tmpl = (fs::temp_directory_path() / "zipextract-XXXXXX").string();
    ASSERT_NE(mkdtemp(tmpl.data()), nullptr);
    root_ = tmpl;
    dest_ = root_ / "dest";
    fs::create_directory(dest_);
    zip_ = root_ / "package.zip";
  }
  void TearDown() override { fs::remove_all(root_); }

  // ExtractZipPackage takes UTF-16 paths, so both are converted from the UTF-8 test paths, and
  // default limits apply unless a test passes its own.
  HRESULT Extract(const std::string& dest, const nsTolvar::ZipExtractLimits& limits = {}) {
    return ExtractZipPackage(platform::Utf8ToUtf16(dest).c_str(), platform::Utf8ToUtf16(zip_.string()).c_str(),
                             limits);
  }
  HRESULT Extract() { return Extract(dest_.string()); }

  fs::path root_, dest_, zip_;
};

TEST_F(ZipExtractTest, EntriesLandFlatInTheDestinationUnderTheirBaseNames) {
  WriteZip(zip_, {{"sub/", ""},
                  {"sub/a.pmdlit", "document"},
                  {"b.jpg", std::string(20000, 'j')},
                  {"../x", "escaped"},
                  {"deep\\win\\c.png", "picture"},
                  {"..", "not a file"}});
  ASSERT_EQ(Extract(), S_OK);
  // The folder entry and the bare '..' leave no file, '../x' lands inside the destination as 'x',
  // and backslashes split the path like slashes.
  EXPECT_EQ(ListFolder(dest_), (std::vector<std::string>{"a.pmdlit", "b.jpg", "c.png", "x"}));
  EXPECT_EQ(ReadFile(dest_ / "a.pmdlit"), "document");
  EXPECT_EQ(ReadFile(dest_ / "b.jpg"), std::string(20000, 'j'));
  EXPECT_EQ(ReadFile(dest_ / "x"), "escaped");
  EXPECT_FALSE(fs::exists(root_ / "x"));
}

TEST_F(ZipExtractTest, DestinationWithOrWithoutTrailingSeparatorGivesTheSameFiles) {
  WriteZip(zip_, {{"sub/a.pmdlit", "document"}});
  for (const std::string suffix : {"", "/", "\\"}) {
    SCOPED_TRACE("suffix '" + suffix + "'");
    fs::remove(dest_ / "a.pmdlit");
    ASSERT_EQ(Extract(dest_.string() + suffix), S_OK);
    EXPECT_EQ(ListFolder(dest_), std::vector<std::string>{"a.pmdlit"});
  }
}

TEST_F(ZipExtractTest, LaterEntryWithTheSameBaseNameWinsAndExistingFilesAreReplaced) {
  std::ofstream(dest_ / "dup.txt") << "old contents that are longer";
  WriteZip(zip_, {{"one/dup.txt", "first"}, {"two/dup.txt", "second"}});
  ASSERT_EQ(Extract(), S_OK);
  // The shorter 'second' replaces the longer old text whole, with no tail of the old file left.
  EXPECT_EQ(ReadFile(dest_ / "dup.txt"), "second");
}

TEST_F(ZipExtractTest, NamesAreDecodedAsUtf8WhenFlaggedElseAsCp437) {
  WriteZip(zip_, {{"caf\xc3\xa9-utf8.txt", "u", true}, {"caf\x82-dos.txt", "d", false}});
  ASSERT_EQ(Extract(), S_OK);
  // Byte 0x82 of the unflagged name decodes under code page 437 to the same letter the flagged
  // name spells in UTF-8, so both files are listed with it in UTF-8.
  EXPECT_EQ(ListFolder(dest_), (std::vector<std::string>{"caf\xc3\xa9-dos.txt", "caf\xc3\xa9-utf8.txt"}));
}

TEST_F(ZipExtractTest, ModificationTimeIsTheEntryTimeTakenAsLocalTime) {
  // 2021-06-15 13:45:30 in the test's zone (summer time, UTC+2) and
  // 2021-01-15 13:45:30 (winter time, UTC+1).
  const uint32_t summer = uint32_t{(2021 - 1980) << 9 | 6 << 5 | 15} << 16 | (13 << 11 | 45 << 5 | 15);
  // The time word holds hour << 11 | minute << 5 | seconds / 2, so 15 there means 30 seconds.
  const uint32_t winter = uint32_t{(2021 - 1980) << 9 | 1 << 5 | 15} << 16 | (13 << 11 | 45 << 5 | 15);
  Entry a{"summer.txt", "s"};
  a.dosDateTime = summer;
  Entry b{"winter.txt", "w"};
  b.dosDateTime = winter;
  WriteZip(zip_, {a, b});
  ASSERT_EQ(Extract(), S_OK);

  struct stat st {};
  ASSERT_EQ(stat((dest_ / "summer.txt").c_str(), &st), 0);
  EXPECT_EQ(st.st_mtime, 1623757530);  // 2021-06-15 11:45:30 UTC
  ASSERT_EQ(stat((dest_ / "winter.txt").c_str(), &st), 0);
  EXPECT_EQ(st.st_mtime, 1610714730);  // 2021-01-15 12:45:30 UTC
}

TEST_F(ZipExtractTest, CorruptedEntryFailsAndLeavesNoFileBehind) {
  const std::string good(100, 'g');
  std::ofstream(dest_ / "bad.bin") << "previous good file";
  // Stored, uncompressed entries keep their bytes as written, so the word 'payload' can be found
  // and changed in the archive file.
  WriteZip(zip_, {{"first.bin", good, false, Entry{}.dosDateTime, 0},
                  {"bad.bin", "stored payload to damage", false, Entry{}.dosDateTime, 0},
                  {"after.bin", "never reached"}});
  std::string bytes = ReadFile(zip_);
  const size_t at = bytes.find("payload");
  ASSERT_NE(at, std::string::npos);
  bytes[at] = 'P';  // the stored data no longer matches its CRC
  std::ofstream(zip_, std::ios::binary | std::ios::trunc) << bytes;

  // The run stops at the damaged entry. The entry before it stays written, the file it would have
  // replaced keeps its old text, and the entry after it is never created.
  EXPECT_EQ(Extract(), E_FAIL);
  EXPECT_EQ(ReadFile(dest_ / "first.bin"), good);
  EXPECT_EQ(ReadFile(dest_ / "bad.bin"), "previous good file");
  EXPECT_EQ(ListFolder(dest_), (std::vector<std::string>{"bad.bin", "first.bin"}));
}

TEST_F(ZipExtractTest, ArchivesThatCannotBeOpenedOrHoldNothing) {
  EXPECT_EQ(Extract(), HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND));  // missing
  std::ofstream(zip_) << "this is not a zip archive";
  EXPECT_EQ(Extract(), HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND));
  WriteZip(zip_, {});
  // An archive with no entries fails with or without a comment, while one holding just a folder
  // succeeds and writes nothing.
  EXPECT_EQ(Extract(), E_FAIL);  // empty
  zipClose(zipOpen64(zip_.c_str(), APPEND_STATUS_CREATE), "empty, with a comment");
  EXPECT_EQ(Extract(), E_FAIL);
  WriteZip(zip_, {{"only-a-folder/", ""}});
  EXPECT_EQ(Extract(), S_OK);
  EXPECT_TRUE(ListFolder(dest_).empty());
  EXPECT_EQ(ExtractZipPackage(nullptr, u"x.zip"), E_POINTER);
}

TEST_F(ZipExtractTest, OutputThatCannotBeCreatedFailsTheExtraction) {
  WriteZip(zip_, {{"a.txt", "a"}, {"taken", "b"}, {"c.txt", "c"}});
  fs::create_directory(dest_ / "taken");
  EXPECT_EQ(Extract(), E_FAIL);
  // The entry whose name is taken by a folder fails the run, while the entry before it stays
  // written and the one after is not reached.
  EXPECT_EQ(ListFolder(dest_), (std::vector<std::string>{"a.txt", "taken"}));
  EXPECT_EQ(Extract((root_ / "missing-folder").string()), E_FAIL);
  // An empty destination is refused, not taken for the root folder.
  EXPECT_EQ(Extract(""), E_INVALIDARG);
  EXPECT_FALSE(fs::exists("/a.txt"));
}

TEST_F(ZipExtractTest, FilesTheUserMayNotWriteAreNotReplaced) {
  WriteZip(zip_, {{"theirs.txt", "new"}});
  // The destination is writable by anyone and the file in it only by its owner, while the archive
  // and the path to it stay readable. The other user can therefore reach everything yet may not
  // replace the file.
  ASSERT_EQ(::chmod(dest_.c_str(), 0777), 0);
  std::ofstream(dest_ / "theirs.txt") << "kept";
  ASSERT_EQ(::chmod((dest_ / "theirs.txt").c_str(), 0644), 0);
  ASSERT_EQ(::chmod(zip_.c_str(), 0644), 0);
  ASSERT_EQ(::chmod(root_.c_str(), 0755), 0);
  EXPECT_EQ(test_support::RunAsOtherUser([&] { return Extract(); }), E_FAIL);
  EXPECT_EQ(ReadFile(dest_ / "theirs.txt"), "kept");
  EXPECT_EQ(ListFolder(dest_), std::vector<std::string>{"theirs.txt"});
}

TEST_F(ZipExtractTest, SymbolicLinkInTheDestinationIsReplacedNotFollowed) {
  const fs::path outside = root_ / "outside.txt";
  std::ofstream(outside) << "must stay";
  fs::create_symlink(outside, dest_ / "b.jpg");
  WriteZip(zip_, {{"b.jpg", "picture"}});
  ASSERT_EQ(Extract(), S_OK);
  EXPECT_EQ(ReadFile(outside), "must stay");
  EXPECT_FALSE(fs::is_symlink(dest_ / "b.jpg"));
  EXPECT_EQ(ReadFile(dest_ / "b.jpg"), "picture");
}

TEST_F(ZipExtractTest, LimitsOnEntryCountAndTotalSize) {
  WriteZip(zip_, {{"a", std::string(600, 'a')}, {"b", std::string(600, 'b')}, {"c", "c"}});
  // The limits read as entry count, then total bytes, so three entries against a count limit of 2
  // fail before any file is written.
  EXPECT_EQ(Extract(dest_.string(), {2, 1u << 20}), E_FAIL);
  EXPECT_TRUE(ListFolder(dest_).empty());
  // With 1000 bytes allowed, 'a' (600) fits but 'a' plus 'b' (1200) does not, so only 'a' is left.
  EXPECT_EQ(Extract(dest_.string(), {3, 1000}), E_FAIL);
  EXPECT_EQ(ListFolder(dest_), std::vector<std::string>{"a"});
  // A limit of 1201 bytes is exactly 600 + 600 + 1, the whole archive, and it is accepted.
  EXPECT_EQ(Extract(dest_.string(), {3, 1201}), S_OK);
}

}  // namespace
