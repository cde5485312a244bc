// The codecs of one big picture report their progress from their row loops
// (not 0 then 100 % at once), and give the same bytes with a progress
// watched as without.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <vector>

#include "io/codecs/byte_source.hpp"
#include "io/codecs/image_decoder.hpp"
#include "io/codecs/jpeg_codec.hpp"
#include "io/codecs/png_codec.hpp"
#include "io/codecs/tiff_codec.hpp"
#include "io/codecs/webp_codec.hpp"
#include "jobs/work_progress.hpp"

namespace morv {
namespace {

constexpr uint32_t kSide = 300;

std::vector<uint8_t> noisy_picture() {
  std::vector<uint8_t> rgba(size_t{kSide} * kSide * 4);
  uint32_t state = 7;
  for (size_t i = 0; i < rgba.size(); ++i) {
    state = state * 1664525u + 1013904223u;
    rgba[i] = static_cast<uint8_t>((i % 4 == 3) ? 255 : (i / 4 % kSide) + (state >> 29));
  }
  return rgba;
}

using Encoder = std::function<Result<std::vector<uint8_t>>(const RgbaView&, ProgressSpan)>;

// A share in the middle of a larger work, so that a report from the loop
// lands strictly inside it.
constexpr double kFrom = 0.2, kTo = 0.6;

TEST(CodecProgress, EncodersAndDecodersReportFromTheirRowsWithUnchangedBytes) {
  struct Case {
    const char* name;
    ImageFileFormat format;
    Encoder encode;
    // Reports from a row loop, the last one before the last row; libwebp's
    // encoder reports its own steps up to 100 %.
    bool encodes_by_rows;
  };
  const Case cases[] = {
      {"PNG", ImageFileFormat::Png,
       [](const RgbaView& v, ProgressSpan p) {
         return encode_png_rgba(v.width, v.height, {v.pixels, size_t{v.width} * v.height * 4}, p);
       },
       true},
      {"JPEG", ImageFileFormat::Jpeg,
       [](const RgbaView& v, ProgressSpan p) { return encode_jpeg(v, 90, p); }, true},
      {"WebP", ImageFileFormat::Webp,
       [](const RgbaView& v, ProgressSpan p) { return encode_webp_lossless(v, p); }, false},
      {"TIFF", ImageFileFormat::Tiff,
       [](const RgbaView& v, ProgressSpan p) { return encode_tiff(v, p); }, true},
  };
  const std::vector<uint8_t> rgba = noisy_picture();
  const RgbaView view{rgba.data(), kSide, kSide};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto plain = c.encode(view, {});
    ASSERT_TRUE(plain) << plain.error();
    WorkProgress encoding;
    const auto watched = c.encode(view, ProgressSpan{&encoding, kFrom, kTo});
    ASSERT_TRUE(watched) << watched.error();
    EXPECT_EQ(*watched, *plain);
    EXPECT_GT(encoding.permille(), 200u);
    if (c.encodes_by_rows) {
      EXPECT_LT(encoding.permille(), 600u);
    } else {
      EXPECT_LE(encoding.permille(), 600u);
    }

    MemorySource first(*plain);
    const auto decoded = decode_picture_pixels(c.format, first);
    ASSERT_TRUE(decoded) << decoded.error();
    WorkProgress decoding;
    MemorySource second(*plain);
    const auto watched_pixels =
        decode_picture_pixels(c.format, second, ProgressSpan{&decoding, kFrom, kTo});
    ASSERT_TRUE(watched_pixels) << watched_pixels.error();
    EXPECT_EQ((*watched_pixels)->bytes, (*decoded)->bytes);
    EXPECT_GT(decoding.permille(), 200u);
    EXPECT_LE(decoding.permille(), 600u);
  }
}

}  // namespace
}  // namespace morv
