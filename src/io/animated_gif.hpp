// The animated GIF writer (giflib): RGBA8 pictures with their display times
// as one GIF89a that loops forever, each picture quantised to its own palette.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "io/apng_writer.hpp"
#include "io/colour_quantise.hpp"
#include "base/result.hpp"

namespace morv {

// One picture's palette and indices, or none when the picture has the same
// pixels as the one before it (its palette and indices are then reused).
using QuantisedGifFrame = std::optional<QuantisedImage>;

// The palette of picture `index` (at most 256 colours, exact when the picture
// has no more; alpha ignored). Reads only `pictures[index]` and the picture
// before it and shares no state, so the frames may be quantised in any order
// or at the same time: the bytes are the same.
QuantisedGifFrame quantise_gif_frame(std::span<const AnimationPicture> pictures, size_t index);

// GIF89a: a logical screen of the first picture's size without a global
// table, the NETSCAPE2.0 loop extension with count 0, then per picture a
// graphic control extension (disposal 2, no transparent index, delay ms ÷ 10
// truncated) and a full image at (0, 0) with its local table. `quantised`
// holds quantise_gif_frame of each index. Every picture must have the first
// one's size, at most 65,535 per side.
Result<std::vector<uint8_t>> write_animated_gif(std::span<const AnimationPicture> pictures,
                                                std::span<const QuantisedGifFrame> quantised);

// quantise_gif_frame over every picture in order, then write_animated_gif.
Result<std::vector<uint8_t>> encode_animated_gif(std::span<const AnimationPicture> pictures);

}  // namespace morv
