// A studio of its own for a test: the settings store, slots, recent files,
// cache, configuration and common data below a new temporary folder.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "studio/shell/app/shell_services.h"
#include "support/private_folders.h"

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
  std::string root = MakePrivateRoot(name, {.ownHome = options.ownHome, .makeXdgFolders = true});
  if (root.empty()) return root;
  if (!options.gettingStarted) {
    EXPECT_EQ(studio::shell::WriteStudioSetting(u"NewShowTasksForBlank", 0), S_OK);
    EXPECT_EQ(studio::shell::WriteStudioSetting(u"NewShowTasks", 0), S_OK);
  }
  return root;
}

}  // namespace test_support
