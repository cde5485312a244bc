// Hand-built device-independent bitmaps: a header of any of the six sizes,
// then masks, palette and pixel bytes as given, padded to the clipboard's
// minimum length. Shared by the reader's tests and the fuzz seeds.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

namespace morv::testing {

struct DibSpec {
  uint32_t header_size = 40;
  int32_t width = 1;
  int32_t height = 1;
  uint16_t planes = 1;
  uint16_t bits = 24;
  uint32_t compression = 0;
  uint32_t colours_used = 0;
  std::array<uint32_t, 4> masks{};  // written at byte 40 when the header has room
  std::vector<uint8_t> tables;      // masks after a 40-byte header, palette
  std::vector<uint8_t> pixels;
  bool pad = true;  // pad the end with zeros up to 124 bytes
};

inline void put_le(std::vector<uint8_t>& out, size_t at, uint32_t v, int bytes) {
  for (int i = 0; i < bytes; ++i) out[at + i] = static_cast<uint8_t>(v >> (8 * i));
}

inline std::vector<uint8_t> build_dib(const DibSpec& s) {
  std::vector<uint8_t> out(s.header_size, 0);
  put_le(out, 0, s.header_size, 4);
  if (s.header_size == 12) {
    put_le(out, 4, static_cast<uint32_t>(s.width), 2);
    put_le(out, 6, static_cast<uint32_t>(s.height), 2);
    put_le(out, 8, s.planes, 2);
    put_le(out, 10, s.bits, 2);
  } else {
    put_le(out, 4, static_cast<uint32_t>(s.width), 4);
    put_le(out, 8, static_cast<uint32_t>(s.height), 4);
    put_le(out, 12, s.planes, 2);
    put_le(out, 14, s.bits, 2);
    put_le(out, 16, s.compression, 4);
    put_le(out, 32, s.colours_used, 4);
    for (size_t i = 0; i < 4 && 40 + i * 4 + 4 <= s.header_size; ++i) {
      put_le(out, 40 + i * 4, s.masks[i], 4);
    }
  }
  out.insert(out.end(), s.tables.begin(), s.tables.end());
  out.insert(out.end(), s.pixels.begin(), s.pixels.end());
  if (s.pad && out.size() < 124) out.resize(124, 0);
  return out;
}

// A palette of `count` entries, 4 bytes (B, G, R, 0) each, or 3 for a core
// header; entry i is (i * 40, 255 - i * 40, i, opaque) in RGB.
inline std::vector<uint8_t> dib_palette(uint32_t count, bool core = false) {
  std::vector<uint8_t> out;
  for (uint32_t i = 0; i < count; ++i) {
    out.push_back(static_cast<uint8_t>(i));
    out.push_back(static_cast<uint8_t>(255 - i * 40));
    out.push_back(static_cast<uint8_t>(i * 40));
    if (!core) out.push_back(0);
  }
  return out;
}

inline std::array<uint8_t, 4> dib_palette_colour(uint32_t i) {
  return {static_cast<uint8_t>(i * 40), static_cast<uint8_t>(255 - i * 40),
          static_cast<uint8_t>(i), 255};
}

}  // namespace morv::testing
