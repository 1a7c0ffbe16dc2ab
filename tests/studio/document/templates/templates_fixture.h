// A temporary home for the template tests: an installed and a per-user
// templates tree, the XDG folders and a settings store of their own.
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>
#include <zip.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "foundation/product_info.h"
#include "studio/document/templates/template_folders.h"
#include "support/private_folders.h"

namespace templates_test {

namespace fs = std::filesystem;

// Creates any missing parent folders first, then writes the text in binary mode, replacing what
// the file held.
inline void WriteText(const fs::path& path, const std::string& text) {
  fs::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary) << text;
}

// Returns the whole file byte for byte; a file that cannot be opened gives an empty string.
inline std::string ReadText(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// A zip archive with the given entries, as the maker packs a template.
inline std::string ZipBytes(const fs::path& scratch, const std::vector<std::pair<std::string, std::string>>& entries) {
  // The archive is built in the scratch file, which is created anew, read back and then deleted,
  // so the caller gets only the bytes.
  zipFile zf = zipOpen64(scratch.c_str(), APPEND_STATUS_CREATE);
  EXPECT_NE(zf, nullptr);
  for (const auto& [name, data] : entries) {
    // A zeroed info entry: no time or attributes are stored for the entry.
    zip_fileinfo info{};
    EXPECT_EQ(zipOpenNewFileInZip64(zf, name.c_str(), &info, nullptr, 0, nullptr, 0, nullptr, Z_DEFLATED,
                                    Z_DEFAULT_COMPRESSION, 0),
              ZIP_OK);
    EXPECT_EQ(zipWriteInFileInZip(zf, data.data(), static_cast<unsigned>(data.size())), ZIP_OK);
    EXPECT_EQ(zipCloseFileInZip(zf), ZIP_OK);
  }
  EXPECT_EQ(zipClose(zf, nullptr), ZIP_OK);
  std::string bytes = ReadText(scratch);
  fs::remove(scratch);
  return bytes;
}

class TemplatesTest : public ::testing::Test {
 protected:
  // Each test gets a private root of its own. Both template folder paths end in a slash, and only
  // the installed one is created, so the per-user folder starts absent.
  void SetUp() override {
    root_ = test_support::MakePrivateRoot("templates");
    ASSERT_FALSE(root_.empty());
    nsTolvar::ProductInfo::Load(info_);
    folders_.installed = (root_ / "install" / "Templates").string() + "/";
    folders_.user = (root_ / "user" / "Templates").string() + "/";
    fs::create_directories(folders_.installed);
  }
  // Deletes everything under the root, including files the tests wrote there.
  void TearDown() override { fs::remove_all(root_); }

  // Paths of entries relative to the installed and per-user template folders.
  fs::path Installed(const std::string& rel) const { return fs::path(folders_.installed) / rel; }
  fs::path User(const std::string& rel) const { return fs::path(folders_.user) / rel; }

  fs::path root_;
  nsTolvar::ProductInfo info_;
  studio::document::templates::TemplateFolders folders_;
};

}  // namespace templates_test
