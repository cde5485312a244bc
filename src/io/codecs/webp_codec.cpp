#include "io/codecs/webp_codec.hpp"

#include <webp/encode.h>

namespace morv {

Result<std::string> encode_webp_lossless(const RgbaView& image) {
  if (image.width == 0 || image.height == 0 || !image.pixels) return Error{"empty image"};
  if (image.width > WEBP_MAX_DIMENSION || image.height > WEBP_MAX_DIMENSION) {
    return Error{"image too large for WebP"};
  }
  uint8_t* out = nullptr;
  const size_t size = WebPEncodeLosslessRGBA(image.pixels, static_cast<int>(image.width),
                                             static_cast<int>(image.height),
                                             static_cast<int>(image.width * 4), &out);
  if (size == 0 || !out) {
    WebPFree(out);
    return Error{"WebP encoding failed"};
  }
  std::string bytes(reinterpret_cast<const char*>(out), size);
  WebPFree(out);
  return bytes;
}

}  // namespace morv
