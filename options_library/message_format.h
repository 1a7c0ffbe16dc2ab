// Inserts of the string table's message format: %1 .. %9, optionally with a
// printf type ("%1!d!"), and %% for a percent sign.
#pragma once

#include <string>
#include <vector>

namespace mendrix {

std::u16string FormatMessageText(std::u16string_view format, const std::vector<std::u16string>& inserts);

// The string `id` of the library's table with its inserts filled.
std::u16string FormatString(uint32_t id, const std::vector<std::u16string>& inserts);

}  // namespace mendrix
