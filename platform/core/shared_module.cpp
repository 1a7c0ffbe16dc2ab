#include "platform/core/shared_module.h"

#include "platform/core/file_checks.h"
#include "platform/core/sha256.h"

#include <dlfcn.h>
#include <elf.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace platform {

namespace {

static_assert(sizeof(void*) == 8, "the check reads 64-bit ELF headers");

#if defined(__x86_64__)
constexpr uint16_t kOwnMachine = EM_X86_64;
#elif defined(__aarch64__)
constexpr uint16_t kOwnMachine = EM_AARCH64;
#else
constexpr uint16_t kOwnMachine = EM_NONE;  // not checked
#endif

class Descriptor {
 public:
  explicit Descriptor(int fd) : fd_(fd) {}
  ~Descriptor() {
    if (fd_ >= 0) ::close(fd_);
  }
  Descriptor(const Descriptor&) = delete;
  Descriptor& operator=(const Descriptor&) = delete;
  int get() const { return fd_; }

 private:
  int fd_;
};

bool ReadAt(int fd, void* out, size_t size, uint64_t offset) {
  auto* bytes = static_cast<char*>(out);
  while (size > 0) {
    const ssize_t n = ::pread(fd, bytes, size, static_cast<off_t>(offset));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    bytes += n;
    size -= static_cast<size_t>(n);
    offset += static_cast<uint64_t>(n);
  }
  return true;
}

// True when [offset, offset + size) lies inside a file of `length` bytes.
bool Inside(uint64_t offset, uint64_t size, uint64_t length) { return offset <= length && size <= length - offset; }

// The file the digest of `path` lies beside: the one a link leads to.
std::string DigestPathOf(const std::string& path) {
  char* real = ::realpath(path.c_str(), nullptr);
  std::string target = real ? real : path;
  std::free(real);
  return target + kDigestSuffix;
}

// The 64 hexadecimal digits that open a digest file (as sha256sum writes it:
// the digest, two blanks, the file's name), or empty when it has none.
std::string RecordedDigest(const std::string& digestPath, std::string* problem) {
  const Descriptor file(OpenFileToRead(digestPath));
  if (file.get() < 0) {
    *problem = errno == ENOENT ? "its digest file " + digestPath +
                                     " is missing: whether the library is whole cannot be told; install it again"
                               : "its digest file " + digestPath + " cannot be read (" + std::strerror(errno) + ")";
    return {};
  }
  char text[64];
  std::string digest;
  if (ReadAt(file.get(), text, sizeof text, 0)) {
    digest.assign(text, sizeof text);
    for (char& c : digest) c = char(c >= 'A' && c <= 'F' ? c - 'A' + 'a' : c);
  }
  if (digest.size() != 64 || digest.find_first_not_of("0123456789abcdef") != std::string::npos) {
    *problem = "its digest file " + digestPath + " is damaged (no SHA-256 digest in it)";
    return {};
  }
  return digest;
}

// The SHA-256 digest of the whole file, or empty when it cannot be read.
std::string FileDigest(int fd, uint64_t length) {
  Sha256 sha;
  std::vector<char> buffer(1 << 20);
  for (uint64_t at = 0; at < length;) {
    const size_t want = size_t(std::min<uint64_t>(buffer.size(), length - at));
    if (!ReadAt(fd, buffer.data(), want, at)) return {};
    sha.Add(buffer.data(), want);
    at += want;
  }
  return ToHex(sha.Finish());
}

}  // namespace

std::string SharedModuleProblem(const std::string& path) {
  // Never waits: a pipe in the library's place is refused, not read.
  const Descriptor file(OpenFileToRead(path));
  if (file.get() < 0) {
    if (const char* kind = NonFileKind(path)) return std::string("not a regular file but ") + kind;
    return std::strerror(errno);
  }
  struct stat st {};
  if (::fstat(file.get(), &st) != 0) return std::strerror(errno);
  const auto length = static_cast<uint64_t>(st.st_size);

  Elf64_Ehdr header{};
  if (!ReadAt(file.get(), &header, sizeof header, 0)) return "the file is too short to be a library";
  if (std::memcmp(header.e_ident, ELFMAG, SELFMAG) != 0) return "not a library (no ELF header)";
  if (header.e_ident[EI_CLASS] != ELFCLASS64 || header.e_ident[EI_DATA] != ELFDATA2LSB ||
      (kOwnMachine != EM_NONE && header.e_machine != kOwnMachine)) {
    return "a library for another kind of machine";
  }
  if (header.e_type != ET_DYN) return "not a shared library";
  if (header.e_phentsize != sizeof(Elf64_Phdr) || header.e_phnum == 0 ||
      !Inside(header.e_phoff, uint64_t(header.e_phnum) * sizeof(Elf64_Phdr), length)) {
    return "the file is cut short or damaged (its program headers are missing)";
  }
  std::vector<Elf64_Phdr> segments(header.e_phnum);
  if (!ReadAt(file.get(), segments.data(), segments.size() * sizeof(Elf64_Phdr), header.e_phoff)) {
    return "the file could not be read";
  }
  for (const Elf64_Phdr& s : segments) {
    if ((s.p_type == PT_LOAD || s.p_type == PT_DYNAMIC || s.p_type == PT_INTERP || s.p_type == PT_NOTE) &&
        !Inside(s.p_offset, s.p_filesz, length)) {
      return "the file is cut short or damaged (" + std::to_string(length) + " bytes, its segments need " +
             std::to_string(s.p_offset + s.p_filesz) + ")";
    }
  }
  // The linker puts the section headers last: a file cut anywhere loses them,
  // even where what the loader maps is still whole.
  if (header.e_shnum != 0 && (header.e_shentsize != sizeof(Elf64_Shdr) ||
                              !Inside(header.e_shoff, uint64_t(header.e_shnum) * sizeof(Elf64_Shdr), length))) {
    return "the file is cut short or damaged (its section headers are missing)";
  }
  // Damage inside what the headers describe (a table, code) would end the
  // program in the loader, which trusts what it maps: the whole file is
  // compared with the digest the build recorded beside it.
  std::string problem;
  const std::string digestPath = DigestPathOf(path);
  const std::string recorded = RecordedDigest(digestPath, &problem);
  if (recorded.empty()) return problem;
  const std::string actual = FileDigest(file.get(), length);
  if (actual.empty()) return "the file could not be read";
  if (actual != recorded) return "the file is damaged (its content differs from the digest in " + digestPath + ")";
  return {};
}

void* OpenSharedModule(const std::string& path, std::string* error) {
  const std::string problem = SharedModuleProblem(path);
  if (!problem.empty()) {
    if (error) *error = problem;
    return nullptr;
  }
  void* handle = ::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!handle && error) {
    const char* e = ::dlerror();
    *error = e ? e : "unknown error";
  }
  return handle;
}

void* FindSymbol(void* library, const char* name) { return library ? ::dlsym(library, name) : nullptr; }

void* OpenSystemLibrary(const char* soname) { return ::dlopen(soname, RTLD_NOW | RTLD_LOCAL); }

}  // namespace platform
