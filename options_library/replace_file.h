// Writing a file whole or not at all, through the one way of replacing a file
// (platform::AtomicFile): a temporary file beside the target, flushed, renamed
// over it, the folder flushed.
#pragma once

#include <string>
#include <string_view>

#include "platform/core/hresult.h"

namespace mendrix {

// `mode` is the file's permission (the umask applies), also when it replaces
// one. A missing folder gives 0x80070003.
HRESULT ReplaceFileWith(const std::string& path, std::string_view bytes, unsigned mode);

}  // namespace mendrix
