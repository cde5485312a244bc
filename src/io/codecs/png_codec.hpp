// The PNG codec: decoding of any PNG into straight RGBA8 rows (palette, grey,
// 16-bit and transparency-key inputs included) and encoding of straight RGBA8
// rows as an 8-bit RGBA PNG.
#pragma once

#include <cstdint>
#include <functional>
#include <span>
#include <vector>

#include "io/codecs/byte_source.hpp"
#include "io/codecs/pixel_sink.hpp"
#include "base/result.hpp"
#include "jobs/work_progress.hpp"

namespace morv {

// True when the bytes start with the PNG signature.
bool is_png(std::span<const uint8_t> bytes);

// Decodes the whole picture into the sink. Gamma and colour-profile chunks are
// ignored: the values are taken as the sRGB bytes they are. 16-bit samples are
// scaled to 8 bits with rounding. Failures carry libpng's text (or the
// source's read error) without a prefix; the sink's refusals pass unchanged.
Status decode_png(ByteSource& source, PixelRowSink& sink);

// Gives row y (0 = top) as width × 4 bytes, valid until the next call. Rows
// are asked for in order, each once.
using PngRowSource = std::function<const uint8_t*(uint32_t y)>;

// Encodes width × height straight RGBA8 pixels as 8-bit RGBA with adaptive
// row filters and nothing but the IHDR, IDAT and IEND chunks. Compression
// favours speed: the autosave encodes every layer of a document every 30
// seconds.
Result<std::vector<uint8_t>> encode_png_rgba(uint32_t width, uint32_t height,
                                             const PngRowSource& rows);

// Convenience for a packed buffer of exactly width × height × 4 bytes,
// reporting the rows written.
Result<std::vector<uint8_t>> encode_png_rgba(uint32_t width, uint32_t height,
                                             std::span<const uint8_t> rgba,
                                             ProgressSpan progress = {});

}  // namespace morv
