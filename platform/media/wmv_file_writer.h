// Writes a WMV movie: wmv2 video (FourCC WMV2) in an ASF file, no sound.
// Frames come in as 32-bit BGRA rows, bottom row first, are scaled to the
// output size with an area filter and encoded at a fixed quantiser.
//
// The movie is written to a hidden temporary file beside the target and
// renamed over it only by a successful Finish(), so a failed or abandoned
// movie never replaces a good file of the same name.
//
// The encoder lives in a module (libprismadel-movie.so) loaded by the first
// Open, so that programs start without its libraries; Open reports a module
// that cannot be loaded as kMovieModuleMissing or kMovieModuleUnusable, and
// MovieModule() says why.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/core/hresult.h"

struct PrismadelMovie;
struct PrismadelMovieEntries;

namespace platform::media {

inline constexpr HRESULT kMovieModuleMissing = HRESULT_FROM_WIN32(ERROR_MOD_NOT_FOUND);
inline constexpr HRESULT kMovieModuleUnusable = HRESULT_FROM_WIN32(ERROR_PROC_NOT_FOUND);

// Where the module is looked for: the running program's own folder and, for a
// program inside the build tree, the folder the build puts the module in.
std::vector<std::string> MovieModuleFolders();

// Loads the module from the first of `folders` that holds one:
// kMovieModuleMissing when none does, kMovieModuleUnusable when that one does
// not load or lacks the entry point or is of another version. `message` says
// what was tried and why it failed. A loaded module stays loaded.
HRESULT LoadMovieModule(const std::vector<std::string>& folders, const PrismadelMovieEntries** entries,
                        std::string* message);

// The module of MovieModuleFolders(), loaded once per process.
HRESULT MovieModule(const PrismadelMovieEntries** entries, std::string* message);

// Where the encoder's own error lines go (UTF-8, one line each); null, the
// default, drops them. Its lesser remarks are never shown.
void SetEncoderLog(void (*sink)(const char* line));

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

  bool IsOpen() const { return movie_ != nullptr; }
  // The temporary file the movie is written to while open; empty otherwise.
  std::string TemporaryPath() const;

 private:
  const PrismadelMovieEntries* entries_ = nullptr;
  PrismadelMovie* movie_ = nullptr;
};

}  // namespace platform::media
