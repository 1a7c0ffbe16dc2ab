// Per-module string tables and binary resources, compiled into each program or
// library from resources/<deliverable>/ at build time.
//
// A folder of resources holds:
//   strings.txt   one "ID<TAB>text" per line (UTF-8; \n, \t and \\ are escapes;
//                 lines starting with '#' are comments)
//   <ID>[-name].<ext>  any other file whose name starts with a number is a blob
//                 with that id (effect source, pictures, ribbon and dialog files)
//
// prismadel_embed_resources(<target> <folder>) in CMake links one folder into a
// target. Each module (program, shared library, test) sees only its own table,
// just as each module's handle selects its own resources.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>

#include "platform/core/hresult.h"

namespace platform {

struct ResourceString {
  uint32_t id;
  const char* utf8;
};

struct ResourceBlob {
  uint32_t id;
  const unsigned char* data;
  size_t size;
  const char* name;  // the file name it was made from
};

struct ResourceTable {
  const ResourceString* strings;
  size_t stringCount;
  const ResourceBlob* blobs;
  size_t blobCount;
};

// The table of the calling module. Modules without resources get an empty one.
const ResourceTable& ModuleResources();

// The string with this id, or nullopt when the module has none.
std::optional<std::u16string> LoadString(uint32_t id);

// The bytes of a blob, or HRESULT_FROM_WIN32(ERROR_NOT_FOUND) for a missing id.
HRESULT LoadBlob(uint32_t id, std::span<const unsigned char>& out);

}  // namespace platform
