// A private settings store, data and cache folder for each test, and the
// helpers that lay values into the store.
#pragma once

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <gtest/gtest.h>
#include <string>

#include "foundation/product_info.h"
#include "foundation/settings.h"
#include "player/app/player_app_state.h"
#include "player/runtime/base/player_state.h"
#include "support/private_folders.h"

class PlayerAppTest : public ::testing::Test {
 protected:
  // Deletes leftovers from an earlier run before routing the private folders into root_, then
  // loads the product info that supplies the maker and product key names and resets the shared
  // global player state, so no test sees another's settings or state.
  void SetUp() override {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    root_ = std::filesystem::path(::testing::TempDir()) /
            (std::string("player_app_") + info->name() + "_" + std::to_string(getpid()));
    std::filesystem::remove_all(root_);
    test_support::UsePrivateFolders(root_);
    nsTolvar::ProductInfo::Load(info_);
    player::runtime::Player() = player::runtime::PlayerState();
  }
  void TearDown() override { std::filesystem::remove_all(root_); }

  std::u16string maker() const { return info_.RegistryMakerName(); }
  std::u16string product() const { return info_.RegistryProductName(); }
  // Each helper writes under the current user's maker and product key; a failed write ends only
  // the helper through ASSERT_EQ, and the calling test carries on with a recorded failure.
  void SetDword(const char16_t* section, const char16_t* name, DWORD value) {
    ASSERT_EQ(nsTolvar::WriteSettingDword(HKEY_CURRENT_USER, maker().c_str(), product().c_str(), section, name, value),
              S_OK);
  }
  void SetString(const char16_t* section, const char16_t* name, const char16_t* text) {
    ASSERT_EQ(nsTolvar::WriteSettingString(text, HKEY_CURRENT_USER, maker().c_str(), product().c_str(), section, name),
              S_OK);
  }
  void SetDouble(const char16_t* section, const char16_t* name, double value) {
    ASSERT_EQ(nsTolvar::WriteSetting64(&value, HKEY_CURRENT_USER, maker().c_str(), product().c_str(), section, name),
              S_OK);
  }

  // Tests also put their own files here, such as the run log, so TearDown removes them with the
  // settings.
  std::filesystem::path root_;
  nsTolvar::ProductInfo info_;
};
