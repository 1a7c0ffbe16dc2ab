/*
 * Reads and writes a picture source record: the base header, then a template-variable flag byte
 * and, when that flag is exactly 1, the variable's text. GetSource and SetSource give and take the
 * source as a kind number plus text or album id, and map it onto the base's source setters. Nested
 * face records of the cube record use this same type.
 */
#include "scene_model/texture_record.h"

#include "scene_model/embedded_data_map.h"

namespace scene_model {

CdxDataTexture::CdxDataTexture() : CdxDataBase(format::kTagTexture, kAcceptedKinds) { Reset(); }

HRESULT CdxDataTexture::Read(ByteStream* stream, uint32_t /*flags*/, EmbeddedDataMap* map) {
  return RecordGuard([&] {
    Clear(true);
    ThrowIfFailed(ReadHeader(stream, *this, kVersion, map));
    templateVariable_ = stream->ReadU8();
    // Only flag 1 carries text, so any other flag value is read and written as the single byte
    // alone.
    if (templateVariable_ == 1) ReadString(stream, variableText_);
  });
}

HRESULT CdxDataTexture::Write(ByteStream* stream, uint32_t flags, EmbeddedDataMap* map) {
  return RecordGuard([&] {
    ThrowIfFailed(WriteHeader(stream, *this, kVersion, flags, map));
    stream->WriteU8(templateVariable_);
    if (templateVariable_ == 1) WriteString(stream, variableText_);
  });
}

void CdxDataTexture::Reset() {
  ResetBase();
  templateVariable_ = 0;
  variableText_.clear();
}

// No derived state exists, so Clear(false) does nothing.
void CdxDataTexture::Clear(bool reset) {
  if (reset) Reset();
}

bool CdxDataTexture::SameAs(const CdxDataTexture& other) const {
  return SameBaseAs(other) && templateVariable_ == other.templateVariable_ && variableText_ == other.variableText_;
}

HRESULT CdxDataTexture::GetSource(uint16_t* kind, uint8_t* albumId, std::u16string* text) const {
  if (kind) *kind = static_cast<uint16_t>(GetSourceKind());
  // Only the low byte of the source number survives the cast, for example 0x0103 gives 3.
  if (albumId) *albumId = GetSourceKind() == SourceKind::Album ? static_cast<uint8_t>(SourceNumber()) : kNoAlbum;
  if (text) *text = SourceKindHasText(GetSourceKind()) ? SourceText() : std::u16string();
  return S_OK;
}

HRESULT CdxDataTexture::SetSource(uint16_t kind, const std::u16string* text) {
  SetModified();
  switch (static_cast<SourceKind>(kind)) {
    case SourceKind::Embedded:
      // For this kind the `text` argument is ignored. The current source text is kept only when it
      // names an entry that holds data.
      if (const EmbeddedDataEntry* entry = FindEmbeddedData(); entry && entry->HoldsData()) {
        AssignSource(SourceKind::Embedded, Guid{}, 0, SourceText());
      } else {
        ClearSource();
      }
      break;
    case SourceKind::File: SetSourceFile(text); break;
    case SourceKind::Url: SetSourceUrl(text); break;
    case SourceKind::Folder: SetSourceFolder(text); break;
    // This includes kind 16. Album sources are set only through SetAlbumSource.
    default: ClearSource(); break;
  }
  return S_OK;
}

void CdxDataTexture::SetAlbumSource(uint8_t albumId) { AssignSource(SourceKind::Album, Guid{}, albumId, {}); }

void CdxDataTexture::SetTemplateVariable(uint8_t flag, const std::u16string& text) {
  templateVariable_ = flag;
  variableText_ = text;
  SetModified();
}

}  // namespace scene_model
