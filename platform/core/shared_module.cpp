#include "platform/core/shared_module.h"

#include "platform/core/file_checks.h"

#include <dlfcn.h>
#include <elf.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <algorithm>
#include <cstring>
#include <type_traits>
#include <utility>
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

// The loader trusts what the dynamic section says: tables it reads at the
// addresses given, relocations it writes where they point, constructors it
// calls. A library whose length is right but whose inside is damaged would end
// the program in the loader; what the loader relies on is checked here first.
class Image {
 public:
  Image(int fd, uint64_t length, const std::vector<Elf64_Phdr>& segments) : fd_(fd), length_(length) {
    for (const Elf64_Phdr& s : segments) {
      if (s.p_type == PT_LOAD) loads_.push_back(s);
      if (s.p_type == PT_LOAD) span_ = std::max(span_, s.p_vaddr + s.p_memsz);
    }
  }
  uint64_t Span() const { return span_; }
  const std::vector<Elf64_Phdr>& Loads() const { return loads_; }

  // The file offset of [address, address + size) when it lies in what one
  // segment loads from the file.
  bool FileOffset(uint64_t address, uint64_t size, uint64_t* offset) const {
    for (const Elf64_Phdr& s : loads_) {
      if (address >= s.p_vaddr && Inside(address - s.p_vaddr, size, s.p_filesz)) {
        *offset = s.p_offset + (address - s.p_vaddr);
        return Inside(*offset, size, length_);
      }
    }
    return false;
  }
  // Whether [address, address + size) lies in one segment's memory, writable
  // where asked.
  bool Mapped(uint64_t address, uint64_t size, bool writable) const {
    for (const Elf64_Phdr& s : loads_) {
      if (address >= s.p_vaddr && Inside(address - s.p_vaddr, size, s.p_memsz)) {
        return !writable || (s.p_flags & PF_W) != 0;
      }
    }
    return false;
  }
  template <typename T>
  bool ReadTable(uint64_t address, uint64_t count, std::vector<T>* out) const {
    uint64_t offset = 0;
    if (count > length_ / sizeof(T) || !FileOffset(address, count * sizeof(T), &offset)) return false;
    out->resize(count);
    return count == 0 || ReadAt(fd_, out->data(), count * sizeof(T), offset);
  }
  template <typename T>
  bool Read(uint64_t address, T* out) const {
    uint64_t offset = 0;
    return FileOffset(address, sizeof(T), &offset) && ReadAt(fd_, out, sizeof(T), offset);
  }

 private:
  int fd_;
  uint64_t length_;
  uint64_t span_ = 0;
  std::vector<Elf64_Phdr> loads_;
};

// The number of dynamic symbols, from the hash tables the loader looks names
// up in; each one there must fit.
bool SymbolCount(const Image& image, uint64_t hash, uint64_t gnuHash, uint64_t* count) {
  if (hash == 0 && gnuHash == 0) return false;
  uint64_t fromHash = 0;
  if (hash != 0) {
    uint32_t head[2];
    if (!image.Read(hash, &head)) return false;
    std::vector<uint32_t> table;
    if (!image.ReadTable(hash, 2 + uint64_t(head[0]) + head[1], &table)) return false;
    for (uint64_t i = 2; i < table.size(); ++i) {
      if (table[i] >= head[1]) return false;  // a bucket or chain past the symbols
    }
    fromHash = *count = head[1];
  }
  if (gnuHash == 0) return true;
  uint32_t head[4];  // buckets, first hashed symbol, bloom words, shift
  std::vector<uint64_t> bloom;
  if (!image.Read(gnuHash, &head) || head[0] == 0 || head[2] == 0 || (head[2] & (head[2] - 1)) != 0 ||
      !image.ReadTable(gnuHash + 16, head[2], &bloom)) {
    return false;
  }
  const uint64_t bucketsAt = gnuHash + 16 + uint64_t(head[2]) * 8;
  std::vector<uint32_t> buckets;
  if (!image.ReadTable(bucketsAt, head[0], &buckets)) return false;
  uint64_t last = 0;
  for (uint32_t b : buckets) {
    if (b != 0 && b < head[1]) return false;
    last = std::max<uint64_t>(last, b);
  }
  if (last == 0) {
    *count = head[1];
    return fromHash == 0 || fromHash == *count;
  }
  // Walk the last chain to its end bit.
  const uint64_t chainsAt = bucketsAt + uint64_t(head[0]) * 4;
  for (uint64_t i = last;; ++i) {
    uint32_t value = 0;
    if (i - head[1] > (1u << 24) || !image.Read(chainsAt + (i - head[1]) * 4, &value)) return false;
    if (value & 1) {
      *count = i + 1;
      return fromHash == 0 || fromHash == *count;
    }
  }
}

// A name in the string table, ended within it.
bool NameInside(const Image& image, uint64_t strtab, uint64_t strsz, uint64_t at) {
  if (at >= strsz) return false;
  std::vector<char> rest;
  const uint64_t size = std::min<uint64_t>(strsz - at, 4096);
  return image.ReadTable(strtab + at, size, &rest) && std::memchr(rest.data(), 0, rest.size()) != nullptr;
}

// The symbol a relocation names: its entry within what the file loads, its
// name within the string table. (The hash tables need not count the symbols
// only relocations name.)
bool SymbolFits(const Image& image, uint64_t symtab, uint64_t index, uint64_t symbols, uint64_t strsz) {
  if (index < symbols) return true;
  Elf64_Sym sym{};
  return index < (uint64_t(1) << 32) && image.Read(symtab + index * sizeof(Elf64_Sym), &sym) && sym.st_name < strsz;
}

bool RelocationsFit(const Image& image, uint64_t at, uint64_t size, uint64_t symtab, uint64_t symbols,
                    uint64_t strsz, bool textRel) {
  if (size == 0) return true;
  if (at == 0 || size % sizeof(Elf64_Rela) != 0) return false;
  std::vector<Elf64_Rela> relocations;
  if (!image.ReadTable(at, size / sizeof(Elf64_Rela), &relocations)) return false;
  for (const Elf64_Rela& r : relocations) {
    const uint64_t type = ELF64_R_TYPE(r.r_info);
    if (type == 0) continue;
    if (!SymbolFits(image, symtab, ELF64_R_SYM(r.r_info), symbols, strsz) || !image.Mapped(r.r_offset, 8, !textRel)) {
      return false;
    }
#if defined(__x86_64__)
    // What a relocation of the image's own addresses points at is in the image (or just past its end).
    if ((type == R_X86_64_RELATIVE || type == R_X86_64_IRELATIVE) && uint64_t(r.r_addend) > image.Span()) return false;
#endif
  }
  return true;
}

// Packed relative relocations: an address, then bitmaps of the 63 words after it.
bool PackedRelocationsFit(const Image& image, uint64_t at, uint64_t size, bool textRel) {
  if (size == 0) return true;
  std::vector<uint64_t> entries;
  if (at == 0 || size % 8 != 0 || !image.ReadTable(at, size / 8, &entries)) return false;
  uint64_t base = 0;
  for (const uint64_t entry : entries) {
    if ((entry & 1) == 0) {
      if (!image.Mapped(entry, 8, !textRel)) return false;
      base = entry + 8;
      continue;
    }
    for (uint64_t bits = entry >> 1, where = base; bits != 0; bits >>= 1, where += 8) {
      if ((bits & 1) != 0 && !image.Mapped(where, 8, !textRel)) return false;
    }
    base += 63 * 8;
  }
  return true;
}

template <typename Head, typename Aux>
bool VersionsFit(const Image& image, uint64_t at, uint64_t count, uint64_t strtab, uint64_t strsz) {
  for (uint64_t n = 0; n < count; ++n) {
    Head head{};
    if (count > 4096 || !image.Read(at, &head)) return false;
    uint64_t aux = at;
    uint32_t auxCount = 0, auxNext = 0, next = 0;
    if constexpr (std::is_same_v<Head, Elf64_Verneed>) {
      if (!NameInside(image, strtab, strsz, head.vn_file)) return false;
      auxCount = head.vn_cnt, auxNext = head.vn_aux, next = head.vn_next;
    } else {
      auxCount = head.vd_cnt, auxNext = head.vd_aux, next = head.vd_next;
    }
    for (uint32_t i = 0; i < auxCount; ++i) {
      Aux entry{};
      aux += auxNext;
      if (!image.Read(aux, &entry)) return false;
      if constexpr (std::is_same_v<Aux, Elf64_Vernaux>) {
        if (!NameInside(image, strtab, strsz, entry.vna_name)) return false;
        auxNext = entry.vna_next;
      } else {
        if (!NameInside(image, strtab, strsz, entry.vda_name)) return false;
        auxNext = entry.vda_next;
      }
    }
    if (next == 0) return n + 1 == count;
    at += next;
  }
  return true;
}

std::string DynamicProblem(int fd, uint64_t length, const std::vector<Elf64_Phdr>& segments) {
  const Image image(fd, length, segments);
  const Elf64_Phdr* dynamicHeader = nullptr;
  for (const Elf64_Phdr& s : segments) {
    if (s.p_type == PT_DYNAMIC) dynamicHeader = &s;
  }
  if (image.Loads().empty() || !dynamicHeader) return "no loadable segments or no dynamic section";
  for (const Elf64_Phdr& s : image.Loads()) {
    if (s.p_filesz > s.p_memsz || (s.p_align > 1 && ((s.p_align & (s.p_align - 1)) != 0 ||
                                                     (s.p_vaddr - s.p_offset) % s.p_align != 0))) {
      return "a segment that cannot be loaded";
    }
  }
  std::vector<Elf64_Dyn> entries(dynamicHeader->p_filesz / sizeof(Elf64_Dyn));
  if (entries.empty() || !ReadAt(fd, entries.data(), entries.size() * sizeof(Elf64_Dyn), dynamicHeader->p_offset)) {
    return "its dynamic section is missing";
  }
  uint64_t value[DT_NUM] = {};
  uint64_t gnuHash = 0, verneed = 0, verneedCount = 0, verdef = 0, verdefCount = 0, versym = 0;
  std::vector<uint64_t> names;
  bool ended = false;
  for (const Elf64_Dyn& d : entries) {
    if (d.d_tag == DT_NULL) {
      ended = true;
      break;
    }
    if (d.d_tag == DT_NEEDED || d.d_tag == DT_SONAME || d.d_tag == DT_RPATH || d.d_tag == DT_RUNPATH) {
      names.push_back(d.d_un.d_val);
    } else if (d.d_tag >= 0 && d.d_tag < DT_NUM) {
      value[d.d_tag] = d.d_un.d_val;
    } else if (d.d_tag == DT_GNU_HASH) {
      gnuHash = d.d_un.d_ptr;
    } else if (d.d_tag == DT_VERNEED) {
      verneed = d.d_un.d_ptr;
    } else if (d.d_tag == DT_VERNEEDNUM) {
      verneedCount = d.d_un.d_val;
    } else if (d.d_tag == DT_VERDEF) {
      verdef = d.d_un.d_ptr;
    } else if (d.d_tag == DT_VERDEFNUM) {
      verdefCount = d.d_un.d_val;
    } else if (d.d_tag == DT_VERSYM) {
      versym = d.d_un.d_ptr;
    }
  }
  if (!ended) return "its dynamic section has no end";
  const uint64_t strtab = value[DT_STRTAB], strsz = value[DT_STRSZ];
  uint64_t offset = 0;
  if (strtab == 0 || !image.FileOffset(strtab, strsz, &offset)) return "its string table lies outside the file";
  for (uint64_t name : names) {
    if (!NameInside(image, strtab, strsz, name)) return "a library name outside its string table";
  }
  uint64_t symbols = 0;
  if (!SymbolCount(image, value[DT_HASH], gnuHash, &symbols)) return "its symbol hash table";
  if ((value[DT_SYMENT] != 0 && value[DT_SYMENT] != sizeof(Elf64_Sym))) return "its symbol table";
  std::vector<Elf64_Sym> table;
  if (value[DT_SYMTAB] == 0 || !image.ReadTable(value[DT_SYMTAB], symbols, &table)) return "its symbol table";
  for (const Elf64_Sym& sym : table) {
    if (sym.st_name >= std::max<uint64_t>(strsz, 1)) return "a symbol name outside its string table";
    if (sym.st_shndx != SHN_UNDEF && sym.st_shndx < SHN_LORESERVE && ELF64_ST_TYPE(sym.st_info) != STT_TLS &&
        sym.st_value > image.Span()) {
      return "a symbol outside the library";
    }
  }
  std::vector<uint16_t> versions;
  if (versym != 0 && !image.ReadTable(versym, symbols, &versions)) return "its symbol versions";
  if (verneed != 0 && !VersionsFit<Elf64_Verneed, Elf64_Vernaux>(image, verneed, verneedCount, strtab, strsz)) {
    return "its needed versions";
  }
  if (verdef != 0 && !VersionsFit<Elf64_Verdef, Elf64_Verdaux>(image, verdef, verdefCount, strtab, strsz)) {
    return "its defined versions";
  }
  const bool textRel = value[DT_TEXTREL] != 0;
  if ((value[DT_RELAENT] != 0 && value[DT_RELAENT] != sizeof(Elf64_Rela)) || value[DT_REL] != 0 ||
      (value[DT_PLTREL] != 0 && value[DT_PLTREL] != DT_RELA) ||
      !RelocationsFit(image, value[DT_RELA], value[DT_RELASZ], value[DT_SYMTAB], symbols, strsz, textRel) ||
      !RelocationsFit(image, value[DT_JMPREL], value[DT_PLTRELSZ], value[DT_SYMTAB], symbols, strsz, textRel)) {
    return "its relocations";
  }
#ifdef DT_RELR
  if ((value[DT_RELRENT] != 0 && value[DT_RELRENT] != 8) ||
      !PackedRelocationsFit(image, value[DT_RELR], value[DT_RELRSZ], textRel)) return "its relocations";
#endif
  // What the loader calls as the library starts and ends.
  for (const auto& [at, size] : {std::pair{value[DT_INIT_ARRAY], value[DT_INIT_ARRAYSZ]},
                                 std::pair{value[DT_FINI_ARRAY], value[DT_FINI_ARRAYSZ]},
                                 std::pair{value[DT_PREINIT_ARRAY], value[DT_PREINIT_ARRAYSZ]}}) {
    if (size != 0 && (size % 8 != 0 || !image.Mapped(at, size, false))) return "its constructor table";
  }
  for (const uint64_t function : {value[DT_INIT], value[DT_FINI]}) {
    if (function != 0 && !image.Mapped(function, 1, false)) return "its start or end function";
  }
  return {};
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
  const std::string inside = DynamicProblem(file.get(), length, segments);
  return inside.empty() ? inside : "the file is damaged (" + inside + ")";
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
