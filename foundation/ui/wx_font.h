// Fonts between the studio's LogFont and wxFont: the one rule that every font
// chooser (the property grid's and the editors' prompt) goes through. The
// LogFont height is the em height in pixels at the studio's 96 pixels per
// inch; wx speaks points. A font of 24 points is a height of -32.
#pragma once

#include <wx/font.h>

#include <algorithm>
#include <cmath>

#include "foundation/ui/wx_text.h"
#include "platform/core/logfont.h"

namespace nsTolvar {

// The point size a LogFont height stands for: 10 for no height, and within
// what a chooser can show for a height read from a damaged document.
inline int LogFontPoints(const platform::LogFont& lf) {
  if (lf.lfHeight == 0) return 10;
  const double points = std::fabs(static_cast<double>(lf.lfHeight)) * 72.0 / platform::kDefaultPixelsPerInch;
  return static_cast<int>(std::clamp(std::lround(points), 1L, 1000L));
}

inline wxFont WxFontFromLogFont(const platform::LogFont& lf) {
  wxFontInfo info(LogFontPoints(lf));
  info.FaceName(ToWx(lf.FaceName())).Italic(lf.lfItalic != 0);
  wxFont font(info);
  font.SetNumericWeight(lf.lfWeight > 0 ? lf.lfWeight : wxFONTWEIGHT_NORMAL);
  return font;
}

// The em height, never wxFont::GetPixelSize(): that is the line height, a good
// fifth taller than the size the user picked.
inline platform::LogFont LogFontFromWx(const wxFont& font) {
  platform::LogFont lf;
  lf.SetFaceName(FromWx(font.GetFaceName()));
  const int points = static_cast<int>(std::lround(font.GetFractionalPointSize()));
  lf.lfHeight = -platform::MulDiv(points, platform::kDefaultPixelsPerInch, 72);
  lf.lfWeight = font.GetNumericWeight();
  lf.lfItalic = font.GetStyle() == wxFONTSTYLE_ITALIC ? 1 : 0;
  return lf;
}

}  // namespace nsTolvar
