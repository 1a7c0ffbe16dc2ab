/*
 * Reads and writes LogFont's fixed face-name array, which always keeps a zero in its last unit,
 * and computes MulDiv on 64-bit magnitudes before restoring the sign.
 */
#include "platform/core/logfont.h"

#include <cstdlib>
#include <limits>

namespace platform {

std::u16string LogFont::FaceName() const {
  size_t n = 0;
  while (n < lfFaceName.size() && lfFaceName[n] != 0) ++n;
  return std::u16string(lfFaceName.data(), n);
}

bool LogFont::SetFaceName(std::u16string_view face) {
  lfFaceName.fill(0);
  // The last unit stays zero: a 40-unit face copies 31 units and returns false.
  const size_t n = std::min(face.size(), lfFaceName.size() - 1);
  for (size_t i = 0; i < n; ++i) lfFaceName[i] = face[i];
  return n == face.size();
}

int32_t MulDiv(int32_t number, int32_t numerator, int32_t denominator) {
  if (denominator == 0) return -1;
  const int64_t product = static_cast<int64_t>(number) * numerator;
  const bool negative = (product < 0) != (denominator < 0);
  const uint64_t a = static_cast<uint64_t>(product < 0 ? -product : product);
  const uint64_t b = static_cast<uint64_t>(denominator < 0 ? -static_cast<int64_t>(denominator) : denominator);
  // Example: MulDiv(-7, 1, 2) gives magnitude (7 + 1) / 2 = 4, returned as -4; a negative result
  // may reach 2147483648 in magnitude.
  const uint64_t q = (a + b / 2) / b;  // half away from zero on the magnitude
  if (q > static_cast<uint64_t>(std::numeric_limits<int32_t>::max()) + (negative ? 1u : 0u)) return -1;
  return negative ? static_cast<int32_t>(-static_cast<int64_t>(q)) : static_cast<int32_t>(q);
}

}  // namespace platform
