// A shared library cut short is refused with a reason before the loader maps
// it: mapped, it would end the program with a bus error.
#include <dlfcn.h>
#include <stdlib.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>
#include <gtest/gtest.h>

#include "platform/core/shared_module.h"

namespace fs = std::filesystem;

namespace {

// A real library of this machine: the one the maths functions come from.
std::string SystemLibrary() {
  Dl_info info{};
  double (*cosine)(double) = &std::cos;
  if (::dladdr(reinterpret_cast<void*>(cosine), &info) == 0 || !info.dli_fname) return {};
  return fs::canonical(info.dli_fname).string();
}

TEST(SharedModule, ALibraryCutShortIsRefusedWithAReason) {
  const std::string library = SystemLibrary();
  ASSERT_FALSE(library.empty());
  std::ifstream in(library, std::ios::binary);
  const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  ASSERT_GT(bytes.size(), 4096u);
  std::string pattern = (fs::temp_directory_path() / "shared-module-XXXXXX").string();
  ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
  const fs::path dir = pattern;

  struct Case {
    size_t length;
    const char* problemHas;  // empty: a whole library
  };
  const size_t size = bytes.size();
  const Case cases[] = {
      {0, "too short"},      {10, "too short"},     {64, "cut short"},       {1000, "cut short"},
      {size / 2, "cut short"}, {size - 1, "cut short"}, {size, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.length);
    const fs::path copy = dir / ("lib" + std::to_string(c.length) + ".so");
    std::ofstream(copy, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(c.length));
    const std::string problem = platform::SharedModuleProblem(copy.string());
    if (*c.problemHas == '\0') {
      EXPECT_EQ(problem, "");
      continue;
    }
    EXPECT_NE(problem.find(c.problemHas), std::string::npos) << problem;
    std::string error;
    EXPECT_EQ(platform::OpenSharedModule(copy.string(), &error), nullptr);
    EXPECT_EQ(error, problem);
  }

  // What is no library of this machine at all.
  std::ofstream(dir / "text.so") << std::string(200, 'x');
  fs::create_directories(dir / "folder.so");
  for (const char* name : {"text.so", "folder.so", "missing.so"}) {
    SCOPED_TRACE(name);
    std::string error;
    EXPECT_EQ(platform::OpenSharedModule((dir / name).string(), &error), nullptr);
    EXPECT_FALSE(error.empty());
  }
  fs::remove_all(dir);
}

}  // namespace
