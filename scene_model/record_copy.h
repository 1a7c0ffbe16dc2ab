// What every record copy does with its source once the fields are copied: the
// copy belongs to one document and names embedded entries of that document's
// map only.
#pragma once

class CdxDataBase;
class EmbeddedDataMap;

// Binds `record` (a fresh copy whose source fields came from a record of
// `sourceMap`'s document) to `targetMap`. An embedded source whose entry exists
// only in the source document is carried over, sharing its bytes; the entry
// gains one use. A copy whose entry cannot be found (or has no name) loses its
// embedded source. The modified flag is left as the copy had it.
void RebindEmbeddedSource(CdxDataBase& record, EmbeddedDataMap* sourceMap, EmbeddedDataMap* targetMap);
