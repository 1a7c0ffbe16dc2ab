// A studio document with its product information in a private settings store
// and private user folders, and the services and prompts of the jobs answered
// from scripts.
#pragma once

#include <gtest/gtest.h>

#include <deque>
#include <filesystem>
#include <string>
#include <vector>

#include "foundation/product_info.h"
#include "foundation/settings.h"
#include "platform/core/text.h"
#include "studio/document/jobs/studio_services.h"
#include "studio/document/studio_fixture.h"
#include "support/private_folders.h"

namespace fs = std::filesystem;

class FakeServices : public studio::document::StudioServices {
 public:
  int DoOption(int code) override {
    calls.push_back("option(" + std::to_string(code) + ")");
    return 1;
  }
  void ShowHint(int id) override { calls.push_back("hint(" + std::to_string(id) + ")"); }
  HRESULT GetPreviewFilePath(std::string& out) override {
    out = previewPath;
    return previewResult;
  }
  HRESULT Spawn(const std::vector<std::string>& argv) override {
    spawned.push_back(argv);
    calls.push_back("spawn");
    return spawnResult;
  }
  HRESULT OpenFolder(const std::string& folder) override {
    opened.push_back(folder);
    return S_OK;
  }
  void InstallScreenSaver(const std::string& playerPath) override {
    calls.push_back("install(" + playerPath + ")");
  }

  std::vector<std::string> calls;
  std::vector<std::vector<std::string>> spawned;
  std::vector<std::string> opened;
  std::string previewPath;
  HRESULT previewResult = S_OK;
  HRESULT spawnResult = S_OK;
};

class ScriptedPrompts : public studio::document::JobPrompts {
 public:
  std::optional<std::string> PromptForSaveFile(const std::u16string& filter) override {
    filters.push_back(platform::Utf16ToUtf8(filter));
    return Next(files);
  }
  std::optional<studio::document::SlotChoice> SelectScreenSaverSlot(const std::u16string& title) override {
    slotTitles.push_back(title);
    return Next(slots);
  }
  studio::document::PromptAnswer Ask(const std::u16string& text, studio::document::PromptButtons, bool) override {
    asked.push_back(platform::Utf16ToUtf8(text));
    if (answers.empty()) return studio::document::PromptAnswer::Cancel;
    const studio::document::PromptAnswer a = answers.front();
    answers.pop_front();
    return a;
  }
  void Show(const std::u16string& text) override { shown.push_back(platform::Utf16ToUtf8(text)); }

  std::deque<std::optional<std::string>> files;
  std::deque<std::optional<studio::document::SlotChoice>> slots;
  std::deque<studio::document::PromptAnswer> answers;
  std::vector<std::string> filters, asked, shown;
  std::vector<std::u16string> slotTitles;

 private:
  template <typename T>
  static std::optional<T> Next(std::deque<std::optional<T>>& q) {
    if (q.empty()) return std::nullopt;
    auto v = q.front();
    q.pop_front();
    return v;
  }
};

// Private registry, cache, data and install folders for each test.
class JobsEnvironment {
 public:
  JobsEnvironment() {
    root = fs::path(::testing::TempDir()) /
           ("studio_jobs_" + std::to_string(::getpid()) + "_" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(root);
    test_support::UsePrivateFolders(root, {.ownHome = true});
    fs::create_directories(root / "install");
    const std::u16string install = platform::Utf8ToUtf16((root / "install").string() + "/");
    EXPECT_EQ(nsTolvar::WriteSettingString(install.c_str(), HKEY_LOCAL_MACHINE, u"Vexmora", u"Prismadel", nullptr,
                                           u"DirInstallation"),
              S_OK);
    nsTolvar::ProductInfo::Load(info);
  }
  ~JobsEnvironment() { fs::remove_all(root); }

  std::u16string Maker() const { return info.RegistryMakerName(); }
  std::u16string Product() const { return info.RegistryProductName(); }
  // The DWORD under the product's key, or -1 when absent or of another type.
  int64_t GetDword(const char16_t* section, const char16_t* name) const {
    DWORD value = 0;
    if (nsTolvar::ReadSettingDword(HKEY_CURRENT_USER, false, Maker().c_str(), Product().c_str(), section, name,
                                   &value) != S_OK)
      return -1;
    return value;
  }
  void SetDword(const char16_t* section, const char16_t* name, DWORD value) const {
    EXPECT_EQ(nsTolvar::WriteSettingDword(HKEY_CURRENT_USER, Maker().c_str(), Product().c_str(), section, name, value),
              S_OK);
  }

  fs::path root;
  nsTolvar::ProductInfo info;
};
