// A shared library cut short is refused with a reason before the loader maps
// it: mapped, it would end the program with a bus error.
#include <dlfcn.h>
#include <elf.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstring>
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

enum LoadEnd { kRefused = 40, kLoaded = 41, kRefusedWithoutReason = 42 };

// How loading `path` in a child process ended: one of LoadEnd, or another exit
// status or -signal where the loader ended it (a sanitizer turns a crash into
// exit status 1).
int LoadInChild(const std::string& path) {
  const pid_t child = ::fork();
  if (child == 0) {
    std::string error;
    void* handle = platform::OpenSharedModule(path, &error);
    ::_exit(handle ? kLoaded : (error.empty() ? kRefusedWithoutReason : kRefused));
  }
  int status = 0;
  ::waitpid(child, &status, 0);
  return WIFSIGNALED(status) ? -WTERMSIG(status) : WEXITSTATUS(status);
}

template <typename T>
T At(const std::string& bytes, uint64_t offset) {
  T value{};
  std::memcpy(&value, bytes.data() + offset, sizeof value);
  return value;
}
template <typename T>
void Put(std::string& bytes, uint64_t offset, const T& value) {
  std::memcpy(bytes.data() + offset, &value, sizeof value);
}

// The file offset of an address the library loads from its file.
uint64_t OffsetOf(const std::string& bytes, uint64_t address) {
  const auto header = At<Elf64_Ehdr>(bytes, 0);
  for (int i = 0; i < header.e_phnum; ++i) {
    const auto s = At<Elf64_Phdr>(bytes, header.e_phoff + uint64_t(i) * sizeof(Elf64_Phdr));
    if (s.p_type == PT_LOAD && address >= s.p_vaddr && address < s.p_vaddr + s.p_filesz) {
      return s.p_offset + (address - s.p_vaddr);
    }
  }
  return 0;
}

TEST(SharedModule, ALibraryDamagedInsideIsRefusedWithAReasonAndNeverEndsTheProgram) {
  const std::string library = SystemLibrary();
  ASSERT_FALSE(library.empty());
  std::ifstream in(library, std::ios::binary);
  const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::string pattern = (fs::temp_directory_path() / "shared-module-XXXXXX").string();
  ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
  const fs::path dir = pattern;

  // The dynamic section and the relocations of the real library.
  const auto header = At<Elf64_Ehdr>(bytes, 0);
  uint64_t dynamic = 0, dynamicCount = 0;
  for (int i = 0; i < header.e_phnum; ++i) {
    const auto s = At<Elf64_Phdr>(bytes, header.e_phoff + uint64_t(i) * sizeof(Elf64_Phdr));
    if (s.p_type == PT_DYNAMIC) dynamic = s.p_offset, dynamicCount = s.p_filesz / sizeof(Elf64_Dyn);
  }
  ASSERT_NE(dynamic, 0u);
  uint64_t rela = 0;
  for (uint64_t i = 0; i < dynamicCount; ++i) {
    const auto d = At<Elf64_Dyn>(bytes, dynamic + i * sizeof(Elf64_Dyn));
    if (d.d_tag == DT_RELA) rela = OffsetOf(bytes, d.d_un.d_ptr);
  }
  ASSERT_NE(rela, 0u);

  int index = 0;
  const auto check = [&](const std::string& damaged, bool mustRefuse, const std::string& what) {
    SCOPED_TRACE(what);
    const fs::path copy = dir / ("damaged" + std::to_string(index++) + ".so");
    std::ofstream(copy, std::ios::binary).write(damaged.data(), static_cast<std::streamsize>(damaged.size()));
    const int result = LoadInChild(copy.string());
    EXPECT_TRUE(result == kRefused || result == kLoaded) << "the loader ended the program: " << result;
    if (mustRefuse) {
      EXPECT_EQ(result, kRefused);
      EXPECT_NE(platform::SharedModuleProblem(copy.string()).find("damaged"), std::string::npos);
    }
    fs::remove(copy);
  };
  // Every entry of the dynamic section pointing far away: whatever the loader
  // would do with it, the program goes on.
  for (uint64_t i = 0; i < dynamicCount; ++i) {
    std::string damaged = bytes;
    auto d = At<Elf64_Dyn>(damaged, dynamic + i * sizeof(Elf64_Dyn));
    if (d.d_tag == DT_NULL) break;
    const bool addressOrSize = d.d_tag == DT_STRTAB || d.d_tag == DT_SYMTAB || d.d_tag == DT_RELA ||
                               d.d_tag == DT_RELASZ || d.d_tag == DT_JMPREL || d.d_tag == DT_GNU_HASH ||
                               d.d_tag == DT_VERNEED || d.d_tag == DT_VERDEF || d.d_tag == DT_INIT_ARRAY ||
                               d.d_tag == DT_STRSZ || d.d_tag == DT_NEEDED || d.d_tag == DT_SONAME;
    d.d_un.d_val = 0x7fff00000000ull;
    Put(damaged, dynamic + i * sizeof(Elf64_Dyn), d);
    check(damaged, addressOrSize, "dynamic entry " + std::to_string(i) + " tag " + std::to_string(d.d_tag));
  }
  // Relocations written outside the library, or pointing outside it.
  for (int field = 0; field < 2; ++field) {
    for (uint64_t n = 0; n < 3; ++n) {
      std::string damaged = bytes;
      auto r = At<Elf64_Rela>(damaged, rela + n * sizeof(Elf64_Rela));
      const bool relative = ELF64_R_TYPE(r.r_info) == R_X86_64_RELATIVE;
      if (field == 0) r.r_offset = 0x7fff00000000ull;
      if (field == 1) r.r_addend = 0x7fff00000000ll;
      Put(damaged, rela + n * sizeof(Elf64_Rela), r);
      check(damaged, field == 0 || relative, "relocation " + std::to_string(n) + " field " + std::to_string(field));
    }
  }
  fs::remove_all(dir);
}

TEST(SharedModule, APipeInTheLibrarysPlaceIsRefusedAtOnce) {
  const fs::path fifo = fs::temp_directory_path() / ("shared-module-fifo-" + std::to_string(::getpid()) + ".so");
  fs::remove(fifo);
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  // Run in a child that a generous alarm ends: a wait on the pipe fails the test, not hangs it.
  const pid_t child = ::fork();
  if (child == 0) {
    ::alarm(30);
    std::string error;
    void* handle = platform::OpenSharedModule(fifo.string(), &error);
    ::_exit(!handle && error.find("pipe") != std::string::npos ? 0 : 1);
  }
  int status = 0;
  ::waitpid(child, &status, 0);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
  fs::remove(fifo);
}

}  // namespace
