// Moving the selected row of an editor's list one place up or down.
#pragma once

#include <cstddef>
#include <utility>
#include <vector>

namespace studio::dialogs {

// Swaps the selected row with its neighbour `step` (-1 up, +1 down) places away
// and keeps it selected; nothing at either end or without a selection.
template <typename Row>
void MoveSelectedRow(std::vector<Row>& rows, int& selected, int step) {
  if (selected < 0 || static_cast<size_t>(selected) >= rows.size()) return;
  const long target = static_cast<long>(selected) + step;
  if (target < 0 || static_cast<size_t>(target) >= rows.size()) return;
  std::swap(rows[static_cast<size_t>(selected)], rows[static_cast<size_t>(target)]);
  selected = static_cast<int>(target);
}

}  // namespace studio::dialogs
