// A shared library cut short or damaged inside is refused with a reason before
// the loader maps it: mapped, it would end the program with a bus error or a
// crash in the loader. What is whole is what the digest beside it says.
#include <dlfcn.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>
#include <gtest/gtest.h>

#include "library_damage.h"
#include "platform/core/sha256.h"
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

std::string Digest(const std::string& bytes) {
  platform::Sha256 sha;
  sha.Add(bytes.data(), bytes.size());
  return platform::ToHex(sha.Finish());
}

// The digest file beside `library`, as the build writes it, of `bytes`.
void RecordDigest(const fs::path& library, const std::string& bytes) {
  std::ofstream(library.string() + ".sha256") << Digest(bytes) << "  " << library.filename().string() << "\n";
}

TEST(Sha256, KnownDigests) {
  EXPECT_EQ(Digest(""), "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");
  EXPECT_EQ(Digest("abc"), "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
  EXPECT_EQ(Digest("abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq"),
            "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1");
  // A million times "a", added in pieces of every size across block ends.
  platform::Sha256 sha;
  const std::string a(1000, 'a');
  size_t added = 0;
  for (size_t piece = 1; added < 1000000; piece = piece % 131 + 1) {
    const size_t n = std::min(piece, 1000000 - added);
    sha.Add(a.data(), n);
    added += n;
  }
  EXPECT_EQ(platform::ToHex(sha.Finish()), "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0");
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
    RecordDigest(copy, bytes);  // the whole library's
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

// Each kind of damage inside a library whose length is right, its digest
// beside it: refused with a reason, never ended in the loader. The whole copy
// loads; so does one reached through a link (its digest lies beside the file
// the link leads to). A library without its digest, or with a digest file
// that holds none, is refused: whether it is whole cannot be told.
TEST(SharedModule, ALibraryDamagedInsideIsRefusedWithAReasonAndNeverEndsTheProgram) {
  const std::string library = SystemLibrary();
  ASSERT_FALSE(library.empty());
  std::ifstream in(library, std::ios::binary);
  const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::string pattern = (fs::temp_directory_path() / "shared-module-XXXXXX").string();
  ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
  const fs::path dir = pattern;

  const fs::path whole = dir / "whole.so";
  std::ofstream(whole, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  RecordDigest(whole, bytes);
  EXPECT_EQ(platform::SharedModuleProblem(whole.string()), "");
  EXPECT_EQ(LoadInChild(whole.string()), kLoaded);
  fs::create_directories(dir / "link");
  fs::create_symlink(whole, dir / "link" / "whole.so");
  EXPECT_EQ(LoadInChild((dir / "link" / "whole.so").string()), kLoaded);

  for (const std::string& kind : library_damage::Kinds()) {
    SCOPED_TRACE(kind);
    std::string damaged = bytes;
    ASSERT_TRUE(library_damage::Damage(damaged, kind));
    ASSERT_NE(damaged, bytes);
    const fs::path copy = dir / ("damaged-" + kind + ".so");
    std::ofstream(copy, std::ios::binary).write(damaged.data(), static_cast<std::streamsize>(damaged.size()));
    RecordDigest(copy, bytes);
    EXPECT_EQ(LoadInChild(copy.string()), kRefused);
    EXPECT_NE(platform::SharedModuleProblem(copy.string()).find("damaged"), std::string::npos)
        << platform::SharedModuleProblem(copy.string());
  }

  const fs::path unrecorded = dir / "unrecorded.so";
  fs::copy_file(whole, unrecorded);
  EXPECT_EQ(LoadInChild(unrecorded.string()), kRefused);
  EXPECT_NE(platform::SharedModuleProblem(unrecorded.string()).find("unrecorded.so.sha256 is missing"),
            std::string::npos);
  std::ofstream(unrecorded.string() + ".sha256") << "not a digest\n";
  EXPECT_NE(platform::SharedModuleProblem(unrecorded.string()).find("unrecorded.so.sha256 is damaged"),
            std::string::npos);
  fs::remove_all(dir);
}

// A library of some 3 MiB, larger than the pieces the check reads at a time,
// its digest recorded by the build as the options library's is: it loads as
// built, and damage at any of ten places over it (most past the first MiB,
// inside the table the loader maps) or in its very last byte is refused.
TEST(SharedModule, DamageAnywhereInALargeLibraryIsRefused) {
  const fs::path built = LARGE_MODULE;
  std::ifstream in(built, std::ios::binary);
  const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  ASSERT_GT(bytes.size(), size_t{3} << 20);
  std::ifstream recordIn(built.string() + ".sha256");
  const std::string record((std::istreambuf_iterator<char>(recordIn)), std::istreambuf_iterator<char>());
  ASSERT_EQ(record.substr(0, 64), Digest(bytes)) << "the build's record";
  std::string pattern = (fs::temp_directory_path() / "shared-module-XXXXXX").string();
  ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
  const fs::path dir = pattern;
  // A copy beside the build's own record of the library.
  auto place = [&](const std::string& name, const std::string& content) {
    const fs::path copy = dir / name;
    std::ofstream(copy, std::ios::binary).write(content.data(), static_cast<std::streamsize>(content.size()));
    std::ofstream(copy.string() + ".sha256") << record;
    return copy.string();
  };

  const std::string whole = place("whole.so", bytes);
  EXPECT_EQ(platform::SharedModuleProblem(whole), "");
  EXPECT_EQ(LoadInChild(whole), kLoaded);

  std::vector<std::string> kinds;
  for (int i = 0; i < 10; ++i) kinds.push_back("spot" + std::to_string(i));
  kinds.push_back("last-byte");
  for (const std::string& kind : kinds) {
    SCOPED_TRACE(kind);
    std::string damaged = bytes;
    if (kind == "last-byte") {
      damaged.back() = char(damaged.back() ^ 0x5A);
    } else {
      ASSERT_TRUE(library_damage::Damage(damaged, kind));
    }
    ASSERT_NE(damaged, bytes);
    const std::string copy = place("damaged-" + kind + ".so", damaged);
    EXPECT_EQ(LoadInChild(copy), kRefused);
    EXPECT_NE(platform::SharedModuleProblem(copy).find("damaged"), std::string::npos)
        << platform::SharedModuleProblem(copy);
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
