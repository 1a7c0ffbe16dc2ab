// Whole-record copies as the editor makes them (undo snapshots, duplicated
// objects, pictures and texts moved into albums): deep copies that share
// embedded bytes and never throw. A copy cut short (memory exhausted) leaves the
// target with what was copied so far; the target is returned either way.
// `targetMap` is the embedded-data map of the document the copy belongs to
// (the source's own map to stay in the same document).
#pragma once

namespace scene_model {

class EmbeddedDataMap;
class CdxDataTexture;
class CdxDataObject;
class CdxDataFile;

CdxDataTexture& CopyRecord(CdxDataTexture& target, const CdxDataTexture& source, EmbeddedDataMap* targetMap) noexcept;
CdxDataObject& CopyRecord(CdxDataObject& target, const CdxDataObject& source, EmbeddedDataMap* targetMap) noexcept;
// The whole document; its records name entries of the target's own map.
CdxDataFile& CopyRecord(CdxDataFile& target, const CdxDataFile& source) noexcept;
// The same with every scene's object list left empty.
CdxDataFile& CopyRecordWithoutObjects(CdxDataFile& target, const CdxDataFile& source) noexcept;

}  // namespace scene_model
