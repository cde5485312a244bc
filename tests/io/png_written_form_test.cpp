// The reader of the PNG form the editor writes against libpng's reading of
// the same bytes: the same pixels where it reads them, and every file it
// does not find sound left to libpng, whose outcome then stands.
#include <gtest/gtest.h>
#include <zlib.h>

#include <cstring>
#include <string>
#include <vector>

#include "io/base64.hpp"
#include "io/codecs/image_decoder.hpp"
#include "io/codecs/png_written_form.hpp"
#include "io/embedded_pixels.hpp"
#include "png_fixtures.hpp"

namespace morv {
namespace {

// Collects the pixels as one buffer, zeros where none arrived.
class CollectSink final : public PixelRowSink {
 public:
  // Must run before put_pixels: it sizes the buffer and keeps the width, which serves as the row
  // stride there.
  Status begin(uint32_t width, uint32_t height) override {
    width_ = width;
    pixels.assign(size_t{width} * height * 4, 0);
    return Status::success();
  }
  // The source pixels are packed, while their targets lie step columns apart from x0. With a width
  // of 10, y = 2, x0 = 1 and step = 4, the third pixel (i = 2) lands at index 20 + 1 + 8 = 29,
  // byte 116. The row and the last column must lie inside the size given to begin.
  void put_pixels(uint32_t y, uint32_t x0, uint32_t step, const uint8_t* rgba,
                  uint32_t count) override {
    for (uint32_t i = 0; i < count; ++i) {
      std::memcpy(&pixels[(size_t{y} * width_ + x0 + size_t{i} * step) * 4], rgba + size_t{i} * 4, 4);
    }
  }
  std::vector<uint8_t> pixels;

 private:
  uint32_t width_ = 0;
};

// A linear congruential generator, so a seed gives the same bytes on each run. The unsigned
// arithmetic wraps modulo 2^32, and the top byte is taken because the low bits of such a generator
// repeat after short periods.
std::vector<uint8_t> noise(size_t bytes, uint32_t seed) {
  std::vector<uint8_t> out(bytes);
  for (auto& b : out) {
    seed = seed * 1664525u + 1013904223u;
    b = static_cast<uint8_t>(seed >> 24);
  }
  return out;
}

std::vector<std::vector<uint8_t>> noise_rows(uint32_t width, uint32_t height) {
  std::vector<std::vector<uint8_t>> rows;
  for (uint32_t y = 0; y < height; ++y) {
    // The seed depends on row and width, so neighbouring rows differ and a failing case can be
    // reproduced.
    rows.push_back(noise(size_t{width} * 4, y * 7919u + width));
    // Runs of equal pixels and of zero alpha, which the filters treat apart.
    if (y % 5 == 0) std::fill(rows.back().begin(), rows.back().begin() + rows.back().size() / 3, 0);
  }
  return rows;
}

TEST(WrittenPng, ReadsEveryFilterAsLibpngDoes) {
  struct Case {
    const char* name;
    uint32_t width, height;
    int filters;
  };
  // 4096 × 300 spans several bands of rows, each slot refilled.
  const Case cases[] = {
      {"none", 37, 21, PNG_FILTER_NONE},    {"sub", 37, 21, PNG_FILTER_SUB},
      {"up", 37, 21, PNG_FILTER_UP},        {"average", 37, 21, PNG_FILTER_AVG},
      {"paeth", 37, 21, PNG_FILTER_PAETH},  {"one pixel", 1, 1, PNG_ALL_FILTERS},
      {"one column", 1, 300, PNG_ALL_FILTERS}, {"bands", 4096, 300, PNG_ALL_FILTERS},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The layout's other fields keep their defaults, 8-bit RGBA without interlacing.
    // PNG_FILTER_NONE is a flag bit and not 0, so write_png still passes it to libpng;
    // PNG_ALL_FILTERS leaves the choice for each row to libpng.
    const auto png = testing::write_png(
        {.width = c.width, .height = c.height, .filters = c.filters, .rows = noise_rows(c.width, c.height)});
    ASSERT_FALSE(png.empty());
    CollectSink sink;
    // Two answers are nested here: an empty optional leaves the file to libpng, while a Status
    // inside is the final outcome, success or error.
    const std::optional<Status> read = decode_written_png(png, sink);
    ASSERT_TRUE(read.has_value());
    ASSERT_TRUE(read->ok());
    const auto expected = decode_image_pixels(png);
    ASSERT_TRUE(expected);
    EXPECT_TRUE(sink.pixels == (*expected)->bytes);
  }
}

// A PNG built chunk by chunk around rows given with their filter bytes.
struct Built {
  uint32_t width = 4, height = 3;
  uint8_t interlace = 0;
  std::vector<uint8_t> raw;              // the filtered rows, inflated
  std::vector<uint8_t> after_stream;     // bytes after the zlib stream
  // Must stay above 0, since build advances through the stream by this amount.
  size_t idat_bytes = 7;                 // bytes per IDAT chunk
  bool empty_idats = false;              // a zero-length IDAT between each
  std::string before_iend;               // an ancillary chunk's type
  bool bad_last_idat_crc = false;
  bool iend = true;
};

// Appends length, type, data and CRC, with both numbers big-endian. The type needs at least four
// characters, and data may be null when n is 0.
void put_chunk(std::vector<uint8_t>& out, const char* type, const uint8_t* data, size_t n,
               bool bad_crc = false) {
  const auto be = [&](uint32_t v) {
    for (int s = 24; s >= 0; s -= 8) out.push_back(static_cast<uint8_t>(v >> s));
  };
  be(static_cast<uint32_t>(n));
  // Taken after the length, because a PNG chunk's CRC covers the type and data only: n + 4 bytes
  // from here.
  const size_t start = out.size();
  out.insert(out.end(), type, type + 4);
  out.insert(out.end(), data, data + n);
  // Flipping the lowest bit makes the CRC wrong for whatever content the chunk has.
  be(static_cast<uint32_t>(crc32_z(0, out.data() + start, n + 4)) ^ (bad_crc ? 1u : 0u));
}

std::vector<uint8_t> build(const Built& b) {
  std::vector<uint8_t> out = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
  // Width and height are written in their last byte only, so a Built can be at most 255 pixels
  // each way. The 8 and 6 are the bit depth and the RGBA colour type.
  const uint8_t ihdr[13] = {0, 0, 0, static_cast<uint8_t>(b.width), 0, 0, 0,
                            static_cast<uint8_t>(b.height), 8, 6, 0, 0, b.interlace};
  put_chunk(out, "IHDR", ihdr, 13);
  // compressBound gives the worst case to allocate; compress2 then replaces size with the length
  // really written, and the buffer is cut to it.
  uLongf size = compressBound(b.raw.size());
  std::vector<uint8_t> z(size);
  compress2(z.data(), &size, b.raw.data(), b.raw.size(), 6);
  z.resize(size);
  // Added before the split, so the extra bytes travel inside IDAT chunks and not between chunks.
  z.insert(z.end(), b.after_stream.begin(), b.after_stream.end());
  for (size_t at = 0; at < z.size(); at += b.idat_bytes) {
    const size_t n = std::min(b.idat_bytes, z.size() - at);
    // Only the chunk that reaches the end of z can get the wrong CRC; the ones before it stay
    // correct.
    put_chunk(out, "IDAT", z.data() + at, n, b.bad_last_idat_crc && at + n == z.size());
    if (b.empty_idats) put_chunk(out, "IDAT", nullptr, 0);
  }
  // The first four bytes of z serve as filler, and the chunk's own CRC is right.
  if (!b.before_iend.empty()) put_chunk(out, b.before_iend.c_str(), z.data(), 4);
  if (b.iend) put_chunk(out, "IEND", nullptr, 0);
  return out;
}

// Three rows of four pixels, one per filter type with Paeth twice.
std::vector<uint8_t> sound_rows() {
  std::vector<uint8_t> raw;
  // Sub, Paeth and Average, in that order. The noise after each filter byte stands for already
  // filtered data, where every byte value is valid. The result is 3 × 17 = 51 bytes.
  const uint8_t filters[] = {1, 4, 3};
  for (int y = 0; y < 3; ++y) {
    raw.push_back(filters[y]);
    const auto row = noise(16, 11u + y);
    raw.insert(raw.end(), row.begin(), row.end());
  }
  return raw;
}

TEST(WrittenPng, FilesNotSoundAreLeftToLibpng) {
  struct Case {
    const char* name;
    Built built;
    bool read_here;
  };
  const auto rows = sound_rows();
  auto with_filter = [&](uint8_t f) {
    auto r = rows;
    // Each row takes 17 bytes, so index 17 is the filter byte of the second row. PNG defines types
    // 0 to 4.
    r[17] = f;
    return r;
  };
  auto with_rows = [&](size_t bytes) {
    auto r = rows;
    // Shrinking cuts the last row, while growing adds zeros: 51 + 17 = 68 bytes makes a fourth row
    // with filter type 0, one more than the header announces.
    r.resize(bytes, 0);
    return r;
  };
  const Case cases[] = {
      {"sound, in tiny chunks", {.raw = rows}, true},
      {"sound, empty chunks between", {.raw = rows, .empty_idats = true}, true},
      {"unknown filter type", {.raw = with_filter(5)}, false},
      {"a row short", {.raw = with_rows(rows.size() - 17)}, false},
      {"a byte short", {.raw = with_rows(rows.size() - 1)}, false},
      {"a row too many", {.raw = with_rows(rows.size() + 17)}, false},
      {"bytes after the stream", {.raw = rows, .after_stream = {1, 2, 3}}, false},
      {"bytes after the stream, same chunk",
       {.raw = rows, .after_stream = {1, 2, 3}, .idat_bytes = 1000},
       false},
      {"wrong CRC of the last IDAT", {.raw = rows, .bad_last_idat_crc = true}, false},
      {"a text chunk before the end", {.raw = rows, .before_iend = "tEXt"}, false},
      {"no end chunk", {.raw = rows, .iend = false}, false},
      {"interlaced", {.interlace = 1, .raw = rows}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto png = build(c.built);
    CollectSink sink;
    const std::optional<Status> read = decode_written_png(png, sink);
    // Only who reads the file is checked here; the pixels are compared further down.
    EXPECT_EQ(read.has_value(), c.read_here);
    // Through the embedded-pixels reader, as libpng alone reads them.
    const auto expected = decode_image_pixels(png);
    const auto raster = raster_from_png_base64(base64_encode(png), {0, 0});
    // A file left to libpng may still open, so success is not tied to read_here: both paths must
    // agree, down to the error text.
    ASSERT_EQ(bool(raster), bool(expected));
    if (!expected) {
      EXPECT_EQ(raster.error(), expected.error());
      continue;
    }
    if (c.read_here) {
      EXPECT_TRUE(sink.pixels == (*expected)->bytes);
    }
    // The region has a width of its own, so rows are compared one by one, each side with its own
    // stride and only over the picture's columns.
    const auto region = raster->to_rgba();
    ASSERT_TRUE(region);
    for (uint32_t y = 0; y < c.built.height; ++y) {
      EXPECT_EQ(0, std::memcmp(region->bytes.data() + size_t{y} * region->width * 4,
                               (*expected)->bytes.data() + size_t{y} * c.built.width * 4,
                               size_t{c.built.width} * 4));
    }
  }
}

// A refusal from the sink's size guard is passed on unchanged.
TEST(WrittenPng, TheSinksRefusalStands) {
  class Refusing final : public PixelRowSink {
   public:
    Status begin(uint32_t, uint32_t) override { return Error{"too large"}; }
    // Once begin has refused, no pixel may arrive.
    void put_pixels(uint32_t, uint32_t, uint32_t, const uint8_t*, uint32_t) override { ADD_FAILURE(); }
  } sink;
  const std::optional<Status> read = decode_written_png(build({.raw = sound_rows()}), sink);
  // A refusal counts as an answer: an empty optional would hand the file to libpng instead.
  ASSERT_TRUE(read.has_value());
  EXPECT_EQ(read->error(), "too large");
}

}  // namespace
}  // namespace morv
