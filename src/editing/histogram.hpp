// Colour histograms of straight RGBA8 pixels and the bars that plot them.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <vector>

#include "model/types.hpp"

namespace morv {

// Counts of red, green and blue, indexed by channel value; alpha is not
// counted, and transparent pixels count by their stored colour.
struct ChannelHistogram {
  std::array<std::array<uint32_t, 256>, 3> counts{};
  friend bool operator==(const ChannelHistogram&, const ChannelHistogram&) = default;
};

// Every whole pixel once per channel; a trailing partial pixel is ignored.
ChannelHistogram count_channels(std::span<const uint8_t> rgba);

inline constexpr float kHistogramPlotWidth = 256.0f;
inline constexpr float kHistogramPlotHeight = 100.0f;

// One 1-point vertical bar: from (x, bottom) up to (x, bottom − height),
// relative to the plot's left edge and bottom.
struct HistogramBar {
  float x = 0.0f;
  float height = 0.0f;
  Rgba color;
};

// Red, then green, then blue bars for every non-zero count, scaled by the
// largest count of all three channels (at most 768 bars).
std::vector<HistogramBar> histogram_bars(const ChannelHistogram& histogram);

}  // namespace morv
