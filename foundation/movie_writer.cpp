#include "foundation/movie_writer.h"

#include <cmath>
#include <cstring>

#include "platform/core/quit_hold.h"
#include "platform/core/text.h"
#include "platform/media/wmv_file_writer.h"

namespace nsTolvar {

namespace {

// Chosen by eye on detailed pictures: at 8 fine detail softens but gradients
// stay free of blocks, at 4 a frame is hard to tell from its source, 2 is the
// encoder's finest step (files about 2 and 3.7 times the size of 8).
constexpr int kPresetQuantisers[] = {8, 4, 2};

}  // namespace

int MovieWriter::QuantiserForPreset(int qualityPreset) {
  if (qualityPreset == 0) return kPresetQuantisers[0];
  if (qualityPreset == 1) return kPresetQuantisers[1];
  return kPresetQuantisers[2];
}

int64_t MovieWriter::SampleTime(uint32_t counter, double framesPerSecond) {
  // In 64 bits throughout, so long movies never wrap.
  return static_cast<int64_t>(double(counter) * 1e7 / double(float(framesPerSecond)));
}

MovieWriter::MovieWriter(const char16_t* file, uint16_t outputWidth, uint16_t outputHeight,
                         uint16_t frameWidth, uint16_t frameHeight, uint16_t aspectX,
                         uint16_t aspectY, double framesPerSecond, int qualityPreset,
                         const char16_t* toolName) {
  if (!file) {
    result_ = E_POINTER;
    return;
  }
  // The encoder works on 2x2 colour blocks, so the output size must be even;
  // a rate that is not a positive number would give no usable times.
  if (outputWidth == 0 || outputHeight == 0 || frameWidth == 0 || frameHeight == 0 ||
      outputWidth % 2 != 0 || outputHeight % 2 != 0 || !std::isfinite(framesPerSecond) ||
      framesPerSecond <= 0) {
    result_ = E_INVALIDARG;
    return;
  }
  result_ = HrGuard([&] {
    outputFile_ = file;
    frameWidth_ = frameWidth;
    frameHeight_ = frameHeight;
    outputWidth_ = outputWidth;
    outputHeight_ = outputHeight;
    framesPerSecond_ = framesPerSecond;
    quantiser_ = QuantiserForPreset(qualityPreset);
    if (aspectX != 0 && aspectY != 0) {
      // The pixel shape that shows the picture at aspectX:aspectY.
      aspectRatioX_ = uint32_t(aspectX) * outputHeight;
      aspectRatioY_ = uint32_t(aspectY) * outputWidth;
    }
    if (toolName) toolName_ = toolName;
    movie_ = std::make_unique<platform::media::WmvFileWriter>();
  });
}

MovieWriter::~MovieWriter() { Close(); }

HRESULT MovieWriter::BeginWriting() {
  if (result_ != S_OK) return E_ABORT;
  if (movie_->IsOpen()) return E_UNEXPECTED;
  return HrGuard([&] {
    platform::media::WmvSettings settings;
    settings.frameWidth = frameWidth_;
    settings.frameHeight = frameHeight_;
    settings.outputWidth = outputWidth_;
    settings.outputHeight = outputHeight_;
    settings.framesPerSecond = framesPerSecond_;
    settings.quantiser = quantiser_;
    settings.pixelAspectX = aspectRatioX_;
    settings.pixelAspectY = aspectRatioY_;
    settings.toolName = platform::Utf16ToUtf8(toolName_);
    frameBuffer_.assign(size_t(frameWidth_) * frameHeight_ * (bitsPerPixel_ / 8), 0);
    frameCounter_ = 0;
    HRESULT hr = movie_->Open(platform::Utf16ToUtf8(outputFile_), settings);
    if (FAILED(hr)) frameBuffer_ = {};
    return hr;
  });
}

HRESULT MovieWriter::WriteFrame(const MovieBitmap& bitmap) {
  if (result_ != S_OK) return E_ABORT;
  if (!bitmap.bits) return E_POINTER;
  size_t rowBytes = size_t(frameWidth_) * 4;
  if (bitmap.width != frameWidth_ || bitmap.height != frameHeight_ || bitmap.bitsPerPixel != 32 ||
      bitmap.stride < rowBytes) {
    return E_INVALIDARG;
  }
  if (!movie_->IsOpen()) return E_UNEXPECTED;
  // The movie takes rows bottom first.
  const auto* source = static_cast<const uint8_t*>(bitmap.bits);
  for (uint32_t row = 0; row < frameHeight_; ++row) {
    std::memcpy(frameBuffer_.data() + (frameHeight_ - 1 - row) * rowBytes,
                source + row * bitmap.stride, rowBytes);
  }
  return WriteSample(frameBuffer_.data());
}

HRESULT MovieWriter::WriteSample(const void* frameBytes) {
  if (result_ != S_OK) return E_ABORT;
  if (!frameBytes) return E_POINTER;
  if (!movie_->IsOpen()) return E_UNEXPECTED;
  ++frameCounter_;
  return movie_->WriteFrame(frameBytes, SampleTime(frameCounter_, framesPerSecond_));
}

std::string MovieWriter::TemporaryPath() const { return movie_ ? movie_->TemporaryPath() : std::string(); }

HRESULT MovieWriter::Close() {
  HRESULT hr = S_OK;
  // A quit asked meanwhile waits for the movie to be put in place or dropped.
  const platform::QuitHold hold;
  if (movie_ && movie_->IsOpen()) hr = movie_->Finish();
  frameBuffer_ = {};
  return hr;
}

}  // namespace nsTolvar
