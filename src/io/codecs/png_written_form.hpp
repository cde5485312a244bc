// The PNG codec's second reader, for the pictures embedded in projects: the
// form this program writes, read with inflating and unfiltering overlapped.
#pragma once

#include <cstdint>
#include <optional>
#include <span>

#include "io/codecs/pixel_sink.hpp"
#include "base/result.hpp"

namespace morv {

// Decodes the one form encode_png_rgba writes (8-bit RGBA, not interlaced;
// IHDR, IDAT chunks, IEND and nothing else), inflating on one thread while
// the rows already inflated are unfiltered into the sink on another. Gives
// nothing when the bytes are of another form or not sound (a CRC, the zlib
// stream, the amount of data, a filter type): decode_png then reads them and
// words the failure, into a fresh sink, since this one may have had begin
// and pixels by then. A refusal of the sink is given as decode_png gives it.
std::optional<Status> decode_written_png(std::span<const uint8_t> bytes, PixelRowSink& sink);

}  // namespace morv
