#include "studio/document/undo_snapshots.h"

#include <new>
#include <utility>

#include "scene_model/data_file.h"
#include "scene_model/record_copies.h"

using namespace scene_model;

UndoSnapshotStack::UndoSnapshotStack() = default;
UndoSnapshotStack::~UndoSnapshotStack() = default;

std::unique_ptr<CdxDataFile> UndoSnapshotStack::TakeCopy(const CdxDataFile& current) const {
  if (!recording) return nullptr;
  try {
    auto copy = std::make_unique<CdxDataFile>();
    CopyRecord(*copy, current);
    return copy;
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
}

void UndoSnapshotStack::Push(std::unique_ptr<CdxDataFile> copy) {
  if (!copy) return;
  for (auto& d : displaced_) d.reset();
  displacedAt_ = -1;
  if (position_ > kDepth - 1) {
    for (int i = 0; i + 1 < kDepth; ++i) slots_[i] = std::move(slots_[i + 1]);
    slots_[kDepth - 1].reset();
    position_ = kDepth - 1;
  }
  displacedAt_ = position_;
  for (int i = position_; i < kDepth; ++i) displaced_[i] = std::move(slots_[i]);
  slots_[position_] = std::move(copy);
  ++position_;
}

void UndoSnapshotStack::Push(const CdxDataFile& current) { Push(TakeCopy(current)); }

void UndoSnapshotStack::Drop() {
  if (position_ < 1) return;
  --position_;
  slots_[position_].reset();
  if (displacedAt_ == position_) {
    for (int i = position_; i < kDepth; ++i) slots_[i] = std::move(displaced_[i]);
  }
  displacedAt_ = -1;
}

const CdxDataFile* UndoSnapshotStack::StepUndo(const CdxDataFile& current) {
  if (position_ < 1) return nullptr;
  if (position_ >= kDepth || !slots_[position_]) {
    // Undo from the newest state: keep it, so Redo can come back to it. Without
    // recording (or memory) nothing is kept and the redo history simply ends.
    if (auto copy = TakeCopy(current)) {
      Push(std::move(copy));
      --position_;
    }
  }
  for (auto& d : displaced_) d.reset();
  displacedAt_ = -1;
  if (position_ < 1) return nullptr;
  --position_;
  return slots_[position_].get();
}

const CdxDataFile* UndoSnapshotStack::StepRedo() {
  if (!CanRedo()) return nullptr;
  for (auto& d : displaced_) d.reset();
  displacedAt_ = -1;
  ++position_;
  return slots_[position_].get();
}

void UndoSnapshotStack::Clear() {
  for (auto& s : slots_) s.reset();
  for (auto& d : displaced_) d.reset();
  displacedAt_ = -1;
  position_ = 0;
}
