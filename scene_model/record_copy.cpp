#include "scene_model/record_copy.h"

#include "scene_model/cdx_data_base.h"
#include "scene_model/embedded_data_map.h"

void RebindEmbeddedSource(CdxDataBase& record, EmbeddedDataMap* sourceMap, EmbeddedDataMap* targetMap) {
  record.SetMap(targetMap);
  if (record.GetSourceKind() != SourceKind::Embedded) return;
  const bool modified = record.IsModified();
  const std::u16string& name = record.SourceText();
  EmbeddedDataEntry* entry = nullptr;
  if (!name.empty() && targetMap) {
    entry = targetMap->Find(name);
    if (!entry && sourceMap && sourceMap != targetMap) {
      if (const EmbeddedDataEntry* original = sourceMap->Find(name)) {
        EmbeddedDataEntry carried = *original;  // shares the byte buffer
        carried.useCount = 0;
        entry = &targetMap->Put(name, carried);
      }
    }
  }
  if (entry) {
    ++entry->useCount;
  } else {
    record.AssignSource(SourceKind::None, record.SourceGuid(), record.SourceNumber(), record.SourceText());
  }
  record.SetModified(modified);
}
