// Texts between our UTF-16 strings and wxString: the one pair that every window
// of the studio and the options library uses. Both pass through UTF-8 with an
// explicit length, so an embedded 0 unit survives; a lone surrogate becomes
// U+FFFD rather than emptying the whole text. They live in a namespace, not
// beside wxString, so that argument lookup never pulls them into a file that
// still has a conversion of its own.
#pragma once

#include <wx/string.h>

#include <string>
#include <string_view>

#include "platform/core/text.h"

namespace nsTolvar {

inline wxString ToWx(std::u16string_view text) {
  const std::string utf8 = platform::Utf16ToUtf8(text);
  return wxString::FromUTF8(utf8.data(), utf8.size());
}

inline std::u16string FromWx(const wxString& text) {
  const wxScopedCharBuffer utf8 = text.utf8_str();
  return platform::Utf8ToUtf16(std::string_view(utf8.data(), utf8.length()));
}

}  // namespace nsTolvar
