/*
 * Holds a font record made of style bits, weight, point size and face name. Read and Write store
 * these fields after the shared record header, and the record converts to and from a LogFont. Read
 * resets to the defaults first. FromLogFont applies its values through Set, which marks the record
 * modified.
 */
#include "scene_model/font_record.h"

#include <cmath>
#include <cstdlib>
#include <limits>

namespace scene_model {

CdxDataFont::CdxDataFont() : CdxDataBase(format::kTagFont, 0) { Reset(); }

HRESULT CdxDataFont::Read(ByteStream* stream, uint32_t /*flags*/, EmbeddedDataMap* map) {
  return RecordGuard([&] {
    // Clear(true) resets every field before the header is read, so fields not yet reached keep
    // their defaults if reading stops early.
    Clear(true);
    ThrowIfFailed(ReadHeader(stream, *this, kVersion, map));
    style_ = stream->ReadU16();
    weight_ = stream->ReadU32();
    size_ = stream->ReadF32();
    ReadString(stream, faceName_);
  });
}

HRESULT CdxDataFont::Write(ByteStream* stream, uint32_t flags, EmbeddedDataMap* map) {
  return RecordGuard([&] {
    ThrowIfFailed(WriteHeader(stream, *this, kVersion, flags, map));
    stream->WriteU16(style_);
    stream->WriteU32(weight_);
    stream->WriteF32(size_);
    WriteString(stream, faceName_);
  });
}

void CdxDataFont::Reset() {
  ResetBase();
  style_ = 0;
  weight_ = 400;
  size_ = 1.0f;
  faceName_.clear();
}

void CdxDataFont::Clear(bool reset) {
  if (reset) Reset();
}

bool CdxDataFont::SameAs(const CdxDataFont& other) const {
  return SameBaseAs(other) && style_ == other.style_ && weight_ == other.weight_ && SameBytes(size_, other.size_) &&
         faceName_ == other.faceName_;
}

HRESULT CdxDataFont::Set(const std::u16string* faceName, uint32_t weight, bool italic, float size) {
  size_ = size;
  faceName_ = faceName ? *faceName : std::u16string();
  // A weight of 0 leaves weight_ unchanged, and only the italic bit of style_ is set or cleared;
  // the other style bits stay as they were.
  if (weight != 0) weight_ = weight;
  style_ = italic ? static_cast<uint16_t>(style_ | kItalicBit) : static_cast<uint16_t>(style_ & ~kItalicBit);
  SetModified();
  return S_OK;
}

void CdxDataFont::FromLogFont(const platform::LogFont& font, int pixelsPerInch) {
  // std::abs of the lowest int32_t would overflow, so that height is mapped to the largest int32_t
  // instead.
  const int32_t height = font.lfHeight == std::numeric_limits<int32_t>::min() ? std::numeric_limits<int32_t>::max()
                                                                              : std::abs(font.lfHeight);
  // Example: lfHeight -40 at 96 pixels per inch gives MulDiv(40, 72, 96) = 30, so the size is 30 /
  // 20 = 1.5.
  const float size = static_cast<float>(platform::MulDiv(height, 72, pixelsPerInch)) / 20.0f;
  const std::u16string face = font.FaceName();
  Set(&face, static_cast<uint32_t>(font.lfWeight), font.lfItalic != 0, size);
}

HRESULT CdxDataFont::ToLogFont(platform::LogFont& out, int pixelsPerInch) const {
  out = platform::LogFont{};
  out.lfWeight = static_cast<int32_t>(weight_);
  out.lfItalic = IsItalic() ? 1 : 0;
  // A size read from a damaged document may be huge or not a number; the
  // height is then clamped instead of overflowing the conversion.
  const double height = static_cast<double>(size_) * 20.0 * pixelsPerInch / 72.0 + 0.5;
  const double limit = std::numeric_limits<int32_t>::max();
  // Example: size 1.5 at 96 pixels per inch gives 1.5 × 20 × 96 / 72 + 0.5 = 40.5, truncated to
  // 40, so lfHeight is -40, the reverse of FromLogFont's example.
  out.lfHeight = -static_cast<int32_t>(std::isnan(height) ? 0.0 : std::fmin(std::fmax(height, -limit), limit));
  size_t length = faceName_.size();
  // One unit of the face field is left for the terminator.
  const size_t room = platform::kLogFaceSize - 1;
  if (length > room) {
    length = room;
    const char16_t last = faceName_[length - 1];
    // A high surrogate as the last kept unit would be cut off from its low surrogate, so it is
    // dropped as well.
    if (last >= 0xD800 && last <= 0xDBFF) --length;  // keep a surrogate pair whole
  }
  out.SetFaceName(std::u16string_view(faceName_).substr(0, length));
  return S_OK;
}

float ScaleFontPointsToPixels(float a, float b) {
  // Each step is rounded to f32 separately and in this order; folding the constants into one
  // factor could change the last bits of the result.
  float value = a * b;
  value = value / 50.0f;
  value = value * 96.0f;
  value = value / 72.0f;
  return value;
}

}  // namespace scene_model
