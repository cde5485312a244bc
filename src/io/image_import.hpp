// Image files coming into the editor (the File menu's import, dropped files,
// brush stamps): the decoder is chosen by the file name's extension, never by
// the content, and the result is straight RGBA8.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "io/codecs/image_decoder.hpp"
#include "model/image.hpp"
#include "base/result.hpp"

namespace morv {

// The format a file name selects, compared without ASCII case: png and apng,
// jpg, jpeg and jfif, gif, webp, tif and tiff, bmp. The extension follows the
// last dot of the name, provided the name does not begin with that dot and
// something follows it. None for any other name.
std::optional<ImageFileFormat> image_format_for_path(std::string_view path);

// Opens the file (8 KiB reads), then refuses a name without a known extension
// before reading any byte, then decodes it. Failures read "image illisible :
// …" / "unreadable image : …" with the system's or the decoder's text; a
// picture refused by check_image_size (judged from its header) gives that
// message alone.
// Reports the decoding's progress; `beside` as decode_picture_pixels takes it.
Result<SharedPixels> load_image_file(const std::string& path, ProgressSpan progress = {},
                                     BesideBytes beside = nullptr);

}  // namespace morv
