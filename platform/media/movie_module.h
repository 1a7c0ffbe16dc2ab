// The plain-C boundary between the movie writer and the module that holds the
// encoder (libprismadel-movie.so). The encoder's libraries are large and only
// movie making needs them, so programs load the module on first use instead of
// linking them.
#pragma once

#include <cstdint>

extern "C" {

struct PrismadelMovieSettings {
  uint32_t frameWidth;
  uint32_t frameHeight;
  uint32_t outputWidth;
  uint32_t outputHeight;
  double framesPerSecond;
  int32_t quantiser;
  uint32_t pixelAspectX;
  uint32_t pixelAspectY;
  const char* toolName;  // UTF-8, may be null
};

struct PrismadelMovie;

// Every function returns an HRESULT. open hands out a movie that finish or
// discard releases (finish whatever its outcome).
struct PrismadelMovieEntries {
  uint32_t version;
  int32_t (*open)(const char* path, const PrismadelMovieSettings* settings, PrismadelMovie** movie);
  int32_t (*writeFrame)(PrismadelMovie* movie, const void* pixels, int64_t time100ns);
  int32_t (*finish)(PrismadelMovie* movie);
  void (*discard)(PrismadelMovie* movie);
  // The temporary file the open movie is written to (owned by the movie), so a
  // program that must leave at once can remove it.
  const char* (*temporaryPath)(const PrismadelMovie* movie);
  // Where the encoder's own error lines go (one line each, no newline); null
  // drops them. Its lesser chatter is never passed on.
  void (*setLog)(void (*sink)(const char* line));
};

// The module's one exported symbol.
const PrismadelMovieEntries* PrismadelMovieModuleEntries();
}

namespace platform::media {

inline constexpr uint32_t kMovieModuleVersion = 3;
inline constexpr char kMovieModuleName[] = "libprismadel-movie.so";
inline constexpr char kMovieModuleEntryPoint[] = "PrismadelMovieModuleEntries";

}  // namespace platform::media
