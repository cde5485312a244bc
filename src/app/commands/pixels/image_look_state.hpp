// What the histogram window and the Before (hold) button keep between frames.
#pragma once

#include <cstdint>
#include <optional>

#include "editing/histogram.hpp"

namespace morv {

// The last counts with what they were counted from, so that an unchanged
// document is not flattened again every frame.
struct HistogramCacheKey {
  bool whole_canvas = false;
  uint64_t key = 0;         // canvas key, or the image id
  uint64_t generation = 0;  // background colour, or the pixel generation
  friend bool operator==(const HistogramCacheKey&, const HistogramCacheKey&) = default;
};

struct HistogramCache {
  HistogramCacheKey key;
  std::optional<ChannelHistogram> counts;  // none: the document could not be rendered
};

struct ImageLookState {
  std::optional<HistogramCache> histogram;
  // Whether the Before (hold) button was held in the frame drawn last.
  bool before_held = false;
};

}  // namespace morv
