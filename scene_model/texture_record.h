// Where a picture comes from (a file, a download address, a folder of pictures,
// a picture album of the document or embedded data), and whether the template
// wizard asks the user for it.
#pragma once

#include <cstdint>
#include <string>

#include "scene_model/cdx_data_base.h"
#include "scene_model/format_constants.h"

namespace scene_model {

class CdxDataTexture : public CdxDataBase {
 public:
  static constexpr uint32_t kVersion = format::kVersionTexture;
  // Embedded, file, URL, album and folder sources.
  static constexpr uint16_t kAcceptedKinds = 0x37;
  static constexpr uint8_t kNoAlbum = 0xFF;

  CdxDataTexture();
  CdxDataTexture(const CdxDataTexture&) = default;
  CdxDataTexture& operator=(const CdxDataTexture&) = default;
  ~CdxDataTexture() override = default;

  HRESULT Read(ByteStream* stream, uint32_t flags, EmbeddedDataMap* map) override;
  HRESULT Write(ByteStream* stream, uint32_t flags, EmbeddedDataMap* map) override;
  void Reset() override;
  void Clear(bool reset) override;
  bool SameAs(const CdxDataTexture& other) const;

  // The kind, the album id (the number's low byte for album sources, else 255)
  // and the text of text sources (else empty). Each out value may be null.
  HRESULT GetSource(uint16_t* kind, uint8_t* albumId, std::u16string* text) const;
  // Kind 1 keeps the current text when it names an embedded entry with data
  // (else the source is cleared); kinds 2, 4 and 32 go through the base setters;
  // any other kind clears the source. Marks the record modified.
  HRESULT SetSource(uint16_t kind, const std::u16string* text);
  // Album source: kind 16 with the id in the number's low byte.
  void SetAlbumSource(uint8_t albumId);

  uint8_t TemplateVariableFlag() const { return templateVariable_; }
  bool IsTemplateVariable() const { return templateVariable_ == 1; }
  const std::u16string& VariableText() const { return variableText_; }
  // Flag 1 names the variable by `text`; marks the record modified.
  void SetTemplateVariable(uint8_t flag, const std::u16string& text);

 private:
  uint8_t templateVariable_ = 0;
  std::u16string variableText_;
};

}  // namespace scene_model
