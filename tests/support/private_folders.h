// Private folders for a test of any layer: the settings store, the XDG data,
// cache and configuration folders and the common data below one folder of the
// test's own (HOME too when asked), so a test never reads or writes the user's
// or the machine's. The studio adds its own settings (studio_test_root.h).
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <string>

namespace test_support {

struct PrivateFolderOptions {
  // HOME too, for what a program writes among the user's own files.
  bool ownHome = false;
  // The data, cache and configuration folders made beforehand. Left out, the
  // program makes them as on a fresh account (and a test can see how).
  bool makeXdgFolders = false;
};

// Points the environment at folders below `root`, making the common data
// folder (and HOME) a program expects to find.
inline void UsePrivateFolders(const std::filesystem::path& root, PrivateFolderOptions options = {}) {
  namespace fs = std::filesystem;
  const auto place = [&root](const char* variable, const char* folder, bool make) {
    if (make) fs::create_directories(root / folder);
    setenv(variable, (root / folder).c_str(), 1);
  };
  setenv("PRISMADEL_REGISTRY_ROOT", (root / "registry").c_str(), 1);
  place("XDG_DATA_HOME", "data", options.makeXdgFolders);
  place("XDG_CACHE_HOME", "cache", options.makeXdgFolders);
  place("XDG_CONFIG_HOME", "config", options.makeXdgFolders);
  place("PRISMADEL_COMMON_DATA", "common", true);
  if (options.ownHome) place("HOME", "home", true);
}

// A new temporary folder named after `name`, used as above; the caller removes
// it. Empty, with a test failure, when it cannot be made.
inline std::string MakePrivateRoot(const char* name, PrivateFolderOptions options = {}) {
  namespace fs = std::filesystem;
  std::string root = (fs::temp_directory_path() / (std::string(name) + "-XXXXXX")).string();
  if (!mkdtemp(root.data())) {
    ADD_FAILURE() << "cannot make a temporary folder for " << name;
    return {};
  }
  UsePrivateFolders(root, options);
  return root;
}

}  // namespace test_support
