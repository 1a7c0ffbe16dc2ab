// A private settings store, data, cache and desktop folder per test, the library's
// state pointed at them, and a shell that answers prompts and records starts.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <deque>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "foundation/product_info.h"
#include "foundation/settings.h"
#include "options_library/library_state.h"
#include "options_library/shell.h"
#include "platform/core/text.h"
#include "scene_model/data_file.h"
#include "support/private_folders.h"

namespace fs = std::filesystem;

// Stands in for the library's shell during a test. Prompts are answered from `answers` in order,
// and with IDOK once it is empty. Each spawn or desktop open is recorded and answered with a
// result the test can set, so no window or process appears.
class RecordingShell : public mendrix::Shell {
 public:
  int Prompt(const std::u16string& text, mendrix::PromptStyle style) override {
    prompts.push_back(platform::Utf16ToUtf8(text));
    styles.push_back(style);
    if (answers.empty()) return mendrix::IDOK;
    const int answer = answers.front();
    answers.pop_front();
    return answer;
  }
  HRESULT Spawn(const std::vector<std::string>& argv) override {
    spawned.push_back(argv);
    return spawnResult;
  }
  HRESULT OpenWithDesktop(const std::string& target) override {
    opened.push_back(target);
    return openResult;
  }
  // Consumed from the front, so a test queues its answers in the order the code under test will
  // prompt.
  std::deque<int> answers;
  std::vector<std::string> prompts;
  std::vector<mendrix::PromptStyle> styles;
  std::vector<std::vector<std::string>> spawned;
  std::vector<std::string> opened;
  HRESULT spawnResult = S_OK;
  HRESULT openResult = S_OK;
};

class OptionsTest : public ::testing::Test {
 protected:
  // The private folders come first, so the installation folder below is written to this test's own
  // store and not the real one.
  void SetUp() override {
    root_ = fs::path(::testing::TempDir()) / ("mendrix_" + std::to_string(::getpid()));
    fs::remove_all(root_);
    test_support::UsePrivateFolders(root_, {.ownHome = true});
    fs::create_directories(root_ / "install");
    const std::u16string install = platform::Utf8ToUtf16((root_ / "install").string() + "/");
    // The value ends in a slash, matching Install(). An ASSERT failure here stops SetUp, and the
    // test body is skipped.
    ASSERT_EQ(nsTolvar::WriteSettingString(install.c_str(), HKEY_LOCAL_MACHINE, u"Vexmora", u"Prismadel", nullptr,
                                           u"DirInstallation"),
              S_OK);
    // ProductInfo is loaded from the private store. The state fields are then set so that each
    // test starts from the same values, whatever an earlier test left in them.
    mendrix::LibraryState& state = mendrix::State();
    nsTolvar::ProductInfo::Load(state.info);
    state.standaloneHost = false;
    state.themeActive = false;
    state.templatesFolder = platform::Utf8ToUtf16((root_ / "install" / "Templates").string() + "/");
    // The previous shell is kept so that TearDown can put it back before the folders are removed.
    previous_ = mendrix::SetShell(&shell_);
  }
  void TearDown() override {
    mendrix::SetShell(previous_);
    fs::remove_all(root_);
  }

  const nsTolvar::ProductInfo& info() const { return mendrix::State().info; }
  std::u16string maker() const { return info().RegistryMakerName(); }
  std::u16string product() const { return info().RegistryProductName(); }

  // Writes go to HKEY_CURRENT_USER under the maker and product names that info() gives. An ASSERT
  // inside this void helper returns only from the helper, so the calling test goes on running.
  void SetDword(const char16_t* section, const char16_t* name, DWORD value) {
    ASSERT_EQ(nsTolvar::WriteSettingDword(HKEY_CURRENT_USER, maker().c_str(), product().c_str(), section, name, value),
              S_OK);
  }
  void SetString(const char16_t* section, const char16_t* name, const char16_t* text) {
    ASSERT_EQ(nsTolvar::WriteSettingString(text, HKEY_CURRENT_USER, maker().c_str(), product().c_str(), section, name),
              S_OK);
  }
  // The DWORD, or -1 when absent or of another type.
  int64_t GetDword(const char16_t* section, const char16_t* name) {
    // The result is widened to int64_t, so -1 can never match a stored DWORD, even 0xFFFFFFFF.
    DWORD value = 0;
    if (nsTolvar::ReadSettingDword(HKEY_CURRENT_USER, false, maker().c_str(), product().c_str(), section, name,
                                   &value) != S_OK) {
      return -1;
    }
    return value;
  }
  // Creates any missing parent folders, then saves a document with only its title set, using flag
  // 0.
  static void WriteDocument(const fs::path& path, const std::u16string& title) {
    fs::create_directories(path.parent_path());
    scene_model::CdxDataFile doc;
    doc.title = title;
    ASSERT_EQ(doc.Save(path.c_str(), 0), S_OK);
  }
  static std::string TitleOf(const fs::path& path) {
    scene_model::CdxDataFile doc;
    // A load failure gives a fixed marker, so a test can compare titles as plain strings.
    if (FAILED(doc.Load(path.c_str()))) return "<unreadable>";
    return platform::Utf16ToUtf8(doc.title);
  }
  // For example, slot 2 is data/Vexmora/Prismadel/ScreenSaver2.pmdli under the test root.
  // CommonSlot uses the same name under common.
  fs::path UserSlot(int n) const { return root_ / "data" / "Vexmora" / "Prismadel" / ("ScreenSaver" + std::to_string(n) + ".pmdli"); }
  fs::path CommonSlot(int n) const {
    return root_ / "common" / "Vexmora" / "Prismadel" / ("ScreenSaver" + std::to_string(n) + ".pmdli");
  }

  // The trailing slash matches the DirInstallation value written in SetUp.
  std::string Install() const { return (root_ / "install").string() + "/"; }

  fs::path root_;
  RecordingShell shell_;
  mendrix::Shell* previous_ = nullptr;
};
