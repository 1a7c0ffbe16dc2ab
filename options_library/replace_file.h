// Writing a file whole or not at all: the bytes go to a temporary file beside
// the target, which replaces the target only once it is complete.
#pragma once

#include <string>
#include <string_view>

#include "platform/core/hresult.h"

namespace mendrix {

// `mode` is the new file's permission. A missing folder gives 0x80070003.
HRESULT ReplaceFileWith(const std::string& path, std::string_view bytes, unsigned mode);

}  // namespace mendrix
