// A studio of its own for a test: the settings store, slots, recent files,
// cache, configuration and common data below a new temporary folder.
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <string>

#include "studio/shell/app/shell_services.h"

namespace test_support {

struct StudioRootOptions {
  // HOME too, for what the studio writes among the user's own files
  // (desktop shortcuts, the screen saver's file).
  bool ownHome = false;
  // New documents offer their getting-started tasks (off unless asked for).
  bool gettingStarted = false;
};

// Makes the folder (named after `name`) and points the environment at it;
// returns it, and the caller removes it. Empty, with a test failure, when it
// cannot be made.
inline std::string MakeStudioTestRoot(const char* name, StudioRootOptions options = {}) {
  namespace fs = std::filesystem;
  std::string root = (fs::temp_directory_path() / (std::string(name) + "-XXXXXX")).string();
  if (!mkdtemp(root.data())) {
    ADD_FAILURE() << "cannot make a temporary folder for " << name;
    return {};
  }
  const auto place = [&root](const char* variable, const char* folder) {
    fs::create_directories(fs::path(root) / folder);
    setenv(variable, (root + "/" + folder).c_str(), 1);
  };
  setenv("PRISMADEL_REGISTRY_ROOT", (root + "/registry").c_str(), 1);
  place("XDG_DATA_HOME", "data");
  place("XDG_CACHE_HOME", "cache");
  place("XDG_CONFIG_HOME", "config");
  place("PRISMADEL_COMMON_DATA", "common");
  if (options.ownHome) place("HOME", "home");
  if (!options.gettingStarted) {
    EXPECT_EQ(studio::shell::WriteStudioSetting(u"NewShowTasksForBlank", 0), S_OK);
    EXPECT_EQ(studio::shell::WriteStudioSetting(u"NewShowTasks", 0), S_OK);
  }
  return root;
}

}  // namespace test_support
