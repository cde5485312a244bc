// Headers that claim huge pictures are refused before any large allocation.
// This executable runs under an allocation cap: the address-space limit in
// the normal build, ASan's largest allocation in the sanitizer build (which
// reserves too much address space for the first).
#include <gtest/gtest.h>
#include <sys/resource.h>

#include <chrono>
#include <fstream>
#include <string>

#include "base/i18n.hpp"
#include "io/base64.hpp"
#include "io/codecs/image_decoder.hpp"
#include "io/codecs/png_codec.hpp"
#include "io/embedded_pixels.hpp"
#include "io/image_import.hpp"
#include "io/memory_budget.hpp"
#include "support/image_tools.hpp"

#if defined(__SANITIZE_ADDRESS__)
extern "C" const char* __asan_default_options() { return "max_allocation_size_mb=300"; }
#endif

namespace morv {
namespace {

void put32be(std::vector<uint8_t>& out, uint32_t v) {
  for (int s = 24; s >= 0; s -= 8) out.push_back(static_cast<uint8_t>(v >> s));
}

uint32_t crc32(const uint8_t* data, size_t n) {
  uint32_t crc = 0xFFFFFFFFu;
  for (size_t i = 0; i < n; ++i) {
    crc ^= data[i];
    for (int k = 0; k < 8; ++k) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1)));
  }
  return ~crc;
}

void put_chunk(std::vector<uint8_t>& out, const char* type, const std::vector<uint8_t>& data) {
  put32be(out, static_cast<uint32_t>(data.size()));
  const size_t start = out.size();
  out.insert(out.end(), type, type + 4);
  out.insert(out.end(), data.begin(), data.end());
  put32be(out, crc32(out.data() + start, out.size() - start));
}

// A valid PNG header and a short IDAT (one stored zlib block of zeros): a
// file of a few hundred bytes that claims width × height.
std::vector<uint8_t> png_claiming(uint32_t width, uint32_t height, uint8_t bit_depth,
                                  uint8_t colour_type) {
  std::vector<uint8_t> out{0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
  std::vector<uint8_t> ihdr;
  put32be(ihdr, width);
  put32be(ihdr, height);
  ihdr.insert(ihdr.end(), {bit_depth, colour_type, 0, 0, 0});
  put_chunk(out, "IHDR", ihdr);
  constexpr uint16_t kZeros = 200;
  std::vector<uint8_t> idat{0x78,
                            0x01,
                            0x01,
                            kZeros & 0xFF,
                            kZeros >> 8,
                            static_cast<uint8_t>(~kZeros & 0xFF),
                            static_cast<uint8_t>(~kZeros >> 8)};
  idat.insert(idat.end(), kZeros, 0);
  put32be(idat, (uint32_t{kZeros} << 16) | 1);  // Adler-32 of the zeros
  put_chunk(out, "IDAT", idat);
  put_chunk(out, "IEND", {});
  return out;
}

// A GIF whose logical screen and only frame claim width × height.
std::vector<uint8_t> gif_claiming(uint16_t width, uint16_t height) {
  std::vector<uint8_t> out{'G', 'I', 'F', '8', '9', 'a'};
  auto put16 = [&](uint16_t v) { out.insert(out.end(), {uint8_t(v & 0xFF), uint8_t(v >> 8)}); };
  put16(width);
  put16(height);
  out.insert(out.end(), {0x80, 0, 0, 0, 0, 0, 255, 255, 255});  // 2-colour table
  out.push_back(',');
  put16(0);
  put16(0);
  put16(width);
  put16(height);
  out.insert(out.end(), {0, 2, 2, 0x4C, 0x01, 0, ';'});
  return out;
}

// A BMP header of a 24-bit picture of width × height, with no pixels.
std::vector<uint8_t> bmp_claiming(uint32_t width, uint32_t height) {
  std::vector<uint8_t> out{'B', 'M'};
  auto put32le = [&](uint32_t v) {
    for (int s = 0; s < 32; s += 8) out.push_back(static_cast<uint8_t>(v >> s));
  };
  put32le(54);
  put32le(0);
  put32le(54);
  put32le(40);
  put32le(width);
  put32le(height);
  out.insert(out.end(), {1, 0, 24, 0});
  for (int i = 0; i < 6; ++i) put32le(0);
  return out;
}

// 71 bytes: a PNG header and one ancillary chunk that claims 2³¹ − 1 bytes of
// which 30 follow.
std::vector<uint8_t> png_with_chunk_bomb(const char* type) {
  std::vector<uint8_t> out{0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
  std::vector<uint8_t> ihdr;
  put32be(ihdr, 16);
  put32be(ihdr, 16);
  ihdr.insert(ihdr.end(), {8, 6, 0, 0, 0});
  put_chunk(out, "IHDR", ihdr);
  put32be(out, 0x7FFFFFFF);
  out.insert(out.end(), type, type + 4);
  out.resize(71, 'a');
  return out;
}

// A little-endian greyscale TIFF that claims width × height in one
// uncompressed strip of which only 64 bytes are stored.
std::vector<uint8_t> tiff_claiming(uint32_t width, uint32_t height) {
  std::vector<uint8_t> out{'I', 'I', 42, 0, 8, 0, 0, 0};
  auto put16 = [&](uint16_t v) { out.insert(out.end(), {uint8_t(v & 0xFF), uint8_t(v >> 8)}); };
  auto put32 = [&](uint32_t v) {
    for (int s = 0; s < 32; s += 8) out.push_back(static_cast<uint8_t>(v >> s));
  };
  struct Entry {
    uint16_t tag, type;
    uint32_t value;
  };
  constexpr uint16_t kShort = 3, kLong = 4;
  const uint32_t data_at = 8 + 2 + 9 * 12 + 4;
  const Entry entries[] = {{256, kLong, width}, {257, kLong, height}, {258, kShort, 8},
                           {259, kShort, 1},    {262, kShort, 1},     {273, kLong, data_at},
                           {277, kShort, 1},    {278, kLong, height}, {279, kLong, 64}};
  put16(9);
  for (const Entry& e : entries) {
    put16(e.tag);
    put16(e.type);
    put32(1);
    if (e.type == kShort) {
      put16(static_cast<uint16_t>(e.value));
      put16(0);
    } else {
      put32(e.value);
    }
  }
  put32(0);
  out.resize(data_at + 64, 0x80);
  return out;
}

class DecodeLimits : public ::testing::Test {
 protected:
  void SetUp() override {
    set_current_language(Language::En);
    // The memory budget follows the cap and would refuse most of these
    // pictures before their decoder starts: these tests are about the
    // decoders' own guards and buffers beneath it.
    MemoryBudget::set_process_limit_for_tests(0);
#if !defined(__SANITIZE_ADDRESS__)
    // Room for the test itself, far too little for any of the claimed sizes.
    std::ifstream status("/proc/self/status");
    std::string key;
    rlimit cap{};
    uint64_t vm_kib = 0;
    while (status >> key) {
      if (key == "VmSize:") {
        status >> vm_kib;
        break;
      }
    }
    ASSERT_GT(vm_kib, 0u);
    // The soft limit only, so that each test sets it again from its own
    // starting size.
    ASSERT_EQ(getrlimit(RLIMIT_AS, &cap), 0);
    cap.rlim_cur = (vm_kib << 10) + (uint64_t{300} << 20);
    ASSERT_EQ(setrlimit(RLIMIT_AS, &cap), 0);
#endif
  }
  void TearDown() override {
    MemoryBudget::set_process_limit_for_tests(UINT64_MAX);
    set_current_language(Language::Fr);
  }

  std::string file(const std::string& name, const std::vector<uint8_t>& bytes) {
    testing::write_bytes(dir_ / name, bytes);
    return dir_ / name;
  }

  testing::TempDir dir_;
};

TEST_F(DecodeLimits, HugeHeadersAreRefusedBeforeAllocating) {
  struct Case {
    const char* name;
    std::vector<uint8_t> bytes;
    const char* error;
  };
  const Case cases[] = {
      {"rgba.png", png_claiming(100000, 100000, 8, 6),
       "unreadable image : memory limit exceeded (40000000000 bytes, max 536870912)"},
      // Just under the limit in its own 1-bit samples, 17 GB as RGBA: the
      // size guard refuses it from the header too.
      {"bits.png", png_claiming(65535, 65535, 1, 0),
       "dimensions too large (65535\u00d765535, max 16384px)"},
      {"screen.gif", gif_claiming(65535, 65535),
       "unreadable image : memory limit exceeded (4294836225 bytes, max 536870912)"},
      {"rows.bmp", bmp_claiming(100000, 100000),
       "unreadable image : memory limit exceeded (30000000000 bytes, max 536870912)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_LT(c.bytes.size(), 1000u);
    const auto loaded = load_image_file(file(c.name, c.bytes));
    ASSERT_FALSE(loaded);
    EXPECT_EQ(loaded.error(), c.error);
  }
}

// libpng only warns about a chunk longer than its allocation limit and then
// allocates the claimed length; these chunks must be skipped unread, wherever
// the PNG comes from (an imported file, a stored image item, a layer raster).
TEST_F(DecodeLimits, OversizedAncillaryChunksAreSkippedUnread) {
  for (const char* type : {"tEXt", "zTXt", "iTXt", "sPLT", "eXIf"}) {
    SCOPED_TRACE(type);
    const std::vector<uint8_t> bytes = png_with_chunk_bomb(type);
    ASSERT_EQ(bytes.size(), 71u);
    const auto start = std::chrono::steady_clock::now();
    const auto loaded = load_image_file(file("bomb.png", bytes));
    ASSERT_FALSE(loaded);
    EXPECT_EQ(loaded.error(), "unreadable image : truncated file");
    const auto item = decode_image_pixels(bytes);
    ASSERT_FALSE(item);
    EXPECT_EQ(item.error(), "unreadable image : truncated file");
    const auto raster = raster_from_png_base64(base64_encode(bytes), {0, 0});
    ASSERT_FALSE(raster);
    EXPECT_EQ(raster.error(), "unreadable image : truncated file");
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(500));
  }
}

// The picture's buffer is the only picture-sized allocation: the cap leaves
// room for one 8000 × 8000 RGBA buffer (256 MB), not two.
TEST_F(DecodeLimits, ShortTiffFailsWithOnePictureBuffer) {
  const auto loaded = load_image_file(file("short.tif", tiff_claiming(8000, 8000)));
  ASSERT_FALSE(loaded);
  EXPECT_EQ(loaded.error().rfind("unreadable image : ", 0), 0u) << loaded.error();
}

// Within the size guards and yet more than this process can get: the layer's
// tiles run out of memory halfway, and the picture is unreadable instead of
// the program ending. (The sanitizer build has no address-space cap.)
TEST_F(DecodeLimits, RunningOutOfMemoryWhileDecodingIsAnError) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "needs the address-space cap";
#else
  constexpr uint32_t kSide = 12000;  // 576 MB of tiles, over the cap
  const std::vector<uint8_t> row(size_t{kSide} * 4, 0xff);
  const auto png = encode_png_rgba(kSide, kSide, [&](uint32_t) { return row.data(); });
  ASSERT_TRUE(png);
  const auto raster = raster_from_png_base64(base64_encode(*png), {0, 0});
  ASSERT_FALSE(raster);
  EXPECT_EQ(raster.error(), "unreadable image : out of memory");
#endif
}

}  // namespace
}  // namespace morv
