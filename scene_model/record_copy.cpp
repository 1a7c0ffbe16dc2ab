/*
 * Finishes a record copy by binding it, and any embedded picture it names, to the target
 * document's embedded-data map; each Copy function assigns the fields first, then rebinds every
 * part that carries a source.
 */
#include "scene_model/record_copy.h"

#include "scene_model/cdx_data_base.h"
#include "scene_model/embedded_data_map.h"
#include "scene_model/material_record.h"
#include "scene_model/texture_cube_record.h"
#include "scene_model/texture_record.h"

namespace scene_model {

void RebindEmbeddedSource(CdxDataBase& record, EmbeddedDataMap* sourceMap, EmbeddedDataMap* targetMap) {
  // A copy made for no document in particular (the player's scene copy) stays
  // with its source's document and still finds its embedded pictures.
  if (!targetMap) targetMap = sourceMap;
  record.SetMap(targetMap);
  if (record.GetSourceKind() != SourceKind::Embedded) return;
  // Saved here and restored last, so whatever SetMap or AssignSource do to the flag, the copy
  // keeps the value it had.
  const bool modified = record.IsModified();
  const std::u16string& name = record.SourceText();
  EmbeddedDataEntry* entry = nullptr;
  if (!name.empty() && targetMap) {
    entry = targetMap->Find(name);
    if (!entry && sourceMap && sourceMap != targetMap) {
      if (const EmbeddedDataEntry* original = sourceMap->Find(name)) {
        EmbeddedDataEntry carried = *original;  // shares the byte buffer
        // Reset so that the increment below makes this copy the carried entry's only user: an
        // entry with 3 uses in the source arrives with 1.
        carried.useCount = 0;
        entry = &targetMap->Put(name, carried);
      }
    }
  }
  if (entry) {
    ++entry->useCount;
  } else {
    // Only the kind drops to None; the GUID, number and text are kept as they were.
    record.AssignSource(SourceKind::None, record.SourceGuid(), record.SourceNumber(), record.SourceText());
  }
  record.SetModified(modified);
}

void CopyTexture(CdxDataTexture& target, const CdxDataTexture& source, EmbeddedDataMap* targetMap) {
  // A self-copy would otherwise count a second use of the same entry.
  if (&target == &source) return;
  target = source;
  RebindEmbeddedSource(target, source.Map(), targetMap);
}

void CopyMaterial(CdxDataMaterial& target, const CdxDataMaterial& source, EmbeddedDataMap* targetMap) {
  if (&target == &source) return;
  target = source;
  target.SetMap(targetMap);
  RebindEmbeddedSource(target.Picture(), source.Picture().Map(), targetMap);
}

void CopyTextureCube(CdxDataTextureCube& target, const CdxDataTextureCube& source, EmbeddedDataMap* targetMap) {
  if (&target == &source) return;
  target = source;
  RebindEmbeddedSource(target, source.Map(), targetMap);
  for (int i = 0; i < CdxDataTextureCube::kFaceCount; ++i)
    RebindEmbeddedSource(target.Face(i), source.Face(i).Map(), targetMap);
}

}  // namespace scene_model
