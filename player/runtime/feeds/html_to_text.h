// Plain text from the HTML of feed articles: HtmlToText keeps paragraph and line
// breaks, lists and table rows, drops every other tag, collapses white space and
// decodes character references; StripMarkupTags only cuts tags out.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/core/hresult.h"

namespace player::runtime {

// Converts source into destination, a buffer of `capacity` units (terminator
// included). E_POINTER, E_INVALIDARG for a capacity of 0,
// HRESULT_FROM_WIN32(ERROR_INSUFFICIENT_BUFFER) when the result does not fit.
// Every failure after the argument checks leaves the destination empty.
HRESULT HtmlToText(const char16_t* source, char16_t* destination, uint32_t capacity);

// out = source without any "<...>" span; a "<" that no ">" follows stays with
// the rest of the text. False (out untouched) for a null source.
bool StripMarkupTags(const char16_t* source, std::u16string& out);

bool IsTagEnd(char16_t c);          // a blank or ">"
bool IsTagEndOrSlash(char16_t c);   // a blank, "/" or ">"
// Replaces every c by a blank; returns how many (0 for a blank c).
int ReplaceCharWithSpace(std::u16string& text, char16_t c);

// The named character references, in the order they are tried; each name ends
// with its ";".
struct NamedCharacter {
  std::u16string_view name;
  char16_t character;
};
extern const NamedCharacter kNamedCharacters[139];

}  // namespace player::runtime
