// What every record copy does with its source once the fields are copied: the
// copy belongs to one document and names embedded entries of that document's
// map only.
#pragma once

namespace scene_model {

class CdxDataBase;
class EmbeddedDataMap;
class CdxDataTexture;
class CdxDataMaterial;
class CdxDataTextureCube;

// Binds `record` (a fresh copy whose source fields came from a record of
// `sourceMap`'s document) to `targetMap`. An embedded source whose entry exists
// only in the source document is carried over, sharing its bytes; the entry
// gains one use. A null `targetMap` keeps the copy in `sourceMap`'s document.
// A copy whose entry cannot be found (or has no name) loses its embedded
// source. The modified flag is left as the copy had it.
void RebindEmbeddedSource(CdxDataBase& record, EmbeddedDataMap* sourceMap, EmbeddedDataMap* targetMap);

// Deep copies of the records that carry picture sources, bound to `targetMap`.
void CopyTexture(CdxDataTexture& target, const CdxDataTexture& source, EmbeddedDataMap* targetMap);
void CopyMaterial(CdxDataMaterial& target, const CdxDataMaterial& source, EmbeddedDataMap* targetMap);
void CopyTextureCube(CdxDataTextureCube& target, const CdxDataTextureCube& source, EmbeddedDataMap* targetMap);

}  // namespace scene_model
