// The photo-like document of the background benchmarks: ten layers of
// 4096² smooth gradients under fine noise, on which PNG finds little to
// squeeze.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "model/document.hpp"
#include "model/raster.hpp"

namespace morv::bench {

inline Layer photo_layer(uint64_t id, uint32_t width, uint32_t height) {
  Layer layer("Photo", id);
  uint32_t state = 0x9e3779b9u * uint32_t(id);
  for (int32_t ty = 0; ty * kTileSize < int32_t(height); ++ty) {
    for (int32_t tx = 0; tx * kTileSize < int32_t(width); ++tx) {
      Tile& tile = layer.raster.tile_for_write({tx, ty});
      for (int32_t y = 0; y < kTileSize; ++y) {
        for (int32_t x = 0; x < kTileSize; ++x) {
          state ^= state << 13;
          state ^= state >> 17;
          state ^= state << 5;
          const int32_t gx = tx * kTileSize + x, gy = ty * kTileSize + y;
          uint8_t* p = tile.bytes.data() + tile_offset(x, y);
          p[0] = uint8_t((gx >> 4) + (state & 15));
          p[1] = uint8_t((gy >> 4) + ((state >> 4) & 15));
          p[2] = uint8_t(((gx + gy) >> 5) + int32_t(id) * 20 + ((state >> 8) & 15));
          p[3] = 255;
        }
      }
    }
  }
  return layer;
}

inline Document photo_document() {
  Document doc;
  doc.size = {4096, 4096};
  for (uint64_t i = 1; i <= 10; ++i) doc.layers.push_back(photo_layer(i, 4096, 4096));
  return doc;
}

// A 4096² straight RGBA picture of soft gradients with fine noise, opaque:
// every filter has work everywhere.
inline const std::vector<uint8_t>& photo_pixels() {
  constexpr uint32_t kSide = 4096;
  static const std::vector<uint8_t> px = [] {
    std::vector<uint8_t> out(size_t{kSide} * kSide * 4);
    uint32_t noise = 12345;
    for (size_t i = 0; i < out.size(); i += 4) {
      noise = noise * 1664525u + 1013904223u;
      const float x = float(i / 4 % kSide) / kSide, y = float(i / 4 / kSide) / kSide;
      const float n = float(noise >> 27) - 16.0f;
      out[i] = uint8_t(std::clamp(60 + 150 * x + n, 0.0f, 255.0f));
      out[i + 1] = uint8_t(std::clamp(200 - 120 * y + 40 * std::sin(x * 20) + n, 0.0f, 255.0f));
      out[i + 2] = uint8_t(std::clamp(90 + 80 * x * y + n, 0.0f, 255.0f));
      out[i + 3] = 255;
    }
    return out;
  }();
  return px;
}

}  // namespace morv::bench
