#include "player/app/movie_job.h"

#include <cmath>

#include "foundation/product_info.h"
#include "foundation/settings.h"
#include "player/app/player_app_state.h"
#include "player/app/player_settings.h"

namespace player::app {

namespace {

constexpr double kDefaultFrameRate = 30.0;

uint16_t ClampSize(uint32_t value, uint32_t minimum) {
  return static_cast<uint16_t>(value > 65535 ? 65535 : value < minimum ? minimum : value);
}

uint16_t AspectPart(int32_t value) { return value < 0 ? 0 : static_cast<uint16_t>(value & 0xFFFF); }

// Render size times the supersampling factor, computed wide: a 16-bit product
// would wrap (2 x 32768 is 0).
uint16_t Supersampled(uint16_t size, uint32_t factor) {
  const uint32_t wide = static_cast<uint32_t>(size) * factor;
  return static_cast<uint16_t>(wide > 65535 ? 65535 : wide);
}

}  // namespace

double ClampFrameRate(double rate) {
  // NaN is no rate at all; an infinite one is only out of range like any other.
  if (std::isnan(rate)) rate = kDefaultFrameRate;
  return rate > 120.0 ? 120.0 : rate < 1.0 ? 1.0 : rate;
}

void ApplyMovieJob(const MovieJobValues& v, PlayerAppState& state) {
  state.movieSizeWidth = ClampSize(v.sizeWidth, 160);
  state.movieSizeHeight = ClampSize(v.sizeHeight, 120);
  state.renderWidth = ClampSize(v.renderWidthSet ? v.renderWidth : state.movieSizeWidth, 160);
  state.renderHeight = ClampSize(v.renderHeightSet ? v.renderHeight : state.movieSizeHeight, 120);
  state.frameRate = ClampFrameRate(v.frameRate);
  state.movieLength = static_cast<uint16_t>(v.length > 65535 ? 65535 : v.length == 0 ? 1 : v.length);
  state.movieQualityPreset = v.qualityPreset < 0 ? 0 : v.qualityPreset > 2 ? 2 : v.qualityPreset;
  state.movieAspectX = AspectPart(v.aspectX);
  state.movieAspectY = AspectPart(v.aspectY);
  state.movieWidth = state.renderWidth;
  state.movieHeight = state.renderHeight;
  state.multiSampleType = (v.smoothing & 0xFF) >= 16 ? 16 : (v.smoothing & 0xFF);
  const uint32_t factor = (v.smoothing >> 8) & 0xFF;
  if (factor != 0) {
    state.renderWidth = Supersampled(state.renderWidth, factor);
    state.renderHeight = Supersampled(state.renderHeight, factor);
    state.scaledCapture = true;
  } else {
    state.scaledCapture = false;
  }
  state.movieFrames = static_cast<uint32_t>(static_cast<double>(state.movieLength) * state.frameRate + 0.5);
}

void ReadMovieJob(const nsTolvar::ProductInfo& info, PlayerAppState& state) {
  namespace mj = nsTolvar::movie_job;
  state.movieFileName.clear();
  ReadSettingText(info, kMovieSection, mj::kFileName, &state.movieFileName);

  MovieJobValues v;
  ReadSettingRaw32(info, kMovieSection, mj::kSizeWidth, &v.sizeWidth);
  ReadSettingRaw32(info, kMovieSection, mj::kSizeHeight, &v.sizeHeight);
  v.renderWidthSet = ReadSettingRaw32(info, kMovieSection, mj::kRenderWidth, &v.renderWidth) == S_OK;
  v.renderHeightSet = ReadSettingRaw32(info, kMovieSection, mj::kRenderHeight, &v.renderHeight) == S_OK;

  // An 8-byte double; a value of another type is read again as a whole number.
  const std::u16string maker = info.RegistryMakerName(), product = info.RegistryProductName();
  double rate = kDefaultFrameRate;
  DWORD size = sizeof rate;
  const HRESULT hr = nsTolvar::ReadSettingBinary(HKEY_CURRENT_USER, false, maker.c_str(), product.c_str(),
                                                 kMovieSection, mj::kFrameRate, &rate, &size);
  if (hr == TYPE_E_TYPEMISMATCH) {
    uint32_t whole = 30;
    ReadSettingRaw32(info, kMovieSection, mj::kFrameRate, &whole);
    rate = static_cast<double>(whole);
  } else if (FAILED(hr) || size != sizeof rate) {
    rate = kDefaultFrameRate;  // a binary value of another size is no frame rate
  }
  v.frameRate = rate;

  ReadSettingRaw32(info, kMovieSection, mj::kLength, &v.length);
  uint32_t raw = static_cast<uint32_t>(v.qualityPreset);
  ReadSettingRaw32(info, kMovieSection, mj::kQualityPreset, &raw);
  v.qualityPreset = static_cast<int32_t>(raw);
  raw = 0;
  ReadSettingRaw32(info, kMovieSection, mj::kAspectX, &raw);
  v.aspectX = static_cast<int32_t>(raw);
  raw = 0;
  ReadSettingRaw32(info, kMovieSection, mj::kAspectY, &raw);
  v.aspectY = static_cast<int32_t>(raw);
  ReadSettingRaw32(info, kMovieSection, mj::kSmoothing, &v.smoothing);
  ApplyMovieJob(v, state);
}

}  // namespace player::app
