#include "scene_model/record_copies.h"

#include "scene_model/data_file.h"
#include "scene_model/record_copy.h"

namespace {
// Copies report nothing: whatever stops one leaves the target as far as it got.
template <typename Record, typename F>
Record& Guarded(Record& target, F&& copy) noexcept {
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

CdxDataMaterial& CopyRecord(CdxDataMaterial& target, const CdxDataMaterial& source,
                            EmbeddedDataMap* targetMap) noexcept {
  return Guarded(target, [&] { CopyMaterial(target, source, targetMap); });
}

CdxDataFont& CopyRecord(CdxDataFont& target, const CdxDataFont& source, EmbeddedDataMap* targetMap) noexcept {
  return Guarded(target, [&] {
    target = source;  // a font has no source to rebind
    target.SetMap(targetMap);
  });
}

CdxDataText& CopyRecord(CdxDataText& target, const CdxDataText& source, EmbeddedDataMap* targetMap) noexcept {
  return Guarded(target, [&] {
    if (&target != &source) target.CopyFrom(source, targetMap);
  });
}

CdxDataMesh& CopyRecord(CdxDataMesh& target, const CdxDataMesh& source, EmbeddedDataMap* targetMap) noexcept {
  return Guarded(target, [&] { target.CopyFrom(source, targetMap); });
}

CdxDataObject& CopyRecord(CdxDataObject& target, const CdxDataObject& source, EmbeddedDataMap* targetMap) noexcept {
  return Guarded(target, [&] { target.CopyFrom(source, targetMap); });
}

CdxDataTextureCube& CopyRecord(CdxDataTextureCube& target, const CdxDataTextureCube& source,
                               EmbeddedDataMap* targetMap) noexcept {
  return Guarded(target, [&] { CopyTextureCube(target, source, targetMap); });
}

CdxDataScene& CopyRecord(CdxDataScene& target, const CdxDataScene& source, EmbeddedDataMap* targetMap) noexcept {
  return Guarded(target, [&] { target.CopyFrom(source, targetMap); });
}

CdxDataTextureAlbum& CopyRecord(CdxDataTextureAlbum& target, const CdxDataTextureAlbum& source,
                                EmbeddedDataMap* targetMap) noexcept {
  return Guarded(target, [&] { target.CopyFrom(source, targetMap); });
}

CdxDataTextAlbum& CopyRecord(CdxDataTextAlbum& target, const CdxDataTextAlbum& source,
                             EmbeddedDataMap* targetMap) noexcept {
  return Guarded(target, [&] { target.CopyFrom(source, targetMap); });
}

CdxDataFile& CopyRecord(CdxDataFile& target, const CdxDataFile& source) noexcept {
  return Guarded(target, [&] { target.CopyFrom(source); });
}
