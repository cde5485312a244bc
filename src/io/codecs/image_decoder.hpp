// Picture decoding in the six formats the editor reads (PNG, JPEG, GIF,
// WebP, TIFF, BMP): with the format named by the caller (files, chosen by
// their extension) or recognised from the first bytes (pixels embedded in
// documents and pasted from the clipboard).
//
// Every failure reads "image illisible : <description>" / "unreadable image :
// <description>"; a sink's refusal from `begin` (a size guard) is passed on
// alone, as its own message.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

#include "io/codecs/byte_source.hpp"
#include "io/codecs/pixel_sink.hpp"
#include "model/image.hpp"
#include "base/result.hpp"
#include "jobs/work_progress.hpp"

namespace morv {

enum class ImageFileFormat : uint8_t { Png, Jpeg, Gif, Webp, Tiff, Bmp };

// The most memory a decoder may need for a picture in the file's own sample
// format (and for a file it reads whole).
inline constexpr uint64_t kMaxDecodedBytes = 536'870'912;

// Refuses more than kMaxDecodedBytes with the memory-limit description.
Status check_decoded_bytes(uint64_t bytes);

// The format whose signature starts the bytes.
std::optional<ImageFileFormat> format_from_magic(std::span<const uint8_t> bytes);

// The unreadable-image text around a description.
Error unreadable_image(std::string_view description);
// "format non pris en charge" / "unsupported format" as an unreadable-image text.
Error unsupported_image_format();

// Decodes with the named format's decoder, with the texts described above.
Status decode_picture(ImageFileFormat format, ByteSource& source, PixelRowSink& sink);

// What a caller will hold beside a decoded picture of width × height (the
// canvas's texture of it, say): asked of the budget with the picture's own
// bytes.
using BesideBytes = uint64_t (*)(uint64_t width, uint64_t height);

// The picture in one shared buffer, held to the memory limit, to
// check_image_size and to the memory budget (picture_memory_text() and its
// figures, the picture's bytes and what `beside` adds) from the header,
// before any pixel memory is taken. Reports the share of the pixels decoded
// (the decoders that read the whole file before giving rows, WebP and
// progressive JPEG, report only as they give them).
Result<SharedPixels> decode_picture_pixels(ImageFileFormat format, ByteSource& source,
                                           ProgressSpan progress = {},
                                           BesideBytes beside = nullptr);

// The same two with the format recognised from the first bytes.
Status decode_image(std::span<const uint8_t> bytes, PixelRowSink& sink);
Result<SharedPixels> decode_image_pixels(std::span<const uint8_t> bytes);

}  // namespace morv
