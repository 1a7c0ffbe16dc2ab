// The scrambler that hides every string stored in a document, and the 64-bit
// string hash the document's integrity value is built from. Both work on UTF-16
// units, never allocate and never read past `count` units.
#pragma once

#include <cstdint>

#include "platform/core/hresult.h"

namespace nsTolvar {

// Exchanges, for each unit i, the bits of mask (key byte (i mod 4) + i) mod 256
// between its high and low byte. Its own inverse. E_POINTER for a null buffer,
// E_INVALIDARG for count 0 or key 0 (buffer untouched in each case).
HRESULT ScrambleString(char16_t* buffer, uint32_t key, uint16_t count);

// Folds `count` units into a 64-bit value starting from `seed` in both halves.
// E_POINTER for null units, E_INVALIDARG for count 0; *out untouched then.
HRESULT HashString64(uint16_t count, const char16_t* units, uint64_t* out, uint32_t seed);

}  // namespace nsTolvar
