/*
 * Counts red, green and blue values of RGBA pixels and turns the counts into plot bars. The
 * counting spreads neighbouring pixels over separate tables and merges them at the end; the bars
 * then share one scale, so heights stay comparable between channels.
 */
#include "editing/histogram.hpp"

#include <algorithm>

namespace morv {

ChannelHistogram count_channels(std::span<const uint8_t> rgba) {
  // Four interleaved tables per channel break the store-to-load chain of a
  // run of equal values (flat areas are common), then they are summed.
  std::array<std::array<uint32_t, 256>, 12> part{};
  const size_t pixels = rgba.size() / 4;
  const uint8_t* p = rgba.data();
  size_t i = 0;
  // Table index is channel × 4 + k, with k the pixel's place in its group of four. Ten pixels take
  // two rounds here and leave two for the tail loop.
  for (; i + 4 <= pixels; i += 4, p += 16) {
    for (int k = 0; k < 4; ++k) {
      ++part[k][p[k * 4]];
      ++part[4 + k][p[k * 4 + 1]];
      ++part[8 + k][p[k * 4 + 2]];
    }
  }
  for (; i < pixels; ++i, p += 4) {
    ++part[0][p[0]];
    ++part[4][p[1]];
    ++part[8][p[2]];
  }
  ChannelHistogram h;
  for (int c = 0; c < 3; ++c) {
    for (int v = 0; v < 256; ++v) {
      h.counts[c][v] = part[c * 4][v] + part[c * 4 + 1][v] + part[c * 4 + 2][v] + part[c * 4 + 3][v];
    }
  }
  return h;
}

std::vector<HistogramBar> histogram_bars(const ChannelHistogram& histogram) {
  static constexpr Rgba kColors[3] = {{255, 60, 60, 140}, {60, 220, 60, 140}, {80, 120, 255, 140}};
  uint32_t largest = 0;
  for (const auto& channel : histogram.counts) {
    largest = std::max(largest, *std::max_element(channel.begin(), channel.end()));
  }
  std::vector<HistogramBar> bars;
  for (int c = 0; c < 3; ++c) {
    for (int v = 0; v < 256; ++v) {
      const uint32_t count = histogram.counts[c][v];
      if (count == 0) continue;
      // With a largest count of 200, a count of 50 gives a bar of height 25.
      bars.push_back({static_cast<float>(v), kHistogramPlotHeight * static_cast<float>(count) / static_cast<float>(std::max(largest, 1u)), kColors[c]});
    }
  }
  return bars;
}

}  // namespace morv
