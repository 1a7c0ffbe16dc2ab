// A text of three lines (title, body, footer) with inline fields: an object's
// overlay text, a story of a story album, and the carrier through which a
// mesh's 3D text is parsed.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "scene_model/cdx_data_base.h"
#include "scene_model/text_fields.h"

namespace scene_model {

class CdxDataText : public CdxDataBase {
 public:
  static constexpr uint32_t kVersion = 2;

  CdxDataText();
  CdxDataText(const CdxDataText& other);
  // A copy that belongs to `targetMap`'s document (its source re-bound there).
  CdxDataText(const CdxDataText& other, EmbeddedDataMap* targetMap);
  CdxDataText& operator=(const CdxDataText& other);
  ~CdxDataText() override = default;

  HRESULT Read(ByteStream* stream, uint32_t flags, EmbeddedDataMap* map) override;
  HRESULT Write(ByteStream* stream, uint32_t flags, EmbeddedDataMap* map) override;
  void Reset() override;
  void Clear(bool reset) override;
  bool SameAs(const CdxDataText& other) const;

  // Copies lines and flags; the source is re-bound to `targetMap`.
  void CopyFrom(const CdxDataText& other, EmbeddedDataMap* targetMap);

  using CdxDataBase::GetSourceString;
  // The source text for text kinds, else empty.
  std::u16string GetSourceString() const;

  // Null keeps a line; all three null is E_POINTER. Stored lines have their
  // "&#NNN;" references decoded.
  HRESULT StoreLines(const std::u16string* title, const std::u16string* body, const std::u16string* footer);
  // StoreLines, then the segments are rebuilt unless the body is empty.
  HRESULT SetLines(const std::u16string* title, const std::u16string* body, const std::u16string* footer);
  bool BuildAllSegments(CountdownTimes times = {});
  bool BuildSegments(const std::u16string& line, TextSegmentList& list, CountdownTimes times = {});

  uint32_t FieldFlags() const { return fieldFlags_; }
  bool AllLinesEmpty() const { return allLinesEmpty_ != 0; }
  const std::u16string& Title() const { return lines_[0]; }
  const std::u16string& Body() const { return lines_[1]; }
  const std::u16string& Footer() const { return lines_[2]; }
  const TextSegmentList& TitleSegments() const { return segments_[0]; }
  const TextSegmentList& BodySegments() const { return segments_[1]; }
  const TextSegmentList& FooterSegments() const { return segments_[2]; }

 private:
  void UpdateAllLinesEmpty();

  uint32_t fieldFlags_ = 0;
  uint8_t allLinesEmpty_ = 1;
  std::array<std::u16string, 3> lines_;
  std::array<TextSegmentList, 3> segments_;
};

// Rebuilds `list` from `line` through `text` (whose field flags grow) and gives
// the line as shown: variables replaced by their values. False (and `out` the
// line unchanged) when the line holds no field; else true when any variable was
// seen.
bool FlattenTextLine(TextSegmentList& list, const std::u16string& line, CdxDataText& text, std::u16string& out);

}  // namespace scene_model
