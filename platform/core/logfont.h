// A font description shaped like the Windows LOGFONTW that documents and dialogs
// exchange, and the MulDiv rounding that goes with it.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace platform {

inline constexpr int kLogFaceSize = 32;  // 31 units and a terminator
inline constexpr int kDefaultPixelsPerInch = 96;

struct LogFont {
  int32_t lfHeight = 0;  // negative: character height; positive: cell height
  int32_t lfWidth = 0;
  int32_t lfEscapement = 0;
  int32_t lfOrientation = 0;
  int32_t lfWeight = 0;  // 400 normal, 700 bold
  uint8_t lfItalic = 0;
  uint8_t lfUnderline = 0;
  uint8_t lfStrikeOut = 0;
  uint8_t lfCharSet = 0;
  uint8_t lfOutPrecision = 0;
  uint8_t lfClipPrecision = 0;
  uint8_t lfQuality = 0;
  uint8_t lfPitchAndFamily = 0;
  std::array<char16_t, kLogFaceSize> lfFaceName{};  // always terminated

  // The face name up to its terminator.
  std::u16string FaceName() const;
  // Copies at most 31 units of `face`; returns false when it had to shorten it.
  bool SetFaceName(std::u16string_view face);
};

// number * numerator / denominator with a 64-bit intermediate, rounded half away
// from zero; -1 when the denominator is 0 or the result does not fit 32 bits.
int32_t MulDiv(int32_t number, int32_t numerator, int32_t denominator);

}  // namespace platform
