// Any bytes given as a downloaded package end in one of the three results, and
// whatever is written stays a plain file directly in the destination folder,
// within the limits.
#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "foundation/zip_extract.h"
#include "platform/core/text.h"

namespace {

constexpr nsTolvar::ZipExtractLimits kLimits{64, 1 << 20};

struct Folders {
  std::string root, dest, zip;
  Folders() {
    const char* tmp = std::getenv("TMPDIR");
    std::string tmpl = std::string(tmp && *tmp ? tmp : "/tmp") + "/zipfuzz-XXXXXX";
    if (!mkdtemp(tmpl.data())) std::abort();
    root = tmpl;
    dest = root + "/dest";
    zip = root + "/package.zip";
    if (mkdir(dest.c_str(), 0700) != 0) std::abort();
  }
  ~Folders() {
    unlink(zip.c_str());
    rmdir(dest.c_str());
    rmdir(root.c_str());
  }
};

// Checks and empties the destination folder; returns the bytes found there.
uint64_t CheckAndEmpty(const std::string& dest) {
  uint64_t bytes = 0;
  DIR* dir = opendir(dest.c_str());
  if (!dir) __builtin_trap();
  while (dirent* e = readdir(dir)) {
    const std::string name = e->d_name;
    if (name == "." || name == "..") continue;
    const std::string path = dest + "/" + name;
    struct stat st {};
    if (lstat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) __builtin_trap();
    bytes += static_cast<uint64_t>(st.st_size);
    unlink(path.c_str());
  }
  closedir(dir);
  return bytes;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const Folders folders;
  FILE* f = std::fopen(folders.zip.c_str(), "wb");
  if (!f) std::abort();
  if (size && std::fwrite(data, 1, size, f) != size) std::abort();
  std::fclose(f);

  const HRESULT hr = nsTolvar::ExtractZipPackage(platform::Utf8ToUtf16(folders.dest).c_str(),
                                                 platform::Utf8ToUtf16(folders.zip).c_str(), kLimits);
  if (hr != S_OK && hr != E_FAIL && hr != HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND)) __builtin_trap();
  if (CheckAndEmpty(folders.dest) > kLimits.maxTotalBytes) __builtin_trap();
  // Nothing may land beside the destination folder.
  DIR* dir = opendir(folders.root.c_str());
  int entries = 0;
  while (readdir(dir)) ++entries;
  closedir(dir);
  if (entries != 4) __builtin_trap();  // ".", "..", dest, package.zip
  return 0;
}
