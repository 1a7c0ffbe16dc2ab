#include "platform/core/shared_module.h"

#include <dlfcn.h>
#include <elf.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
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

}  // namespace

std::string SharedModuleProblem(const std::string& path) {
  const Descriptor file(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
  if (file.get() < 0) return std::strerror(errno);
  struct stat st {};
  if (::fstat(file.get(), &st) != 0) return std::strerror(errno);
  if (!S_ISREG(st.st_mode)) return "not a regular file";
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
