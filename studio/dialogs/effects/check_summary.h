// The summary under the check lists of the material dialogs, and the rule
// that their OK button needs at least one ticked row.
#pragma once

#include <cstddef>
#include <string>

namespace studio::dialogs {

// "%d selected from %d.", "None selected from %d." with nothing ticked, or an
// empty text for an empty list.
std::u16string SelectionSummary(size_t ticked, size_t rows);

}  // namespace studio::dialogs
