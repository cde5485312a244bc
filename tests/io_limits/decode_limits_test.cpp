// Headers that claim huge pictures are refused before any large allocation.
// This executable runs under an allocation cap: the address-space limit in
// the normal build, ASan's largest allocation in the sanitizer build (which
// reserves too much address space for the first).
#include <gtest/gtest.h>
#include <sys/resource.h>

#include <fstream>
#include <string>

#include "i18n.hpp"
#include "io/image_import.hpp"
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

class DecodeLimits : public ::testing::Test {
 protected:
  void SetUp() override {
    set_current_language(Language::En);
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
    cap.rlim_cur = cap.rlim_max = (vm_kib << 10) + (uint64_t{300} << 20);
    ASSERT_EQ(setrlimit(RLIMIT_AS, &cap), 0);
#endif
  }
  void TearDown() override { set_current_language(Language::Fr); }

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

}  // namespace
}  // namespace morv
