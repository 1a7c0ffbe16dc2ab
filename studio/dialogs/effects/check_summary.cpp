/*
 * Builds the count line shown under a check list from its ticked and total row counts.
 */
#include "studio/dialogs/effects/check_summary.h"

#include <string>

namespace studio::dialogs {

namespace {
std::u16string Number(size_t n) {
  const std::string s = std::to_string(n);
  return std::u16string(s.begin(), s.end());
}
}  // namespace

// With 2 of 5 ticked this gives "2 selected from 5."; with 0 of 5 it gives "None selected from
// 5."; with 0 rows it gives an empty text.
std::u16string SelectionSummary(size_t ticked, size_t rows) {
  if (rows == 0) return {};
  if (ticked == 0) return u"None selected from " + Number(rows) + u".";
  return Number(ticked) + u" selected from " + Number(rows) + u".";
}

}  // namespace studio::dialogs
