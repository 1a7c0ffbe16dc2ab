// Whole-document undo: up to ten snapshots of the document record, oldest
// first. Snapshots share their embedded bytes, and an object record that is
// the same as the one the last snapshot kept for that object is kept once for
// both, so a snapshot costs the records that changed. Every snapshot still
// restores the whole document exactly.
// The slots below the position hold states before the current one; a slot at
// or above it holds a state reached by Undo (the redo history) or nothing.
#pragma once

#include <array>
#include <memory>
#include <unordered_map>
#include <vector>

namespace scene_model {
class CdxDataFile;
class CdxDataObject;
}  // namespace scene_model

namespace studio::document {

// One state of the document, made and restored by UndoSnapshotStack.
class UndoSnapshot {
 public:
  UndoSnapshot();
  ~UndoSnapshot();
  UndoSnapshot(const UndoSnapshot&) = delete;
  UndoSnapshot& operator=(const UndoSnapshot&) = delete;

  // The whole document as this snapshot holds it, as a record of its own.
  std::unique_ptr<scene_model::CdxDataFile> Document() const;

 private:
  friend class UndoSnapshotStack;
  // An object record as a snapshot keeps it; `owner` is the snapshot document
  // whose embedded entries the record names.
  struct KeptObject;
  using Objects = std::vector<std::shared_ptr<const KeptObject>>;

  // Puts the document back into `target` (its former records go).
  void RestoreInto(scene_model::CdxDataFile& target) const;

  // Everything but the scenes' objects; those are `objects_`, by scene.
  std::shared_ptr<scene_model::CdxDataFile> shell_;
  std::vector<Objects> objects_;
};

class UndoSnapshotStack {
 public:
  static constexpr int kDepth = 10;

  UndoSnapshotStack();
  ~UndoSnapshotStack();
  UndoSnapshotStack(const UndoSnapshotStack&) = delete;
  UndoSnapshotStack& operator=(const UndoSnapshotStack&) = delete;

  // A snapshot of `current`, made before an edit that may change it; null while
  // recording is off or when memory ran out (the edit then goes on without one).
  std::unique_ptr<UndoSnapshot> TakeCopy(const scene_model::CdxDataFile& current);
  // Stores a snapshot taken before an edit that did change the document; the
  // redo history goes, unless Drop follows at once.
  void Push(std::unique_ptr<UndoSnapshot> snapshot);
  // TakeCopy and Push in one, for edits that always change the document.
  void Push(const scene_model::CdxDataFile& current);
  // Discards the newest snapshot (its edit was cancelled) and gives back the
  // redo history that its push took away.
  void Drop();

  // The snapshot to restore, or null when there is nothing to undo or redo.
  // Undo from the newest state stores `current` first so Redo can return.
  const UndoSnapshot* StepUndo(const scene_model::CdxDataFile& current);
  const UndoSnapshot* StepRedo();
  // Puts `snapshot` back into `target`.
  void Restore(const UndoSnapshot& snapshot, scene_model::CdxDataFile& target);

  bool CanUndo() const { return position_ > 0; }
  bool CanRedo() const { return position_ < kDepth - 1 && slots_[position_ + 1] != nullptr; }

  void Clear();
  int Position() const { return position_; }
  const UndoSnapshot* Slot(int index) const { return slots_[index].get(); }

  bool recording = true;

 private:
  std::array<std::unique_ptr<UndoSnapshot>, kDepth> slots_;
  int position_ = 0;
  // What the last push replaced, kept until the next change of the stack so
  // that Drop can put it back.
  std::array<std::unique_ptr<UndoSnapshot>, kDepth> displaced_;
  int displacedAt_ = -1;
  // The record last kept for each object of the document (by the object's
  // address): the next snapshot shares it when the object is still the same.
  std::unordered_map<const scene_model::CdxDataObject*, std::shared_ptr<const UndoSnapshot::KeptObject>> lastKept_;
};

}  // namespace studio::document
