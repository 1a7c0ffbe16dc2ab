// Writes a WMV movie: wmv2 video (FourCC WMV2) in an ASF file, no sound.
// Frames come in as 32-bit BGRA rows, bottom row first, are scaled to the
// output size with an area filter and encoded at a fixed quantiser.
//
// The movie is written to a hidden temporary file beside the target and
// renamed over it only by a successful Finish(), so a failed or abandoned
// movie never replaces a good file of the same name.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "platform/core/hresult.h"

namespace platform::media {

struct WmvSettings {
  uint32_t frameWidth = 0;    // size of the frames handed in
  uint32_t frameHeight = 0;
  uint32_t outputWidth = 0;   // size of the encoded picture; both even
  uint32_t outputHeight = 0;
  double framesPerSecond = 0;
  int quantiser = 2;          // 2 (best) .. 31 (smallest file)
  // Pixel aspect ratio stored as the video stream's "AspectRatioX"/"AspectRatioY";
  // either 0 stores none. Kept as a reduced ratio.
  uint32_t pixelAspectX = 0;
  uint32_t pixelAspectY = 0;
  // UTF-8; stored as "WM/ToolName" and "WM/EncodedBy" when not empty.
  std::string toolName;
};

class WmvFileWriter {
 public:
  WmvFileWriter();
  ~WmvFileWriter();  // discards an unfinished movie
  WmvFileWriter(const WmvFileWriter&) = delete;
  WmvFileWriter& operator=(const WmvFileWriter&) = delete;

  // Creates the temporary file beside `path` (UTF-8) and writes the header.
  // Errors: E_INVALIDARG for bad settings (a size of 0 or above 16384, an odd
  // output size, a rate not above 0 or above 1000 frames per second, a
  // quantiser out of range) or an empty path; E_ACCESSDENIED when the path
  // names a folder; the folder's or file system's error as HRESULT_FROM_WIN32;
  // E_FAIL when the encoder refuses.
  HRESULT Open(const std::string& path, const WmvSettings& settings);

  // Encodes one frame of frameWidth x frameHeight x 4 bytes (BGRA, bottom row
  // first), shown at `time100ns` (100-nanosecond units; the file keeps
  // milliseconds). E_UNEXPECTED when not open; a write error is
  // returned here and again by Finish.
  HRESULT WriteFrame(const void* pixels, int64_t time100ns);

  // Ends the movie and renames it into place. Any earlier failure, or a
  // failure now, removes the temporary file and is returned.
  HRESULT Finish();

  // Drops the movie without touching the target file.
  void Discard();

  bool IsOpen() const;
  // The temporary file the movie is written to while open; empty otherwise.
  std::string TemporaryPath() const;

 private:
  struct State;
  std::unique_ptr<State> state_;
};

}  // namespace platform::media
