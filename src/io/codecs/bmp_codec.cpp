#include "io/codecs/bmp_codec.hpp"

#include <limits>

namespace morv {
namespace {

void put16(std::string& out, uint16_t v) {
  out += static_cast<char>(v & 0xFF);
  out += static_cast<char>(v >> 8);
}
void put32(std::string& out, uint32_t v) {
  for (int i = 0; i < 4; ++i) out += static_cast<char>((v >> (8 * i)) & 0xFF);
}

}  // namespace

Result<std::string> encode_bmp(const RgbaView& image) {
  if (image.width == 0 || image.height == 0 || !image.pixels) return Error{"empty image"};
  constexpr uint32_t kHeaders = 14 + 108;
  const uint64_t data = uint64_t{image.width} * image.height * 4;
  if (data + kHeaders > std::numeric_limits<uint32_t>::max() ||
      image.width > uint32_t{std::numeric_limits<int32_t>::max()} ||
      image.height > uint32_t{std::numeric_limits<int32_t>::max()}) {
    return Error{"image too large for BMP"};
  }
  std::string out;
  out.reserve(kHeaders + data);
  out += "BM";
  put32(out, static_cast<uint32_t>(kHeaders + data));
  put32(out, 0);
  put32(out, kHeaders);
  put32(out, 108);  // BITMAPV4HEADER
  put32(out, image.width);
  put32(out, image.height);  // positive: bottom-up rows
  put16(out, 1);
  put16(out, 32);
  put32(out, 3);  // BI_BITFIELDS
  put32(out, static_cast<uint32_t>(data));
  put32(out, 2835);  // 72 dpi
  put32(out, 2835);
  put32(out, 0);
  put32(out, 0);
  put32(out, 0x00FF0000);  // red mask
  put32(out, 0x0000FF00);
  put32(out, 0x000000FF);
  put32(out, 0xFF000000);                      // alpha mask
  put32(out, 0x73524742);                      // 'sRGB'
  for (int i = 0; i < 12; ++i) put32(out, 0);  // endpoints and gamma, unused for sRGB
  for (uint32_t row = image.height; row-- > 0;) {
    const uint8_t* src = image.pixels + size_t{row} * image.width * 4;
    for (uint32_t x = 0; x < image.width; ++x) {
      out += static_cast<char>(src[x * 4 + 2]);
      out += static_cast<char>(src[x * 4 + 1]);
      out += static_cast<char>(src[x * 4]);
      out += static_cast<char>(src[x * 4 + 3]);
    }
  }
  return out;
}

}  // namespace morv
