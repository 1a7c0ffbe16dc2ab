// Multi-line texts cross the control boundary by one rule: the document keeps
// every line break as CR LF (as documents have always stored them), the
// toolkit's text controls hold LF only. Field markers are shown in their short
// form while a text is edited.
#pragma once

#include <array>
#include <string>
#include <string_view>

namespace studio::dialogs {

// Every CR LF, lone CR and lone LF becomes LF.
std::u16string ToControlText(std::u16string_view stored);
// Every CR LF, lone CR and lone LF becomes CR LF.
std::u16string FromControlText(std::u16string_view control);

// An article's title, body and footer.
using TextLines = std::array<std::u16string, 3>;

// Stored lines as the text editor shows them: short field markers, LF breaks.
TextLines LinesForEditing(const TextLines& stored);
// Edited lines as the document stores them: long field markers, CR LF breaks.
TextLines LinesForStoring(const TextLines& edited);

}  // namespace studio::dialogs
