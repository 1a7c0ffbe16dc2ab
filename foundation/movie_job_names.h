// The movie job the studio leaves in the current user's settings and the
// player reads with /movie: one section, one name per value, written and read
// from here so the two programs cannot drift apart.
#pragma once

namespace nsTolvar::movie_job {

inline constexpr char16_t kSection[] = u"Settings\\Movie";

inline constexpr char16_t kFileName[] = u"FileName";          // REG_SZ, the movie to write
inline constexpr char16_t kSizeWidth[] = u"SizeWidth";        // DWORD, the movie's frame
inline constexpr char16_t kSizeHeight[] = u"SizeHeight";
inline constexpr char16_t kRenderWidth[] = u"RenderWidth";    // DWORD, the frame drawn
inline constexpr char16_t kRenderHeight[] = u"RenderHeight";
inline constexpr char16_t kAspectX[] = u"AspectX";            // DWORD, the display ratio
inline constexpr char16_t kAspectY[] = u"AspectY";
inline constexpr char16_t kFrameRate[] = u"FrameRate";        // 8 bytes, a little-endian double
inline constexpr char16_t kLength[] = u"Length";              // DWORD, seconds
inline constexpr char16_t kQualityPreset[] = u"QualityPreset";  // DWORD, 0..2
inline constexpr char16_t kSmoothing[] = u"Smoothing";        // DWORD, samples | supersampling << 8

}  // namespace nsTolvar::movie_job
