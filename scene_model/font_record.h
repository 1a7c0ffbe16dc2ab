// A typeface for 3D text meshes and overlay texts, sized in points so a document
// looks the same at any screen resolution; converts to and from LogFont.
#pragma once

#include <cstdint>
#include <string>

#include "platform/core/logfont.h"
#include "scene_model/cdx_data_base.h"
#include "scene_model/format_constants.h"

namespace scene_model {

class CdxDataFont : public CdxDataBase {
 public:
  static constexpr uint32_t kVersion = format::kVersionFont;
  static constexpr uint16_t kItalicBit = 0x2;

  CdxDataFont();
  CdxDataFont(const CdxDataFont&) = default;
  CdxDataFont& operator=(const CdxDataFont&) = default;
  ~CdxDataFont() override = default;

  HRESULT Read(ByteStream* stream, uint32_t flags, EmbeddedDataMap* map) override;
  HRESULT Write(ByteStream* stream, uint32_t flags, EmbeddedDataMap* map) override;
  void Reset() override;
  void Clear(bool reset) override;
  bool SameAs(const CdxDataFont& other) const;

  // Weight 0 keeps the current weight; italic sets or clears bit 0x2 only.
  HRESULT Set(const std::u16string* faceName, uint32_t weight, bool italic, float size);
  // Size = MulDiv(|lfHeight|, 72, pixels per inch) / 20 points.
  void FromLogFont(const platform::LogFont& font, int pixelsPerInch);
  // lfHeight = -(size x 20 x pixels per inch / 72 + 0.5); a face name longer
  // than the field's 31 units is shortened (never inside a surrogate pair).
  HRESULT ToLogFont(platform::LogFont& out, int pixelsPerInch) const;

  uint16_t Style() const { return style_; }
  bool IsItalic() const { return (style_ & kItalicBit) != 0; }
  uint32_t Weight() const { return weight_; }
  float Size() const { return size_; }
  const std::u16string& FaceName() const { return faceName_; }

 private:
  uint16_t style_ = 0;
  uint32_t weight_ = 400;
  float size_ = 1.0f;
  std::u16string faceName_;
};

// ((a x b / 50) x 96) / 72 with every step in f32; the editing view sizes text with it.
float ScaleFontPointsToPixels(float a, float b);

}  // namespace scene_model
