/*
 * Reads and writes a reflection environment record: the mode, the reflection size and distance,
 * two blocks of four floats, then as many nested face texture records as the mode's top four bits
 * give. The faces use the same stream, flags and map as the cube. Reset restores only the five
 * values; Clear also clears the faces.
 */
#include "scene_model/texture_cube_record.h"

namespace scene_model {

namespace {
// StoredFaceCount can be 0 to 15, but faces_ holds six. For example, 0x11000003 gives 1 face and
// 0x70000000 gives 7, which is refused with HR_SHORT_DATA.
void CheckFaceCount(uint32_t mode) {
  if (CdxDataTextureCube::StoredFaceCount(mode) > CdxDataTextureCube::kFaceCount) ThrowHr(HR_SHORT_DATA);
}
}  // namespace

CdxDataTextureCube::CdxDataTextureCube() : CdxDataBase(format::kTagTexture, kAcceptedKinds) { Reset(); }

HRESULT CdxDataTextureCube::Read(ByteStream* stream, uint32_t flags, EmbeddedDataMap* map) {
  return RecordGuard([&] {
    Clear(true);
    ThrowIfFailed(ReadHeader(stream, *this, kVersion, map));
    mode_ = stream->ReadU32();
    // The check runs before any face is read, so a bad mode never indexes past faces_.
    CheckFaceCount(mode_);
    reflectionSize_ = stream->ReadU32();
    reflectionDistance_ = stream->ReadU32();
    for (float& value : firstBlock_) value = stream->ReadF32();
    for (float& value : secondBlock_) value = stream->ReadF32();
    // Faces past the stored count keep the state Clear(true) gave them.
    for (uint32_t i = 0; i < StoredFaceCount(mode_); ++i) ThrowIfFailed(faces_[i].Read(stream, flags, map));
  });
}

HRESULT CdxDataTextureCube::Write(ByteStream* stream, uint32_t flags, EmbeddedDataMap* map) {
  return RecordGuard([&] {
    // Checking before the header means nothing is written for a bad mode.
    CheckFaceCount(mode_);
    ThrowIfFailed(WriteHeader(stream, *this, kVersion, flags, map));
    stream->WriteU32(mode_);
    stream->WriteU32(reflectionSize_);
    stream->WriteU32(reflectionDistance_);
    for (float value : firstBlock_) stream->WriteF32(value);
    for (float value : secondBlock_) stream->WriteF32(value);
    for (uint32_t i = 0; i < StoredFaceCount(mode_); ++i) ThrowIfFailed(faces_[i].Write(stream, flags, map));
  });
}

void CdxDataTextureCube::Reset() {
  ResetBase();
  mode_ = kModeBackgroundColour;
  reflectionSize_ = kSizeAutoMedium;
  reflectionDistance_ = 150;
  firstBlock_ = {1.0f, 1.0f, 1.0f, 1.0f};
  secondBlock_ = {};
}

void CdxDataTextureCube::Clear(bool reset) {
  for (CdxDataTexture& face : faces_) face.Clear(reset);
  if (reset) Reset();
}

// The mode and the other values stay as they are, and the record is not marked modified.
HRESULT CdxDataTextureCube::ClearFaces() {
  for (CdxDataTexture& face : faces_) face.Clear(true);
  return S_OK;
}

// The setters accept any value. A mode with more than six faces is refused only by the next Write
// or Read.
void CdxDataTextureCube::SetMode(uint32_t mode) {
  mode_ = mode;
  SetModified();
}

void CdxDataTextureCube::SetReflectionSize(uint32_t size) {
  reflectionSize_ = size;
  SetModified();
}

void CdxDataTextureCube::SetReflectionDistance(uint32_t distance) {
  reflectionDistance_ = distance;
  SetModified();
}

}  // namespace scene_model
