// File names of keys and values. Names compare without regard to ASCII case,
// so a file name is built from the lower-cased name: letters, digits and a few
// safe marks stay, every other unit becomes %XX (ASCII) or %uXXXX. A leading
// '.' is escaped (dot files are the store's own: .name, .tmp, .v) and so is a
// key name's trailing ".v" (value files end with it). A name whose escaped form
// would not fit a file name becomes "~" and a hash of the lower-cased name.
#pragma once

#include <string>
#include <string_view>

namespace platform::registry {

inline constexpr size_t kMaxKeyNameLength = 255;
inline constexpr size_t kMaxValueNameLength = 16383;

// False for names the store refuses: embedded NUL, '/', a lone surrogate,
// "." and "..", or longer than the limit. Key names also may not hold '\'
// (it separates the components of a key path) or be empty.
bool IsValidKeyName(std::u16string_view name);
bool IsValidValueName(std::u16string_view name);

std::string KeyFileName(std::u16string_view name);
std::string ValueFileName(std::u16string_view name);

// The key name a folder stands for when its .name file is missing (a folder a
// person made by hand): the %-escapes undone.
std::u16string UnescapeFileName(std::string_view fileName);

inline constexpr const char* kKeyNameFile = ".name";
inline constexpr const char* kValueSuffix = ".v";

}  // namespace platform::registry
