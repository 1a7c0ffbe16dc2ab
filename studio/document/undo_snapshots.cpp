/*
 * Keeps whole-document states for undo and redo, sharing unchanged object records between states.
 * TakeCopy copies everything but the objects into a shared shell. Each object record is either
 * reused from the previous snapshot, through lastKept_, when SameAs still matches, or freshly
 * copied against that shell. RestoreInto empties a target, copies the shell back and adds a copy
 * of every kept record to its scene. The stack moves position_ over kDepth slots; Push parks what
 * it overwrites in displaced_ so Drop can take the push back, and Restore rebuilds lastKept_ so
 * the next TakeCopy shares records with the restored state.
 */
#include "studio/document/undo_snapshots.h"

#include <new>
#include <utility>

#include "scene_model/data_file.h"
#include "scene_model/record_copies.h"

namespace studio::document {

using namespace scene_model;

// Holding `owner` keeps the shell whose embedded entries the record names alive for as long as any
// later snapshot still shares the record, even after the snapshot that copied it is gone.
struct UndoSnapshot::KeptObject {
  std::shared_ptr<const CdxDataFile> owner;
  CdxDataObject record;
};

UndoSnapshot::UndoSnapshot() = default;
UndoSnapshot::~UndoSnapshot() = default;

void UndoSnapshot::RestoreInto(CdxDataFile& target) const {
  // The target is emptied before the shell check, so a snapshot with no shell restores as an empty
  // document.
  target.Clear(true);
  if (!shell_) return;
  CopyRecord(target, *shell_);
  const auto& scenes = target.SceneList();
  try {
    // Scenes are paired by index with the shell's scenes; kept objects of a scene the restored
    // shell lacks are skipped.
    for (size_t s = 0; s < objects_.size() && s < scenes.size(); ++s) {
      for (const auto& kept : objects_[s]) {
        auto object = std::make_unique<CdxDataObject>();
        // The kept record is copied, not moved, because it may be restored again or be shared by
        // other snapshots.
        CopyRecord(*object, kept->record, &target.Embedded());
        CdxDataObject& added = *object;
        // The list flag stays as it was kept.
        const auto listFlag = added.values.listFlag;
        // The list flag is written back after AddObject and only when the add succeeded; an object
        // that failed to add is not restored.
        if (SUCCEEDED(scenes[s]->AddObject(std::move(object), false))) added.values.listFlag = listFlag;
      }
    }
  } catch (const std::bad_alloc&) {
    // Like any record copy cut short: the target keeps what was restored so far.
  }
}

std::unique_ptr<CdxDataFile> UndoSnapshot::Document() const {
  auto document = std::make_unique<CdxDataFile>();
  RestoreInto(*document);
  return document;
}

UndoSnapshotStack::UndoSnapshotStack() = default;
UndoSnapshotStack::~UndoSnapshotStack() = default;

std::unique_ptr<UndoSnapshot> UndoSnapshotStack::TakeCopy(const CdxDataFile& current) {
  if (!recording) return nullptr;
  try {
    auto snapshot = std::make_unique<UndoSnapshot>();
    auto shell = std::make_shared<CdxDataFile>();
    CopyRecordWithoutObjects(*shell, current);
    // The new map is built aside and replaces lastKept_ only once the whole snapshot succeeded, so
    // running out of memory leaves the previous sharing intact; objects deleted since then drop
    // out of it.
    decltype(lastKept_) kept;
    for (const auto& scene : current.SceneList()) {
      UndoSnapshot::Objects& list = snapshot->objects_.emplace_back();
      list.reserve(scene->ObjectList().size());
      for (const auto& object : scene->ObjectList()) {
        std::shared_ptr<const UndoSnapshot::KeptObject> record;
        const auto last = lastKept_.find(object.get());
        // Addresses alone could match a new object placed where a deleted one was, so SameAs must
        // also hold before a record is shared. For example, with 100 objects and one of them
        // moved, one record is copied and 99 are shared.
        if (last != lastKept_.end() && last->second->record.SameAs(*object)) {
          record = last->second;
        } else {
          auto fresh = std::make_shared<UndoSnapshot::KeptObject>();
          fresh->owner = shell;
          CopyRecord(fresh->record, *object, &shell->Embedded());
          record = std::move(fresh);
        }
        list.push_back(record);
        kept.emplace(object.get(), std::move(record));
      }
    }
    snapshot->shell_ = std::move(shell);
    lastKept_ = std::move(kept);
    return snapshot;
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
}

// After a restore, the document's objects are new objects at new addresses, so the old map would
// match nothing.
void UndoSnapshotStack::Restore(const UndoSnapshot& snapshot, CdxDataFile& target) {
  snapshot.RestoreInto(target);
  // The restored objects are copies of the kept records: the next snapshot shares them.
  lastKept_.clear();
  const auto& scenes = target.SceneList();
  // Kept records are paired with the restored objects by their position in each scene, relying on
  // RestoreInto adding them in kept order.
  for (size_t s = 0; s < snapshot.objects_.size() && s < scenes.size(); ++s) {
    const auto& objects = scenes[s]->ObjectList();
    for (size_t i = 0; i < snapshot.objects_[s].size() && i < objects.size(); ++i)
      lastKept_.emplace(objects[i].get(), snapshot.objects_[s][i]);
  }
}

// A null snapshot (recording off or out of memory) changes nothing, not even the redo history.
void UndoSnapshotStack::Push(std::unique_ptr<UndoSnapshot> snapshot) {
  if (!snapshot) return;
  // Only the newest push can be dropped, so whatever an earlier push displaced is released here.
  for (auto& d : displaced_) d.reset();
  displacedAt_ = -1;
  // With all ten slots below the position, the oldest state is shifted out and lost; Drop cannot
  // bring it back. For example, at position 10, slots 1 to 9 move down, the new snapshot goes into
  // slot 9, and the position ends at 10 again.
  if (position_ > kDepth - 1) {
    for (int i = 0; i + 1 < kDepth; ++i) slots_[i] = std::move(slots_[i + 1]);
    slots_[kDepth - 1].reset();
    position_ = kDepth - 1;
  }
  displacedAt_ = position_;
  // Every slot from the position up, the redo history, is parked in displaced_ rather than freed.
  for (int i = position_; i < kDepth; ++i) displaced_[i] = std::move(slots_[i]);
  slots_[position_] = std::move(snapshot);
  ++position_;
}

void UndoSnapshotStack::Push(const CdxDataFile& current) { Push(TakeCopy(current)); }

void UndoSnapshotStack::Drop() {
  if (position_ < 1) return;
  --position_;
  slots_[position_].reset();
  // The parked redo history returns only when the push being dropped is the one that displaced it.
  if (displacedAt_ == position_) {
    for (int i = position_; i < kDepth; ++i) slots_[i] = std::move(displaced_[i]);
  }
  displacedAt_ = -1;
}

const UndoSnapshot* UndoSnapshotStack::StepUndo(const CdxDataFile& current) {
  if (position_ < 1) return nullptr;
  // An empty slot at the position, or a position past the last slot, means the current state is
  // not stored yet.
  if (position_ >= kDepth || !slots_[position_]) {
    // Undo from the newest state: keep it, so Redo can come back to it. Without
    // recording (or memory) nothing is kept and the redo history simply ends.
    if (auto copy = TakeCopy(current)) {
      Push(std::move(copy));
      // The push advanced the position past the stored current state; stepping back leaves it on
      // that state, so the step below lands on the one before. For example, at position 3 the
      // current state goes into slot 3, the position returns to 3, and slot 2 is returned.
      --position_;
    }
  }
  // An undo cannot be dropped, so the parked history of the push just made is released.
  for (auto& d : displaced_) d.reset();
  displacedAt_ = -1;
  if (position_ < 1) return nullptr;
  --position_;
  return slots_[position_].get();
}

// The slot at the position holds the state now shown, so Redo needs one above it; CanRedo checks
// that.
const UndoSnapshot* UndoSnapshotStack::StepRedo() {
  if (!CanRedo()) return nullptr;
  for (auto& d : displaced_) d.reset();
  displacedAt_ = -1;
  ++position_;
  return slots_[position_].get();
}

// The sharing map goes too, so the next snapshot copies every record.
void UndoSnapshotStack::Clear() {
  for (auto& s : slots_) s.reset();
  for (auto& d : displaced_) d.reset();
  displacedAt_ = -1;
  position_ = 0;
  lastKept_.clear();
}

}  // namespace studio::document
