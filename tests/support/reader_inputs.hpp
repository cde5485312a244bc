// Large admitted inputs of the PSD and SVG readers, written in a few
// kilobytes to a few megabytes: what the memory table measures and what the
// exit must cancel.
#pragma once

#include <zlib.h>

#include <cstdint>
#include <fstream>
#include <string>
#include <vector>

#include "support/image_tools.hpp"

namespace morv::testing {

inline void be16(std::vector<uint8_t>& b, uint32_t v) {
  b.insert(b.end(), {uint8_t(v >> 8), uint8_t(v)});
}
inline void be32(std::vector<uint8_t>& b, uint32_t v) { be16(b, v >> 16), be16(b, v & 0xffff); }

// An RGB PSD of side² with `layers` layers whose three channels are zip of
// zeros (a few kilobytes that inflate to side² bytes each), or with no layer
// and its merged image stored raw when `layers` is 0.
// The canvas is `canvas` wide and high when given, else side²; `opacity` is
// every layer's. False when zlib refuses.
inline bool write_zip_psd(const std::string& path, uint32_t side, int layers, uint32_t canvas = 0,
                          uint8_t opacity = 255) {
  if (canvas == 0) canvas = side;
  std::vector<uint8_t> b = {'8', 'B', 'P', 'S', 0, 1, 0, 0, 0, 0, 0, 0};
  be16(b, 3), be32(b, canvas), be32(b, canvas), be16(b, 8), be16(b, 3);
  be32(b, 0), be32(b, 0);  // colour mode data, image resources
  std::vector<uint8_t> zeros(compressBound(uLong{side} * side));
  uLongf packed = zeros.size();
  const std::vector<uint8_t> plain(size_t{side} * side, 0);
  if (compress2(zeros.data(), &packed, plain.data(), plain.size(), 9) != Z_OK) return false;
  zeros.resize(packed);
  std::vector<uint8_t> info;
  if (layers > 0) {
    be16(info, static_cast<uint32_t>(layers));
    for (int i = 0; i < layers; ++i) {
      be32(info, 0), be32(info, 0), be32(info, side), be32(info, side), be16(info, 3);
      for (uint32_t c = 0; c < 3; ++c) be16(info, c), be32(info, static_cast<uint32_t>(2 + packed));
      info.insert(info.end(), {'8', 'B', 'I', 'M', 'n', 'o', 'r', 'm', opacity, 0, 0, 0});
      be32(info, 12), be32(info, 0), be32(info, 0), be32(info, 0);
    }
    for (int i = 0; i < layers * 3; ++i) be16(info, 2), info.insert(info.end(), zeros.begin(), zeros.end());
    be32(b, static_cast<uint32_t>(info.size() + 4)), be32(b, static_cast<uint32_t>(info.size()));
    b.insert(b.end(), info.begin(), info.end());
    be16(b, 0);
  } else {
    be32(b, 0);
    be16(b, 0);
    b.resize(b.size() + size_t{3} * side * side, 90);
  }
  write_bytes(path, b);
  return true;
}

// One open path of short curves, two samples each: 300,000 of them sample
// to 600,000 points, within the reader's bound.
inline void write_svg_cubics(const std::string& path, int cubics) {
  std::ofstream out(path);
  out << "<svg xmlns='http://www.w3.org/2000/svg' width='1000' height='1000'>"
         "<path fill='none' stroke='black' d='M0 0";
  for (int i = 0; i < cubics; ++i) out << " c1 1 2 2 8 0";
  out << "'/></svg>";
}

// One even-odd path of `squares` squares of side 100 strewn over a page of
// 1000: each overlaps hundreds of others, and the polygon library would
// take minutes to join 20,000 of them (half a megabyte).
inline std::string overlapping_squares_svg(int squares) {
  std::string d;
  for (int i = 0; i < squares; ++i) {
    d += "M" + std::to_string(i * 7919 % 900) + " " + std::to_string(i * 104729 % 900) +
         "h100v100h-100z";
  }
  return "<svg xmlns='http://www.w3.org/2000/svg' width='1000' height='1000'>"
         "<path fill-rule='evenodd' d='" + d + "'/></svg>";
}

}  // namespace morv::testing
