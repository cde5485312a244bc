// Reading a device-independent bitmap as the clipboard hands it: the bitmap
// header (12, 40, 52, 56, 108 or 124 bytes), the optional colour masks and
// palette, then the pixel rows, with no file header in front. Pure: bytes in,
// straight RGBA8 rows (top first) or a refusal out. The size of the picture
// is judged from the header before any pixel memory is taken; short data,
// palette indices past the palette and run-length codes that leave the row
// or the picture are refused.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace morv {

struct DibReading {
  enum class Outcome : uint8_t {
    Decoded,   // width, height and rgba hold the picture
    Refused,   // not a bitmap this reader accepts, or damaged data
    TooLarge,  // the header's size failed check_image_size or the memory budget;
               // `message` is its text
  };
  Outcome outcome = Outcome::Refused;
  uint32_t width = 0;
  uint32_t height = 0;
  std::vector<uint8_t> rgba;  // exactly width × height × 4 when decoded
  std::string message;
};

// The clipboard's bytes need at least the 124 bytes of the largest header.
inline constexpr size_t kMinClipboardDibBytes = 124;

// `pixel_offset` (from the start of `dib`) is honoured only when it lies past
// the header, masks and palette and inside the data; otherwise the rows
// follow the palette directly. Pixels a run-length stream skips (a delta, an
// early end of line or of bitmap) take palette entry 0, opaque.
DibReading read_clipboard_dib(std::span<const uint8_t> dib,
                              std::optional<uint64_t> pixel_offset = std::nullopt);

// A BMP file as a clipboard type offers it: "BM", the 14-byte file header,
// then a bitmap read as above with the file header's pixel offset.
DibReading read_clipboard_bmp_file(std::span<const uint8_t> file);

}  // namespace morv
