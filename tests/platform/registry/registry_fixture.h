// Tests of the settings store and of what is built on it get a store of
// their own in a temporary folder.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "platform/registry/registry.h"

// A store of its own below a fresh temporary folder (PRISMADEL_REGISTRY_ROOT),
// with the default write rights (policy hives read-only); removed at the end.
class TempRegistryRoot {
 public:
  TempRegistryRoot() {
    char tmpl[] = "/tmp/prismadel-registry-XXXXXX";
    if (mkdtemp(tmpl)) path_ = tmpl;
    setenv("PRISMADEL_REGISTRY_ROOT", path_.c_str(), 1);
    ResetRights();
  }
  ~TempRegistryRoot() {
    ResetRights();
    if (!path_.empty()) std::filesystem::remove_all(path_);
  }
  TempRegistryRoot(const TempRegistryRoot&) = delete;
  TempRegistryRoot& operator=(const TempRegistryRoot&) = delete;

  const std::string& path() const { return path_; }

 private:
  static void ResetRights() {
    using platform::registry::Hive;
    using platform::registry::SetHiveWritableForTesting;
    SetHiveWritableForTesting(Hive::CurrentUser, true);
    SetHiveWritableForTesting(Hive::LocalMachine, true);
    SetHiveWritableForTesting(Hive::PolicyCurrentUser, false);
    SetHiveWritableForTesting(Hive::PolicyLocalMachine, false);
  }

  std::string path_;
};

class RegistryTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_FALSE(store_.path().empty()); }

  // Creates the key (with its parents) and returns it open for everything.
  HKEY Create(HKEY root, const char16_t* path) {
    HKEY key = nullptr;
    EXPECT_EQ(RegCreateKeyExW(root, path, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr), 0);
    return key;
  }
  static LONG SetDword(HKEY key, const char16_t* name, DWORD v) {
    return RegSetValueExW(key, name, 0, REG_DWORD, reinterpret_cast<const uint8_t*>(&v), 4);
  }
  static LONG SetText(HKEY key, const char16_t* name, std::u16string_view text) {
    std::u16string t(text);
    return RegSetValueExW(key, name, 0, REG_SZ, reinterpret_cast<const uint8_t*>(t.c_str()),
                          static_cast<DWORD>((t.size() + 1) * 2));
  }
  static DWORD GetDword(HKEY key, const char16_t* name, LONG* err = nullptr) {
    DWORD v = 0, size = 4, type = REG_NONE;
    const LONG e = RegQueryValueExW(key, name, nullptr, &type, reinterpret_cast<uint8_t*>(&v), &size);
    if (err) *err = e;
    return v;
  }
  std::string ReadFile(const std::string& rel) const {
    FILE* f = fopen((root_ + "/" + rel).c_str(), "rb");
    if (!f) return "<missing>";
    std::string s;
    char buf[4096];
    size_t n;
    while ((n = fread(buf, 1, sizeof buf, f)) > 0) s.append(buf, n);
    fclose(f);
    return s;
  }
  bool Exists(const std::string& rel) const { return std::filesystem::exists(root_ + "/" + rel); }

  TempRegistryRoot store_;
  const std::string root_ = store_.path();
};
