#include "io/codecs/bmp_codec.hpp"

#include <stb_image.h>

#include <cstdlib>
#include <limits>
#include <string>

#include "base/i18n.hpp"
#include "io/memory_budget.hpp"

namespace morv {
namespace {

void put16(std::vector<uint8_t>& out, uint16_t v) {
  out.push_back(static_cast<uint8_t>(v & 0xFF));
  out.push_back(static_cast<uint8_t>(v >> 8));
}
void put32(std::vector<uint8_t>& out, uint32_t v) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>((v >> (8 * i)) & 0xFF));
}

uint32_t get16(const uint8_t* p) { return uint32_t{p[0]} | uint32_t{p[1]} << 8; }
uint32_t get32(const uint8_t* p) { return get16(p) | get16(p + 2) << 16; }

// Enough for the file header, the largest information header (V5) and the
// colour masks that may follow a shorter one.
constexpr size_t kHeaderBytes = 256;
constexpr size_t kFileHeader = 14;

// The byte count an uncompressed file needs for its rows, from its header;
// 0 when the header is not one stb_image reads uncompressed (it judges those).
uint64_t uncompressed_end(const uint8_t* h, size_t len) {
  if (len < kFileHeader + 16) return 0;
  const uint32_t offset = get32(h + 10);
  const uint32_t info_size = get32(h + 14);
  uint64_t width = 0, height = 0, bits = 0;
  if (info_size == 12) {
    width = get16(h + 18);
    height = get16(h + 20);
    bits = get16(h + 24);
  } else {
    if (len < kFileHeader + 20) return 0;
    const uint32_t compression = get32(h + 30);
    if (compression != 0 && compression != 3 && compression != 6) return 0;
    width = get32(h + 18);
    // A negative height marks rows stored top-down.
    const int64_t signed_height = static_cast<int32_t>(get32(h + 22));
    height = static_cast<uint64_t>(signed_height < 0 ? -signed_height : signed_height);
    bits = get16(h + 28);
  }
  const uint64_t row = (width * bits + 31) / 32 * 4;
  return uint64_t{offset} + row * height;
}

Error stb_error() {
  const char* reason = stbi_failure_reason();
  return Error{reason ? reason : std::string(tr("BMP illisible", "unreadable BMP"))};
}

}  // namespace

Result<std::vector<uint8_t>> encode_bmp(const RgbaView& image) {
  if (image.width == 0 || image.height == 0 || !image.pixels) {
    return Error{std::string(tr("image vide", "empty image"))};
  }
  constexpr uint32_t kHeaders = 14 + 108;
  const uint64_t data = uint64_t{image.width} * image.height * 4;
  if (data + kHeaders > std::numeric_limits<uint32_t>::max() ||
      image.width > uint32_t{std::numeric_limits<int32_t>::max()} ||
      image.height > uint32_t{std::numeric_limits<int32_t>::max()}) {
    return Error{std::string(tr("image trop grande pour BMP", "image too large for BMP"))};
  }
  std::vector<uint8_t> out;
  out.reserve(kHeaders + data);
  out.push_back('B');
  out.push_back('M');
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
      out.insert(out.end(), {src[x * 4 + 2], src[x * 4 + 1], src[x * 4], src[x * 4 + 3]});
    }
  }
  return out;
}

Status decode_bmp(ByteSource& source, PixelRowSink& sink) {
  uint8_t header[kHeaderBytes];
  const size_t got = source.read(header, sizeof header);
  if (!source.read_error().empty()) return Error{source.read_error()};
  // stb_image would take any format it knows; this decoder reads BMP only.
  if (got < 2 || header[0] != 'B' || header[1] != 'M') {
    return Error{std::string(tr("signature BMP absente", "not a BMP file"))};
  }
  int w = 0, h = 0, channels = 0;
  if (!stbi_info_from_memory(header, static_cast<int>(got), &w, &h, &channels)) {
    // The information call tries every format stb knows and keeps the last
    // one's reason; the loader stops at the BMP header and says why. It fails
    // on the same header test, before allocating any pixels.
    stbi_uc* none = stbi_load_from_memory(header, static_cast<int>(got), &w, &h, &channels, 4);
    Error error = stb_error();
    stbi_image_free(none);
    return error;
  }
  const auto width = static_cast<uint32_t>(w);
  const auto height = static_cast<uint32_t>(h);
  if (Status ok = sink.accept_decoded_bytes(
          packed_picture_bytes(width, height, static_cast<uint64_t>(channels), 8));
      !ok) {
    return ok;
  }
  // The file itself is held whole while it is decoded.
  if (Status ok = sink.accept_decoded_bytes(source.size()); !ok) return ok;
  // Beside the sink's picture: the file and the library's copy of the picture.
  if (Status fits = sink.accept_working_bytes(
          budget_add(budget_mul(rgba_bytes(width, height), 2), source.size()));
      !fits) {
    return fits;
  }
  if (Status ok = sink.begin(width, height); !ok) return ok;
  // stb_image reads zeros past the end of the data instead of failing.
  const uint64_t needed = uncompressed_end(header, got);
  if (needed > source.size()) {
    return Error{std::string(tr("fichier BMP tronqué", "truncated BMP file"))};
  }
  if (!source.seek(0)) return Error{std::string(tr("fichier BMP tronqué", "truncated BMP file"))};
  auto file = read_all(source);
  if (!file) return Error{file.error()};
  const std::vector<uint8_t>& bytes = *file;
  int got_w = 0, got_h = 0;
  stbi_uc* pixels = stbi_load_from_memory(bytes.data(), static_cast<int>(bytes.size()), &got_w,
                                          &got_h, &channels, 4);
  if (!pixels) return stb_error();
  if (got_w != w || got_h != h) {
    stbi_image_free(pixels);
    return Error{std::string(tr("BMP illisible", "unreadable BMP"))};
  }
  const size_t stride = size_t{width} * 4;
  for (uint32_t y = 0; y < height; ++y) sink.put_pixels(y, 0, 1, pixels + y * stride, width);
  stbi_image_free(pixels);
  return Status::success();
}

}  // namespace morv
