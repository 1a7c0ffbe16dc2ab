/*
 * Keeps a text's three lines (title, body, footer), its field flags and one segment list per line,
 * and turns lines into segments through BuildTextSegments. Read and Write carry only the header,
 * the flags and the lines. Segments exist only after SetLines or BuildAllSegments; copying and
 * reading leave them empty. allLinesEmpty_ is recomputed from the lines after every read and
 * store, so it always follows them.
 */
#include "scene_model/text_record.h"

#include "scene_model/embedded_data_map.h"
#include "scene_model/format_constants.h"
#include "scene_model/path_text_helpers.h"
#include "scene_model/record_copy.h"

namespace scene_model {

CdxDataText::CdxDataText()
    : CdxDataBase(format::kTagText, KindBit(SourceKind::Embedded) | KindBit(SourceKind::Url)) {
  Reset();
}

// Delegating to the default constructor runs Reset first. The copy then keeps its source bound to
// the original's own map.
CdxDataText::CdxDataText(const CdxDataText& other) : CdxDataText() { CopyFrom(other, other.Map()); }

CdxDataText::CdxDataText(const CdxDataText& other, EmbeddedDataMap* targetMap) : CdxDataText() {
  CopyFrom(other, targetMap);
}

CdxDataText& CdxDataText::operator=(const CdxDataText& other) {
  if (this != &other) CopyFrom(other, other.Map());
  return *this;
}

// Clear(true) empties the segment lists and they are not copied, so a copy has no segments until
// they are rebuilt.
void CdxDataText::CopyFrom(const CdxDataText& other, EmbeddedDataMap* targetMap) {
  Clear(true);
  CdxDataBase::operator=(other);
  // The base assignment has just copied other's source as bound to other.Map(). This call moves it
  // to targetMap, so the order of the two lines matters.
  RebindEmbeddedSource(*this, other.Map(), targetMap);
  fieldFlags_ = other.fieldFlags_;
  allLinesEmpty_ = other.allLinesEmpty_;
  lines_ = other.lines_;
}

void CdxDataText::Reset() {
  ResetBase();
  fieldFlags_ = 0;
  allLinesEmpty_ = 1;
  for (auto& line : lines_) line.clear();
  for (auto& list : segments_) list.clear();
}

// Clear(false) drops only the derived segments and keeps the lines, flags and source.
void CdxDataText::Clear(bool reset) {
  for (auto& list : segments_) list.clear();
  if (reset) Reset();
}

bool CdxDataText::SameAs(const CdxDataText& other) const {
  return SameBaseAs(other) && fieldFlags_ == other.fieldFlags_ && allLinesEmpty_ == other.allLinesEmpty_ &&
         lines_ == other.lines_ && segments_ == other.segments_;
}

// UpdateAllLinesEmpty sits outside the guard, so even after a failed read the flag matches
// whatever lines were read.
HRESULT CdxDataText::Read(ByteStream* stream, uint32_t, EmbeddedDataMap* map) {
  const HRESULT hr = RecordGuard([&] {
    Clear(true);
    ThrowIfFailed(ReadHeader(stream, *this, kVersion, map));
    fieldFlags_ = stream->ReadU32();
    // The lines are read in the same order Write stores them: title, body, footer.
    for (auto& line : lines_) ReadString(stream, line);
  });
  UpdateAllLinesEmpty();
  return hr;
}

HRESULT CdxDataText::Write(ByteStream* stream, uint32_t flags, EmbeddedDataMap* map) {
  return RecordGuard([&] {
    ThrowIfFailed(WriteHeader(stream, *this, kVersion, flags, map));
    stream->WriteU32(fieldFlags_);
    for (const auto& line : lines_) WriteString(stream, line);
  });
}

std::u16string CdxDataText::GetSourceString() const {
  std::u16string text;
  if (FAILED(GetSourceString(text))) text.clear();
  return text;
}

void CdxDataText::UpdateAllLinesEmpty() {
  allLinesEmpty_ = (lines_[0].empty() && lines_[1].empty() && lines_[2].empty()) ? 1 : 0;
}

HRESULT CdxDataText::StoreLines(const std::u16string* title, const std::u16string* body,
                                const std::u16string* footer) {
  if (!title && !body && !footer) return E_POINTER;
  // The record is marked modified before the copy runs, so it stays marked even when the guard
  // reports a failure.
  SetModified();
  return HrGuard([&] {
    const std::u16string* given[3] = {title, body, footer};
    for (size_t i = 0; i < 3; ++i) {
      // A null entry keeps its line as stored, and that line was already decoded.
      if (!given[i]) continue;
      lines_[i] = *given[i];
      DecodeCharacterReferences(lines_[i]);
    }
    UpdateAllLinesEmpty();
  });
}

HRESULT CdxDataText::SetLines(const std::u16string* title, const std::u16string* body,
                              const std::u16string* footer) {
  if (!title && !body && !footer) return E_POINTER;
  SetModified();
  const HRESULT hr = StoreLines(title, body, footer);
  if (FAILED(hr)) return hr;
  // A changed title or footer leaves its old segment list in place when the body is empty.
  if (!lines_[1].empty()) BuildAllSegments();
  return S_OK;
}

bool CdxDataText::BuildAllSegments(CountdownTimes times) {
  bool any = false;
  // BuildSegments is placed before `|| any` so that short-circuiting never skips a line once an
  // earlier one held a field.
  for (size_t i = 0; i < 3; ++i) any = BuildSegments(lines_[i], segments_[i], times) || any;
  return any;
}

bool CdxDataText::BuildSegments(const std::u16string& line, TextSegmentList& list, CountdownTimes times) {
  // fieldFlags_ is only OR-ed into here; it is zeroed by Reset.
  return BuildTextSegments(line, list, fieldFlags_, times);
}

// With no field, `out` is the raw line and the segments are not joined.
bool FlattenTextLine(TextSegmentList& list, const std::u16string& line, CdxDataText& text, std::u16string& out) {
  if (!text.BuildSegments(line, list)) {
    out = line;
    return false;
  }
  bool variables = false;
  out = JoinSegments(list, &variables);
  return variables;
}

}  // namespace scene_model
