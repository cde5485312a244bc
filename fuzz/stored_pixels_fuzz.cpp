// libFuzzer target of the pixels a document stores: base64 text, the format
// recognised from the first bytes, then a layer raster placed at its origin
// (with the embedded-pixels size guard) or an image item's picture (with the
// general one). The first byte chooses: bit 0 set, the rest is a picture
// whose base64 text is made here (to reach the decoders), else the rest is
// the stored text itself (to reach the base64 reader); bit 1 set, an image
// item, else a raster whose origin is the next 8 bytes (two little-endian
// 32-bit integers).
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>
#include <string>

#include "io/base64.hpp"
#include "io/document_memory.hpp"
#include "io/embedded_pixels.hpp"
#include "model/raster.hpp"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const uint8_t mode = data[0];
  std::span<const uint8_t> rest(data + 1, size - 1);
  morv::IVec2 origin{};
  if ((mode & 2) == 0) {
    if (rest.size() < 8) return 0;
    std::memcpy(&origin.x, rest.data(), 4);
    std::memcpy(&origin.y, rest.data() + 4, 4);
    rest = rest.subspan(8);
  }
  const std::string text =
      (mode & 1) != 0 ? morv::base64_encode(rest) : std::string(rest.begin(), rest.end());
  if ((mode & 2) != 0) {
    morv::ImageItem item;
    item.png = text;
    // A decoded picture is whole (its buffer matches its size), and the
    // memory estimate of opening read the same size from its header alone.
    if (morv::ensure_pixels(item)) {
      const morv::PixelBuffer& px = *item.pixels;
      if (px.bytes.size() != size_t{px.width} * px.height * 4) __builtin_trap();
      if (morv::stored_picture_size(text) != morv::PictureSize{px.width, px.height}) {
        __builtin_trap();
      }
    }
    return 0;
  }
  (void)morv::stored_picture_size(text);
  auto raster = morv::raster_from_png_base64(text, origin);
  if (raster) {
    // Every tile holds at least one painted pixel: transparent ones make none.
    for (const auto& [key, tile] : raster->tiles()) {
      bool painted = false;
      for (size_t i = 3; i < tile->bytes.size() && !painted; i += 4) painted = tile->bytes[i] != 0;
      if (!painted) __builtin_trap();
    }
  }
  return 0;
}
