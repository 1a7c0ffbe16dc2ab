// Feeds arbitrary bytes to the catalogue reader: every entry it keeps must name
// a group and a title that are safe file names, and a remote name without
// control characters.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "studio/document/templates/template_catalogue.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace studio::document::templates;
  const TemplateCatalogue cat = ParseTemplateCatalogue(std::string_view(reinterpret_cast<const char*>(data), size));
  if (!cat.hasMarker && !cat.entries.empty()) std::abort();
  for (const TemplateCatalogEntry& e : cat.entries) {
    if (e.operation != '+' && e.operation != '-') std::abort();
    if (!IsSafeTemplateName(e.group) || !IsSafeTemplateName(e.title)) std::abort();
    if (e.group.find('/') != std::string::npos || e.title.find("..") != std::string::npos) std::abort();
    for (const char c : e.remoteName) {
      if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) std::abort();
    }
  }
  for (size_t i = 1; i < cat.refusedLines.size(); ++i) {
    if (cat.refusedLines[i] <= cat.refusedLines[i - 1]) std::abort();
  }
  return 0;
}
