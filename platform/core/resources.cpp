/*
 * Looks up resources by id in the calling module's table with a linear scan. Strings come back
 * decoded from UTF-8 to UTF-16, and blobs come back as a span over the table's own bytes.
 */
#include "platform/core/resources.h"

#include "platform/core/text.h"

namespace platform {

// Modules that embed resources define a strong ModuleResources(); the rest fall back here.
__attribute__((weak)) const ResourceTable& ModuleResources() {
  // Both counts are zero, so the scans below run no iterations and report the id as missing.
  static const ResourceTable empty{nullptr, 0, nullptr, 0};
  return empty;
}

std::optional<std::u16string> LoadString(uint32_t id) {
  const ResourceTable& table = ModuleResources();
  for (size_t i = 0; i < table.stringCount; ++i) {
    // With duplicate ids the first entry in table order wins. The text is decoded again on each
    // call, and bad UTF-8 becomes U+FFFD.
    if (table.strings[i].id == id) return Utf8ToUtf16(table.strings[i].utf8);
  }
  return std::nullopt;
}

HRESULT LoadBlob(uint32_t id, std::span<const unsigned char>& out) {
  const ResourceTable& table = ModuleResources();
  for (size_t i = 0; i < table.blobCount; ++i) {
    if (table.blobs[i].id == id) {
      out = {table.blobs[i].data, table.blobs[i].size};
      return S_OK;
    }
  }
  return HRESULT_FROM_WIN32(ERROR_NOT_FOUND);
}

}  // namespace platform
