// The text form of one stored value: a single line in the registry-export
// syntax ("Name"=dword:0000001e, @=hex(b):..), so a person can read and edit
// it, yet every value reads back byte for byte as it was written.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace platform::registry {

// The largest value file the store writes or reads: 64 MiB of text, which holds
// a little over 21 MiB of data written in hex.
inline constexpr size_t kMaxValueFileBytes = size_t{64} << 20;

struct StoredValue {
  std::u16string name;  // "" is the key's default value, written as @
  uint32_t type = 0;
  std::string data;     // raw bytes
};

// One line ending with '\n'. Text data is written as a quoted string only when
// reading it back gives exactly the same bytes; otherwise as hex(1):.
std::string FormatValueFile(const StoredValue& value);

// Parses what FormatValueFile wrote (also hex: for binary and a missing final
// newline, as people write it). nullopt for anything else.
std::optional<StoredValue> ParseValueFile(std::string_view text);

}  // namespace platform::registry
