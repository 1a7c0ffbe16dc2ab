#include "options_library/replace_file.h"

#include "platform/core/atomic_file.h"

namespace mendrix {

HRESULT ReplaceFileWith(const std::string& path, std::string_view bytes, unsigned mode) {
  return platform::WriteFileAtomically(path, bytes, {.newMode = mode, .forceMode = true});
}

}  // namespace mendrix
