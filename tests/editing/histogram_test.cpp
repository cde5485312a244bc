/*
 * Checks how raw four-byte pixels become counts per channel, and how such counts become bars
 * scaled to a height of 100. The two steps are tested apart: the bar tests fill the counts by
 * hand.
 */
#include "editing/histogram.hpp"

#include <gtest/gtest.h>

namespace morv {
namespace {

TEST(Histogram, CountsEveryWholePixelByItsStoredColour) {
  std::vector<uint8_t> px;
  for (int i = 0; i < 7; ++i) px.insert(px.end(), {200, 10, 10, 255});
  px.insert(px.end(), {5, 6, 7, 0});  // transparent still counts
  px.insert(px.end(), {1, 2});        // partial pixel ignored
  const ChannelHistogram h = count_channels(px);
  EXPECT_EQ(h.counts[0][200], 7u);
  EXPECT_EQ(h.counts[1][10], 7u);
  EXPECT_EQ(h.counts[2][10], 7u);
  EXPECT_EQ(h.counts[0][5] + h.counts[1][6] + h.counts[2][7], 3u);
  // The sum over all bins shows that nothing else was counted: 8 whole pixels × 3 channels = 24,
  // so neither alpha nor the two stray bytes add to it.
  uint64_t total = 0;
  for (const auto& ch : h.counts)
    for (uint32_t c : ch) total += c;
  EXPECT_EQ(total, 24u);
}

TEST(Histogram, BarsScaleByTheLargestCountOfAllChannels) {
  EXPECT_TRUE(histogram_bars(ChannelHistogram{}).empty());
  ChannelHistogram one_colour;
  one_colour.counts[0][200] = one_colour.counts[1][10] = one_colour.counts[2][10] = 50;
  const auto bars = histogram_bars(one_colour);
  ASSERT_EQ(bars.size(), 3u);
  EXPECT_EQ(bars[0].x, 200.0f);
  EXPECT_EQ(bars[1].x, 10.0f);
  EXPECT_EQ(bars[2].x, 10.0f);
  for (const auto& b : bars) EXPECT_EQ(b.height, 100.0f);
  EXPECT_EQ(bars[0].color, (Rgba{255, 60, 60, 140}));
  EXPECT_EQ(bars[1].color, (Rgba{60, 220, 60, 140}));
  EXPECT_EQ(bars[2].color, (Rgba{80, 120, 255, 140}));

  // Red's 80 sets the scale, so blue's 40 becomes 40 / 80 × 100 = 50. Empty bins give no bar,
  // which puts blue at index 1.
  ChannelHistogram half;
  half.counts[0][0] = 80;
  half.counts[2][255] = 40;
  EXPECT_EQ(histogram_bars(half)[1].height, 50.0f);

  ChannelHistogram full;
  for (auto& ch : full.counts) ch.fill(1);
  EXPECT_EQ(histogram_bars(full).size(), 768u);
}

}  // namespace
}  // namespace morv
