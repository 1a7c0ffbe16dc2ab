/*
 * Gives each record kind a noexcept copy entry point: every overload runs the record's own copy
 * inside Guarded, which swallows any exception and returns the target however far the copy got.
 */
#include "scene_model/record_copies.h"

#include "scene_model/data_file.h"
#include "scene_model/record_copy.h"

namespace scene_model {

namespace {
// Copies report nothing: whatever stops one leaves the target as far as it got.
template <typename Record, typename F>
Record& Guarded(Record& target, F&& copy) noexcept {
  // catch (...) takes allocation failures and HrErrors alike; nothing is rethrown or reported to
  // the caller.
  try {
    copy();
  } catch (...) {
  }
  return target;
}
}  // namespace

CdxDataTexture& CopyRecord(CdxDataTexture& target, const CdxDataTexture& source, EmbeddedDataMap* targetMap) noexcept {
  return Guarded(target, [&] { CopyTexture(target, source, targetMap); });
}

CdxDataObject& CopyRecord(CdxDataObject& target, const CdxDataObject& source, EmbeddedDataMap* targetMap) noexcept {
  return Guarded(target, [&] { target.CopyFrom(source, targetMap); });
}

CdxDataFile& CopyRecord(CdxDataFile& target, const CdxDataFile& source) noexcept {
  return Guarded(target, [&] { target.CopyFrom(source); });
}

CdxDataFile& CopyRecordWithoutObjects(CdxDataFile& target, const CdxDataFile& source) noexcept {
  return Guarded(target, [&] { target.CopyWithoutObjects(source); });
}

}  // namespace scene_model
