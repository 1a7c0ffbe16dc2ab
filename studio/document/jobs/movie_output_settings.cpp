/*
 * Builds the resolution, quality and smoothing lists the ribbon offers, picks the video standard
 * from the stored choice or the user's locale, and keeps MovieOutputSettings in step with a
 * MovieSettingsStore. Init settles the format and calls Fill(false), which rebuilds the rows for
 * that format, makes the first row current and reloads length, quality and smoothing from the
 * store; Fill(true) reloads only the smoothing list. Each Choose and Set method changes the
 * in-memory choice and writes it straight back to the store. RegistryMovieSettingsStore reads and
 * writes current-user DWORDs under the studio's settings section and reads the player's
 * multisample mask from the player's own settings.
 */
#include "studio/document/jobs/movie_output_settings.h"

#include <fmt/printf.h>

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cstdlib>

#include "foundation/product_info.h"
#include "foundation/settings.h"
#include "foundation/settings_keys.h"
#include "platform/core/text.h"
#include "studio/document/range_text.h"

namespace studio::document {

namespace {

// 30000/1001 as the list has always held it (single precision).
constexpr double kNtscRate = 29.970027923583984;

// Short aliases so the table rows below stay on one line each.
constexpr int kAll = kVideoFormatBoth;
constexpr int kPal = kVideoFormatPal;
constexpr int kNtsc = kVideoFormatNtsc;

// A row whose drawn size equals its encoded size and that has no pixel aspect (0 and 0).
MovieResolutionEntry Plain(uint16_t w, uint16_t h, double fps) { return {w, h, fps, w, h, 0, 0}; }
// A row drawn wider than it is encoded, at the same height, with an explicit pixel aspect; for
// example the PAL 4:3 DVD row is drawn 768 wide and encoded at 720 x 576 with aspect 4:3.
MovieResolutionEntry Dvd(uint16_t w, uint16_t h, double fps, uint16_t rw, uint16_t ax, uint16_t ay) {
  return {w, h, fps, rw, h, ax, ay};
}

// The order here is the ribbon's list order. The vector is const, so the row pointers
// MovieResolutionRowsFor hands out, and that MovieOutputSettings keeps as current_, stay valid for
// the program's whole run.
const std::vector<MovieResolutionRow> kRows = {
    {"  320 x 200     CGA", Plain(320, 200, 30), 0, kAll},
    {"  320 x 240     QVGA", Plain(320, 240, 30), 0, kAll},
    {"  426 x 240     240p Widescreen", Plain(426, 240, 30), 1, kAll},
    {"  640 x 360     360p Widescreen", Plain(640, 360, 30), 1, kAll},
    {"  640 x 480     VGA", Plain(640, 480, 30), 0, kAll},
    {"  540 x 404     PC Standard (4:3 PAL)", Plain(540, 404, 25), 0, kPal},
    {"  720 x 404     PC Widescreen (16:9 PAL)", Plain(720, 404, 25), 1, kPal},
    {"  720 x 576     DVD Standard (4:3 PAL)", Dvd(720, 576, 25, 768, 4, 3), 2, kPal},
    {"  720 x 576     DVD Widescreen (16:9 PAL)", Dvd(720, 576, 25, 1048, 16, 9), 3, kPal},
    {"  540 x 404     PC Standard (4:3 NTSC)", Plain(540, 404, kNtscRate), 0, kNtsc},
    {"  720 x 404     PC Widescreen (16:9 NTSC)", Plain(720, 404, kNtscRate), 1, kNtsc},
    {"  720 x 480     DVD Standard (4:3 NTSC)", Dvd(720, 480, kNtscRate, 654, 4, 3), 2, kNtsc},
    {"  720 x 480     DVD Widescreen (16:9 NTSC)", Dvd(720, 480, kNtscRate, 872, 16, 9), 3, kNtsc},
    {"  800 x 480     WVGA", Plain(800, 480, 30), 0, kAll},
    {"  800 x 600     SVGA", Plain(800, 600, 30), 0, kAll},
    {"  854 x 480     480p Widescreen", Plain(854, 480, 30), 1, kAll},
    {"1280 x 720     HD 720p24 Widescreen", Plain(1280, 720, 24), 4, kAll},
    {"1280 x 720     HD 720p30n Widescreen (NTSC)", Plain(1280, 720, kNtscRate), 4, kNtsc},
    {"1280 x 720     HD 720p30 Widescreen", Plain(1280, 720, 30), 4, kAll},
    {"1280 x 720     HD 720p50 Widescreen", Plain(1280, 720, 50), 4, kAll},
    {"1280 x 720     HD 720p60 Widescreen", Plain(1280, 720, 60), 4, kAll},
    {"1920 x 1080   HD 1080p24 Widescreen", Plain(1920, 1080, 24), 5, kAll},
    {"1920 x 1080   HD 1080p25 Widescreen", Plain(1920, 1080, 25), 5, kAll},
    {"1920 x 1080   HD 1080p30n Widescreen (NTSC)", Plain(1920, 1080, kNtscRate), 5, kNtsc},
    {"1920 x 1080   HD 1080p30 Widescreen", Plain(1920, 1080, 30), 5, kAll},
    {"1920 x 1080   HD 1080p50 Widescreen", Plain(1920, 1080, 50), 5, kAll},
    {"1920 x 1080   HD 1080p60 Widescreen", Plain(1920, 1080, 60), 5, kAll},
    {"1920 x 1200   WUXGA", Plain(1920, 1200, 30), 6, kAll},
    {"2048 x 1080   2K", Plain(2048, 1080, 24), 6, kAll},
};

// One country code and the video standard its users get by default.
struct CountryFormat {
  const char* code;
  int format;
};
// Compared against the uppercased two-letter input, so every code here must be two uppercase
// letters; a country not listed falls back to both standards.
constexpr CountryFormat kCountries[] = {{"US", kNtsc}, {"CA", kNtsc}, {"JP", kNtsc}, {"MX", kNtsc},
                                        {"GB", kPal},  {"AU", kPal},  {"CN", kPal},  {"ES", kPal},
                                        {"IN", kPal},  {"ZA", kPal}};

// Value names under the studio's settings section of the profile.
constexpr char16_t kLength[] = u"MovieLength";
constexpr char16_t kQuality[] = u"MovieQuality";
constexpr char16_t kVideoFormat[] = u"MovieVideoFormat";
constexpr char16_t kSmoothing[] = u"MovieSmoothing";

// The index of the first item with that data.
std::optional<size_t> FindData(const std::vector<MovieListItem>& items, int32_t data) {
  // Linear scan, so with duplicate data the earlier item wins.
  for (size_t i = 0; i < items.size(); ++i)
    if (items[i].data == data) return i;
  return std::nullopt;
}

}  // namespace

std::vector<const MovieResolutionRow*> MovieResolutionRowsFor(int videoFormat) {
  std::vector<const MovieResolutionRow*> out;
  // A row qualifies when the format admits everything, the row is shared by both standards, or the
  // row belongs to exactly this standard; with kVideoFormatNtsc the PAL-only rows are the ones
  // dropped.
  for (const MovieResolutionRow& row : kRows)
    if (videoFormat == kVideoFormatBoth || row.onlyFor == kVideoFormatBoth || row.onlyFor == videoFormat)
      out.push_back(&row);
  return out;
}

int VideoFormatForCountry(std::string_view iso) {
  // Anything that is not exactly two characters, including an empty string from a locale without a
  // territory, gets both standards.
  if (iso.size() != 2) return kVideoFormatBoth;
  // Casting to unsigned char first keeps std::toupper defined for bytes above 127.
  const char a = static_cast<char>(std::toupper(static_cast<unsigned char>(iso[0])));
  const char b = static_cast<char>(std::toupper(static_cast<unsigned char>(iso[1])));
  for (const CountryFormat& c : kCountries)
    if (c.code[0] == a && c.code[1] == b) return c.format;
  return kVideoFormatBoth;
}

std::string CountryOfLocale(std::string_view name) {
  // A name without '_' (such as "C" or "POSIX") has no territory and yields an empty string.
  const size_t underscore = name.find('_');
  if (underscore == std::string_view::npos) return {};
  std::string_view rest = name.substr(underscore + 1);
  // Cuts at the first '.' or '@'; when neither is present find_first_of returns npos and the whole
  // rest is kept, so "en_US" gives "US".
  rest = rest.substr(0, rest.find_first_of(".@"));
  return std::string(rest);
}

std::string UserCountry() {
  // The first variable that is set and non-empty decides, even when it carries no territory:
  // LC_ALL="C" returns empty without looking at LANG.
  for (const char* var : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
    const char* value = std::getenv(var);
    if (value && *value) return CountryOfLocale(value);
  }
  return {};
}

VideoFormatRadios RadiosForVideoFormat(int videoFormat) {
  // kVideoFormatBoth checks neither radio.
  return {videoFormat == kVideoFormatNtsc, videoFormat == kVideoFormatPal};
}

int VideoFormatFromRadios(const VideoFormatRadios& radios) {
  // NTSC is tested first, so if both radios were somehow checked the result is NTSC.
  if (radios.ntsc) return kVideoFormatNtsc;
  if (radios.pal) return kVideoFormatPal;
  return kVideoFormatBoth;
}

// Listed best first; the data values are what is stored as the quality and passed on as
// qualityPreset.
std::vector<MovieListItem> MovieQualityItems() { return {{"High", 2}, {"Medium", 1}, {"Low", 0}}; }

std::vector<MovieListItem> MovieSmoothingItems(std::optional<uint32_t> mask) {
  std::vector<MovieListItem> items{{"Off", 0}};
  if (mask) {
    // Level n is offered when bit n-1 is set: a mask of 0x0A (bits 1 and 3) offers "Anti-Alias 2x"
    // and "Anti-Alias 4x"; bit 0 and bits from 15 up are never read.
    for (int n = 2; n <= 15; ++n)
      if (*mask & (1u << (n - 1))) items.push_back({fmt::sprintf("Anti-Alias %dx", n), n});
  }
  // The downscale data values lie outside Off's 0 and the anti-alias range 2..15, so FindData can
  // tell every smoothing item apart by its data.
  items.push_back({"Downscale 2x", 512});
  items.push_back({"Downscale 3x", 768});
  items.push_back({"Downscale 4x", 1024});
  return items;
}

std::string FormatMovieLength(uint32_t seconds) {
  // 125 seconds gives "2:05"; 0 gives "0:00".
  return fmt::sprintf("%d:%02d", seconds / 60, std::min<uint32_t>(seconds % 60, 59));
}

bool IsMovieLengthText(std::string_view text) {
  while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
  while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
  // True only for a non-empty run of ASCII digits, so an empty side of the colon fails.
  const auto digits = [](std::string_view t) {
    return !t.empty() && std::all_of(t.begin(), t.end(), [](char c) { return c >= '0' && c <= '9'; });
  };
  // Splits at the first colon only, so "1:2:3" fails because "2:3" is not all digits, and ":30"
  // fails because the minutes are empty; "90" and "1:30" pass.
  const size_t colon = text.find(':');
  if (colon == std::string_view::npos) return digits(text);
  return digits(text.substr(0, colon)) && digits(text.substr(colon + 1));
}

std::string FrameRateText(double framesPerSecond) { return platform::Utf16ToUtf8(FormatFloat(framesPerSecond)); }

uint32_t MovieFrameCount(double framesPerSecond, uint32_t lengthSeconds) {
  // The + 0.5 rounds to nearest before truncation: at the NTSC rate and 60 seconds, 1798.20 + 0.5
  // = 1798.70 gives 1798 frames.
  const double frames = framesPerSecond * lengthSeconds + 0.5;
  // Written as !(frames >= 0) so that a NaN rate also returns 0, as a negative one does.
  if (!(frames >= 0)) return 0;
  // Products beyond the uint32_t range saturate at 0xFFFFFFFF instead of overflowing the cast.
  return frames >= 4294967295.0 ? 0xFFFFFFFFu : static_cast<uint32_t>(frames);
}

// ---- the store ------------------------------------------------------------------

RegistryMovieSettingsStore::RegistryMovieSettingsStore(const nsTolvar::ProductInfo& info)
    : maker_(info.RegistryMakerName()), product_(info.RegistryProductName()) {}

std::optional<uint32_t> RegistryMovieSettingsStore::ReadProfileDword(const char16_t* name) {
  DWORD value = 0;
  // Any result other than S_OK, not only a missing value, reads as "not stored".
  if (nsTolvar::ReadSettingDword(HKEY_CURRENT_USER, false, maker_.c_str(), product_.c_str(), kStudioSettingsSection,
                                 name, &value) != S_OK)
    return std::nullopt;
  return value;
}

void RegistryMovieSettingsStore::WriteProfileDword(const char16_t* name, uint32_t value) {
  nsTolvar::WriteSettingDword(HKEY_CURRENT_USER, maker_.c_str(), product_.c_str(), kStudioSettingsSection, name,
                              value);
}

std::optional<uint32_t> RegistryMovieSettingsStore::ReadMultiSampleMask() {
  DWORD value = 0;
  // The mask is read from the player's settings key, not the studio's own section, so the
  // smoothing list follows the levels the player recorded.
  if (nsTolvar::ReadSettingDword(HKEY_CURRENT_USER, false, maker_.c_str(), product_.c_str(),
                                 nsTolvar::settings_keys::kSettings, nsTolvar::settings_keys::kSampleTypesWindowed,
                                 &value) != S_OK)
    return std::nullopt;
  return value;
}

// ---- the model ------------------------------------------------------------------

void MovieOutputSettings::Init(std::string_view country) {
  videoFormat_ = kVideoFormatBoth;
  // The stored value is taken as given and vetted on the next line.
  if (auto stored = store_.ReadProfileDword(kVideoFormat)) videoFormat_ = static_cast<int32_t>(*stored);
  // Any stored value other than NTSC or PAL, including a stored "both", is treated as unset.
  if (videoFormat_ != kVideoFormatNtsc && videoFormat_ != kVideoFormatPal) videoFormat_ = kVideoFormatBoth;
  // The country default is not written back, so the Customize dialog's choice is the only source
  // of a stored format.
  if (videoFormat_ == kVideoFormatBoth) videoFormat_ = VideoFormatForCountry(country);
  Fill(false);
}

void MovieOutputSettings::Fill(bool keepSelection) {
  if (!keepSelection) {
    // Refilling the rows drops the old selection; the first row becomes current, and with no rows
    // current_ stays null and nothing is selected.
    rows_ = MovieResolutionRowsFor(videoFormat_);
    current_ = nullptr;
    selectedRow_.reset();
    if (!rows_.empty()) ChooseResolution(0);

    // A missing value keeps the length already in memory (60 at first); 0 becomes 1 and anything
    // above 65535 is capped, matching SetLength's range. The length is not written back here.
    uint32_t length = store_.ReadProfileDword(kLength).value_or(length_);
    if (length == 0) length = 1;
    length_ = static_cast<uint16_t>(std::min<uint32_t>(length, 65535));

    qualityItems_ = MovieQualityItems();
    const int32_t stored = static_cast<int32_t>(store_.ReadProfileDword(kQuality).value_or(2));
    // A stored quality not in the list falls back to the item whose data is 2; that item is always
    // in MovieQualityItems, so the dereference holds.
    selectedQuality_ = FindData(qualityItems_, stored).value_or(*FindData(qualityItems_, 2));
    quality_ = qualityItems_[selectedQuality_].data;
    // Written back so the store holds the quality actually selected, even after a fallback.
    store_.WriteProfileDword(kQuality, static_cast<uint32_t>(quality_));
  }
  FillSmoothing();
}

void MovieOutputSettings::FillSmoothing() {
  // Rebuilt on every Fill, including Fill(true), because the offered anti-alias levels depend on
  // the player's current mask.
  smoothingItems_ = MovieSmoothingItems(store_.ReadMultiSampleMask());
  const int32_t stored = static_cast<int32_t>(store_.ReadProfileDword(kSmoothing).value_or(0));
  // A stored level the mask no longer offers falls back to index 0, "Off", and the write below
  // replaces the stored value with 0.
  selectedSmoothing_ = FindData(smoothingItems_, stored).value_or(0);
  smoothing_ = smoothingItems_[selectedSmoothing_].data;
  store_.WriteProfileDword(kSmoothing, static_cast<uint32_t>(smoothing_));
}

void MovieOutputSettings::ChooseResolution(size_t row) {
  // An out-of-range row is ignored and leaves the current row unchanged.
  if (row >= rows_.size()) return;
  selectedRow_ = row;
  current_ = rows_[row];
}

void MovieOutputSettings::SetLength(uint32_t seconds) {
  // 0 becomes 1 and 70000 becomes 65535, so the uint16_t cast cannot wrap.
  length_ = static_cast<uint16_t>(std::clamp<uint32_t>(seconds, 1, 65535));
  store_.WriteProfileDword(kLength, length_);
}

void MovieOutputSettings::ChooseQuality(size_t item) {
  // Out-of-range items are ignored, so the selection and the stored value stay as they were.
  if (item >= qualityItems_.size()) return;
  selectedQuality_ = item;
  quality_ = qualityItems_[item].data;
  store_.WriteProfileDword(kQuality, static_cast<uint32_t>(quality_));
}

void MovieOutputSettings::ChooseSmoothing(size_t item) {
  if (item >= smoothingItems_.size()) return;
  selectedSmoothing_ = item;
  smoothing_ = smoothingItems_[item].data;
  store_.WriteProfileDword(kSmoothing, static_cast<uint32_t>(smoothing_));
}

void MovieOutputSettings::Customize(int videoFormat) {
  // Any other value, including an unknown positive number, is stored as kVideoFormatBoth.
  if (videoFormat != kVideoFormatNtsc && videoFormat != kVideoFormatPal) videoFormat = kVideoFormatBoth;
  videoFormat_ = videoFormat;
  // The refill resets the current row to the first row of the new list and rereads length, quality
  // and smoothing before the format is stored.
  Fill(false);
  store_.WriteProfileDword(kVideoFormat, static_cast<uint32_t>(videoFormat_));
}

}  // namespace studio::document
