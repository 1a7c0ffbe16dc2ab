// Shrinks a picture whose rows come in any order (the passes of an
// interlaced GIF or PNG) into the size it is shown at, with the texels the
// in-order shrinking gives: each texel of the result the average of the (up
// to) four source texels at the centre of its factor x factor block. Sums are
// kept at the shown size only (two bytes a channel), never the whole picture.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

namespace platform::gfx {

class ScatterSampler {
 public:
  explicit ScatterSampler(std::vector<uint8_t>* out) : out_(out) {}

  // Bytes Start takes beside the result for a picture of this result size and factor.
  static uint64_t ExtraBytes(uint64_t outTexels, uint32_t factor) { return factor > 1 ? outTexels * 8 : 0; }

  void Start(uint32_t width, uint32_t height, uint32_t factor) {
    width_ = width, height_ = height, factor_ = factor;
    outWidth_ = (width + factor - 1) / factor;
    const size_t outHeight = (height + factor - 1) / factor;
    out_->assign(size_t(outWidth_) * outHeight * 4, 0);
    columns_.clear();
    sums_.clear();
    if (factor == 1) return;
    for (uint32_t x = 0; x < width; ++x) {
      if (const uint32_t w = Weight(x, width); w > 0) columns_.push_back({x, x / factor, w});
    }
    sums_.assign(out_->size(), 0);
  }

  // How much source row y counts in the result (0: not at all).
  uint32_t RowWeight(uint32_t y) const { return y < height_ ? Weight(y, height_) : 0; }

  // Source row y, `width` B, G, R, A texels; only the texels of the columns
  // for which inPass(x) holds are taken (those the row's pass brought).
  template <typename InPass>
  void AddRow(uint32_t y, const uint8_t* bgra, InPass inPass) {
    const uint32_t wy = RowWeight(y);
    if (wy == 0) return;
    if (factor_ == 1) {
      uint8_t* dst = out_->data() + size_t(y) * width_ * 4;
      for (uint32_t x = 0; x < width_; ++x) {
        if (inPass(x)) std::memcpy(dst + size_t(x) * 4, bgra + size_t(x) * 4, 4);
      }
      return;
    }
    uint16_t* row = sums_.data() + size_t(y / factor_) * outWidth_ * 4;
    for (const Column& c : columns_) {
      if (!inPass(c.x)) continue;
      const uint8_t* texel = bgra + size_t(c.x) * 4;
      uint16_t* sum = row + size_t(c.out) * 4;
      const uint32_t w = c.weight * wy;
      for (int i = 0; i < 4; ++i) sum[i] = uint16_t(sum[i] + texel[i] * w);
    }
  }
  void AddRow(uint32_t y, const uint8_t* bgra) {
    AddRow(y, bgra, [](uint32_t) { return true; });
  }

  // The sums into the result (four shares in each), and their memory freed.
  void Finish() {
    if (factor_ == 1) return;
    for (size_t i = 0; i < sums_.size(); ++i) (*out_)[i] = uint8_t((sums_[i] + 2) / 4);
    sums_ = {};
    columns_ = {};
  }

 private:
  struct Column {
    uint32_t x, out, weight;
  };

  // How many times texel i of a side of n counts: the two at its block's
  // centre once each, the one centre texel of a block of an odd size twice.
  uint32_t Weight(uint32_t i, uint32_t n) const {
    const uint32_t start = i / factor_ * factor_, size = std::min(factor_, n - start), at = i - start;
    return (at == (size - 1) / 2 ? 1u : 0u) + (at == size / 2 ? 1u : 0u);
  }

  uint32_t width_ = 0, height_ = 0, factor_ = 1, outWidth_ = 0;
  std::vector<Column> columns_;
  std::vector<uint16_t> sums_;
  std::vector<uint8_t>* out_;
};

}  // namespace platform::gfx
