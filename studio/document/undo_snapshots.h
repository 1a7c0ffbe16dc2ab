// Whole-document undo: up to ten copies of the document record, oldest first.
// Copies share their embedded bytes, so a snapshot costs the records only.
// The slots below the position hold states before the current one; a slot at
// or above it holds a state reached by Undo (the redo history) or nothing.
#pragma once

#include <array>
#include <memory>

namespace scene_model {
class CdxDataFile;
}  // namespace scene_model

class UndoSnapshotStack {
 public:
  static constexpr int kDepth = 10;

  UndoSnapshotStack();
  ~UndoSnapshotStack();
  UndoSnapshotStack(const UndoSnapshotStack&) = delete;
  UndoSnapshotStack& operator=(const UndoSnapshotStack&) = delete;

  // A copy of `current`, made before an edit that may change it; null while
  // recording is off or when memory ran out (the edit then goes on without one).
  std::unique_ptr<scene_model::CdxDataFile> TakeCopy(const scene_model::CdxDataFile& current) const;
  // Stores a copy taken before an edit that did change the document; the redo
  // history goes, unless Drop follows at once.
  void Push(std::unique_ptr<scene_model::CdxDataFile> copy);
  // TakeCopy and Push in one, for edits that always change the document.
  void Push(const scene_model::CdxDataFile& current);
  // Discards the newest snapshot (its edit was cancelled) and gives back the
  // redo history that its push took away.
  void Drop();

  // The snapshot to restore, or null when there is nothing to undo or redo.
  // Undo from the newest state stores `current` first so Redo can return.
  const scene_model::CdxDataFile* StepUndo(const scene_model::CdxDataFile& current);
  const scene_model::CdxDataFile* StepRedo();

  bool CanUndo() const { return position_ > 0; }
  bool CanRedo() const { return position_ < kDepth - 1 && slots_[position_ + 1] != nullptr; }

  void Clear();
  int Position() const { return position_; }
  const scene_model::CdxDataFile* Slot(int index) const { return slots_[index].get(); }

  bool recording = true;

 private:
  std::array<std::unique_ptr<scene_model::CdxDataFile>, kDepth> slots_;
  int position_ = 0;
  // What the last push replaced, kept until the next change of the stack so
  // that Drop can put it back.
  std::array<std::unique_ptr<scene_model::CdxDataFile>, kDepth> displaced_;
  int displacedAt_ = -1;
};
