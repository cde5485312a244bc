// Picture decoding with the format chosen by the first bytes (magic numbers),
// for pixels embedded in documents and pasted from the clipboard. PNG is the
// one format read so far; any other content is refused as unsupported.
#pragma once

#include <cstdint>
#include <span>

#include "io/codecs/pixel_sink.hpp"
#include "model/image.hpp"
#include "result.hpp"

namespace morv {

Status decode_image(std::span<const uint8_t> bytes, PixelRowSink& sink);

// The whole picture as one shared buffer, held to check_image_size from the
// header before any pixel memory is taken.
Result<SharedPixels> decode_image_pixels(std::span<const uint8_t> bytes);

}  // namespace morv
