// Folder paths in one canonical form (always ending with the separator), web addresses in the form the downloaders
// expect, and an ordinal comparison of a C string with a string.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/core/hresult.h"

namespace nsTolvar {

class ProductInfo;

// The separator of folder paths on this system. Stored documents keep their own
// text; this is for paths handed to the file system.
inline constexpr char16_t kPathSeparator = u'/';

// Rewrites the path in `buffer` (a terminated UTF-16 text of at most `size`
// units including the terminator) into its folder form: a trailing separator is
// added, "<s>.<s>" collapses in one pass, "<s>name<s>..<s>" collapses while a
// separator precedes it. False, with the buffer unchanged, for a null buffer or
// when the result (without terminator) has `size` units or more.
bool NormalizePath(uint32_t size, char16_t* buffer, char16_t separator = kPathSeparator);
// The same on a string: false when the result would reach `size` units.
bool NormalizePath(std::u16string& path, uint32_t size = 260, char16_t separator = kPathSeparator);

// Rewrites a web address: backslashes before the query become slashes; an
// address without "http://" or "https://" gets "http://" in front. Secure
// addresses keep their scheme.
std::u16string NormalizeUrl(std::u16string_view url);

// The product's private folder below the user's cache folder, without a
// trailing slash: downloads, the preview document, the log, the job files.
std::u16string ProductCacheFolder(const ProductInfo& info);
// Creates it private (0700, this user's, not a link); its failure otherwise,
// HR_PATH_NOT_FOUND when the user's cache folder is unknown.
HRESULT EnsureProductCacheFolder(const ProductInfo& info);

}  // namespace nsTolvar
