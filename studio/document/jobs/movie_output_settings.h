// The studio's movie choices (length, resolution row, quality, smoothing, video
// standard) and the lists the ribbon offers for them. The ribbon controls show
// this model; the movie commands read it.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "foundation/settings_keys.h"

namespace nsTolvar {
class ProductInfo;
}

namespace studio::document {

// The encoded size, frame rate, drawn size and pixel aspect of one row of the
// resolution list.
struct MovieResolutionEntry {
  uint16_t width = 0;
  uint16_t height = 0;
  double framesPerSecond = 0;
  uint16_t renderWidth = 0;
  uint16_t renderHeight = 0;
  uint16_t aspectX = 0;
  uint16_t aspectY = 0;
};

inline constexpr int kVideoFormatBoth = -1;
inline constexpr int kVideoFormatNtsc = 0;
inline constexpr int kVideoFormatPal = 1;

struct MovieResolutionRow {
  const char* label;
  MovieResolutionEntry entry;
  int group;  // image group of the ribbon's combo
  int onlyFor;  // kVideoFormatBoth: every list; otherwise only that standard's (and "both")
};

// The rows a video format admits, in list order (-1 admits all).
std::vector<const MovieResolutionRow*> MovieResolutionRowsFor(int videoFormat);

// NTSC for US, CA, JP, MX; PAL for GB, AU, CN, ES, IN, ZA (any case); both otherwise.
int VideoFormatForCountry(std::string_view isoCountry);
// The territory of a locale name ("de_AT.UTF-8@euro" gives "AT"); empty when none.
std::string CountryOfLocale(std::string_view localeName);
// The user's country from LC_ALL, LC_MESSAGES or LANG.
std::string UserCountry();

// The radio pair of the Customize dialog: neither checked means both lists.
struct VideoFormatRadios {
  bool ntsc = false;
  bool pal = false;
};
VideoFormatRadios RadiosForVideoFormat(int videoFormat);
int VideoFormatFromRadios(const VideoFormatRadios& radios);

struct MovieListItem {
  std::string text;
  int32_t data;
  bool operator==(const MovieListItem&) const = default;
};
std::vector<MovieListItem> MovieQualityItems();
// Off, the anti-alias levels 2..15 whose bit n-1 is set in the player's mask
// (none without a mask), then the three downscales.
std::vector<MovieListItem> MovieSmoothingItems(std::optional<uint32_t> multiSampleMask);

// "m:ss" (seconds above 59 show as 59).
std::string FormatMovieLength(uint32_t seconds);
// Whether typed text reads as a length at all: a number of seconds or
// minutes:seconds in digits, blanks around allowed. Its value is the ribbon's
// length edit's reading (studio/shell/ribbon/ribbon_edit_values.h).
bool IsMovieLengthText(std::string_view text);
// The frame rate as the ribbon shows it ("%g": 29.97, 30).
std::string FrameRateText(double framesPerSecond);
// Frames of a movie: rate x length + 0.5, truncated.
uint32_t MovieFrameCount(double framesPerSecond, uint32_t lengthSeconds);

// Where the choices are kept: the studio's profile, and the player's record of
// the display's multisample levels.
class MovieSettingsStore {
 public:
  virtual ~MovieSettingsStore() = default;
  virtual std::optional<uint32_t> ReadProfileDword(const char16_t* name) = 0;
  virtual void WriteProfileDword(const char16_t* name, uint32_t value) = 0;
  virtual std::optional<uint32_t> ReadMultiSampleMask() = 0;
};

// The settings store of the current user: "Settings" of the studio's profile
// and the player's "Settings" key.
class RegistryMovieSettingsStore : public MovieSettingsStore {
 public:
  explicit RegistryMovieSettingsStore(const nsTolvar::ProductInfo& info);
  std::optional<uint32_t> ReadProfileDword(const char16_t* name) override;
  void WriteProfileDword(const char16_t* name, uint32_t value) override;
  std::optional<uint32_t> ReadMultiSampleMask() override;

 private:
  std::u16string maker_, product_;
};

// The studio's profile section that holds its own settings.
inline constexpr const auto& kStudioSettingsSection = nsTolvar::settings_keys::kStudioSettings;

class MovieOutputSettings {
 public:
  explicit MovieOutputSettings(MovieSettingsStore& store) : store_(store) {}

  // Works out the video format ("MovieVideoFormat", else from the country,
  // held in memory only) and fills every list.
  void Init(std::string_view country);
  // keepSelection false refills everything (the first row becomes current);
  // true only the smoothing list (the player's levels changed).
  void Fill(bool keepSelection);

  // The user's choices.
  void ChooseResolution(size_t row);
  // A length in seconds, kept to 1..65535 and stored.
  void SetLength(uint32_t seconds);
  void ChooseQuality(size_t item);
  void ChooseSmoothing(size_t item);
  // The Customize dialog's OK: new format stored, lists refilled.
  void Customize(int videoFormat);

  uint16_t Length() const { return length_; }
  int Quality() const { return quality_; }
  int VideoFormat() const { return videoFormat_; }
  int32_t Smoothing() const { return smoothing_; }
  const MovieResolutionEntry* Current() const { return current_ ? &current_->entry : nullptr; }

  // What the ribbon shows.
  const std::vector<const MovieResolutionRow*>& ResolutionRows() const { return rows_; }
  std::optional<size_t> SelectedRow() const { return selectedRow_; }
  std::string LengthText() const { return FormatMovieLength(length_); }
  std::string FrameRate() const { return current_ ? FrameRateText(current_->entry.framesPerSecond) : std::string(); }
  const std::vector<MovieListItem>& QualityItems() const { return qualityItems_; }
  size_t SelectedQuality() const { return selectedQuality_; }
  const std::vector<MovieListItem>& SmoothingItems() const { return smoothingItems_; }
  size_t SelectedSmoothing() const { return selectedSmoothing_; }

 private:
  void FillSmoothing();

  MovieSettingsStore& store_;
  uint16_t length_ = 60;
  int quality_ = 2;
  int videoFormat_ = kVideoFormatBoth;
  int32_t smoothing_ = 0;
  std::vector<const MovieResolutionRow*> rows_;
  const MovieResolutionRow* current_ = nullptr;
  std::optional<size_t> selectedRow_;
  std::vector<MovieListItem> qualityItems_;
  size_t selectedQuality_ = 0;
  std::vector<MovieListItem> smoothingItems_;
  size_t selectedSmoothing_ = 0;
};

}  // namespace studio::document
