// Damage done to a copy of a shared library, of the kinds a bad disk, a broken
// copy or a faulty download leaves inside a file whose length is still right.
#pragma once

#include <elf.h>

#include <cstdint>
#include <cstring>
#include <random>
#include <string>
#include <string_view>
#include <vector>

namespace library_damage {

// Each kind by name. "spot0" to "spot9": 4 KB of random bytes at one of ten
// places spread over the file.
inline std::vector<std::string> Kinds() {
  std::vector<std::string> kinds{"relocations", "symbols", "code", "random64k", "dynamic", "strings", "headers"};
  for (int i = 0; i < 10; ++i) kinds.push_back("spot" + std::to_string(i));
  return kinds;
}

namespace detail {

template <typename T>
T At(const std::string& bytes, uint64_t offset) {
  T value{};
  if (offset + sizeof value <= bytes.size()) std::memcpy(&value, bytes.data() + offset, sizeof value);
  return value;
}

// The file range of the section called `name`, or {0, 0}.
inline std::pair<uint64_t, uint64_t> Section(const std::string& bytes, std::string_view name) {
  const auto header = At<Elf64_Ehdr>(bytes, 0);
  if (header.e_shoff == 0 || header.e_shstrndx >= header.e_shnum) return {0, 0};
  const auto names = At<Elf64_Shdr>(bytes, header.e_shoff + uint64_t(header.e_shstrndx) * sizeof(Elf64_Shdr));
  for (int i = 0; i < header.e_shnum; ++i) {
    const auto s = At<Elf64_Shdr>(bytes, header.e_shoff + uint64_t(i) * sizeof(Elf64_Shdr));
    const uint64_t at = names.sh_offset + s.sh_name;
    if (at < bytes.size() && std::string_view(bytes.data() + at) == name && s.sh_type != SHT_NOBITS) {
      return {s.sh_offset, s.sh_size};
    }
  }
  return {0, 0};
}

inline void Random(std::string& bytes, uint64_t at, uint64_t size, unsigned seed) {
  std::mt19937 random(seed);
  for (uint64_t i = at; i < at + size && i < bytes.size(); ++i) bytes[i] = char(random());
}

}  // namespace detail

// `bytes` damaged by `kind`; false when the library has nothing of that kind.
inline bool Damage(std::string& bytes, const std::string& kind) {
  using namespace detail;
  const char* section = kind == "relocations" ? ".rela.dyn"
                        : kind == "symbols"   ? ".dynsym"
                        : kind == "code"      ? ".text"
                        : kind == "dynamic"   ? ".dynamic"
                        : kind == "strings"   ? ".dynstr"
                                              : nullptr;
  if (section) {
    const auto [at, size] = Section(bytes, section);
    if (size == 0 || at + size > bytes.size()) return false;
    std::memset(bytes.data() + at, 0, size);
    return true;
  }
  if (kind == "headers") {
    const auto header = At<Elf64_Ehdr>(bytes, 0);
    const uint64_t size = uint64_t(header.e_phnum) * sizeof(Elf64_Phdr);
    if (size == 0 || header.e_phoff + size > bytes.size()) return false;
    std::memset(bytes.data() + header.e_phoff, 0, size);
    return true;
  }
  if (kind == "random64k") {
    if (bytes.size() < 4 * 65536) return false;
    Random(bytes, bytes.size() / 2 - 32768, 65536, 64);
    return true;
  }
  if (kind.size() == 5 && kind.compare(0, 4, "spot") == 0 && kind[4] >= '0' && kind[4] <= '9') {
    const uint64_t place = uint64_t(kind[4] - '0');
    Random(bytes, bytes.size() / 10 * place + bytes.size() / 40, 4096, unsigned(place) + 1);
    return true;
  }
  return false;
}

}  // namespace library_damage
