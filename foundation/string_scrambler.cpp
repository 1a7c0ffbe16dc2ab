/*
 * Scrambles UTF-16 strings in place by swapping masked bits between the two bytes of each unit,
 * and folds units into a 64-bit hash.
 */
#include "foundation/string_scrambler.h"

namespace nsTolvar {

HRESULT ScrambleString(char16_t* buffer, uint32_t key, uint16_t count) {
  if (!buffer) return E_POINTER;
  if (count == 0 || key == 0) return E_INVALIDARG;
  for (uint32_t i = 0; i < count; ++i) {
    const uint32_t keyByte = (key >> (8 * (i % 4))) & 0xFF;
    const uint32_t m = (keyByte + i) & 0xFF;
    const uint32_t unit = buffer[i];
    const uint32_t high = unit >> 8;
    const uint32_t low = unit & 0xFF;
    // Where a mask bit is set, the two bytes trade that bit: 0x1234 with mask 0x0F becomes 0x1432.
    const uint32_t newHigh = (high & ~m) | (low & m);
    const uint32_t newLow = (low & ~m) | (high & m);
    buffer[i] = static_cast<char16_t>(((newHigh & 0xFF) << 8) | (newLow & 0xFF));
  }
  return S_OK;
}

HRESULT HashString64(uint16_t count, const char16_t* units, uint64_t* out, uint32_t seed) {
  if (!units) return E_POINTER;
  if (count == 0) return E_INVALIDARG;
  uint32_t low = seed;
  uint32_t high = seed;
  for (uint32_t i = 0; i < count; ++i) {
    // The unit is shifted by 0, 8, 16 or 24 bits in turn, and bits past 31 are lost. A value whose
    // bit 31 is set flips the whole high half.
    const uint32_t v = static_cast<uint32_t>(units[i]) << (8 * (i % 4));
    low ^= v;
    if (v & 0x80000000u) high = ~high;
  }
  *out = (static_cast<uint64_t>(high) << 32) | low;
  return S_OK;
}

}  // namespace nsTolvar
