// MovieWriter: turns rendered frames into a WMV movie file. The studio's test
// movie and the player's movie mode both use it, one frame at a time.
//
// Calling order: construct, check Result() (BeginWriting reports a failed
// construction as E_ABORT), BeginWriting, WriteFrame or WriteSample once per
// frame, Close. The movie appears under its name only when Close succeeds; a
// movie that failed or was never closed leaves an existing file untouched.
// One thread: all calls must come from the thread that constructed the writer.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/hresult.h"

namespace platform::media {
class WmvFileWriter;
}

namespace nsTolvar {

// A 32-bit picture (BGRA bytes, top row first, `stride` bytes apart) as drawing
// code hands it over, for example a cairo ARGB32 image surface's data.
struct MovieBitmap {
  uint32_t width = 0;
  uint32_t height = 0;
  uint32_t bitsPerPixel = 0;
  size_t stride = 0;
  const void* bits = nullptr;
};

class MovieWriter {
 public:
  // Quantiser of each quality preset (the movie job's "QualityPreset"):
  // 0 fair, 1 high, any other value best. Lower is better and larger.
  static int QuantiserForPreset(int qualityPreset);

  // Time of the `counter`-th frame (1 for the first) in 100-nanosecond units:
  // counter x 10^7 / framesPerSecond with the rate in single precision,
  // truncated; so the first frame is shown one frame period after 0.
  static int64_t SampleTime(uint32_t counter, double framesPerSecond);

  // aspectX:aspectY is the display aspect ratio of the movie (16 and 9, say; a
  // 0 stores none); toolName (the full product name, or null) is stored as the
  // movie's tool and encoder. The outcome is kept in Result(): E_POINTER for a
  // null file; E_INVALIDARG for a size of 0, an odd output width or height, or a
  // frame rate that is not above 0.
  MovieWriter(const char16_t* file, uint16_t outputWidth, uint16_t outputHeight,
              uint16_t frameWidth, uint16_t frameHeight, uint16_t aspectX, uint16_t aspectY,
              double framesPerSecond, int qualityPreset, const char16_t* toolName);
  ~MovieWriter();  // runs Close()
  MovieWriter(const MovieWriter&) = delete;
  MovieWriter& operator=(const MovieWriter&) = delete;

  HRESULT Result() const { return result_; }

  // Opens the movie. E_ABORT after a failed construction; E_UNEXPECTED when
  // already writing; E_INVALIDARG for a size above 16384 or a rate above 1000
  // frames per second (the file keeps times to the millisecond); the folder's
  // error (E_ACCESSDENIED, or 0x80070003 for a missing folder) when the movie
  // cannot be created there, E_ACCESSDENIED when the name is a folder's.
  HRESULT BeginWriting();

  // One frame of exactly the frame size at 32 bits per pixel; E_INVALIDARG for
  // any other picture, E_POINTER for missing bits.
  HRESULT WriteFrame(const MovieBitmap& bitmap);

  // One frame of frameWidth x frameHeight x 4 bytes, BGRA, bottom row first.
  // E_UNEXPECTED when not writing.
  HRESULT WriteSample(const void* frameBytes);

  // Ends the movie and puts it in place under its name; returns the first
  // failure of the movie, if any (the file is then left as it was).
  HRESULT Close();

  // The file the movie is written to until Close puts it in place (empty when
  // not writing); a program that ends without Close removes it.
  std::string TemporaryPath() const;

  // The values stored as "AspectRatioX" and "AspectRatioY" (0, 0 for none).
  uint32_t AspectRatioX() const { return aspectRatioX_; }
  uint32_t AspectRatioY() const { return aspectRatioY_; }

 private:
  HRESULT result_ = E_FAIL;
  std::u16string outputFile_;
  uint32_t frameWidth_ = 0;
  uint32_t frameHeight_ = 0;
  uint32_t outputWidth_ = 0;
  uint32_t outputHeight_ = 0;
  uint8_t bitsPerPixel_ = 32;
  double framesPerSecond_ = 0;
  int quantiser_ = 0;
  uint32_t aspectRatioX_ = 0;
  uint32_t aspectRatioY_ = 0;
  std::u16string toolName_;
  std::unique_ptr<platform::media::WmvFileWriter> movie_;
  std::vector<uint8_t> frameBuffer_;  // one frame, allocated once per movie
  uint32_t frameCounter_ = 0;
};

}  // namespace nsTolvar
