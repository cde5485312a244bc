// The photo-like document of the background benchmarks: ten layers of
// 4096² smooth gradients under fine noise, on which PNG finds little to
// squeeze.
#pragma once

#include <cstdint>

#include "model/document.hpp"
#include "model/raster.hpp"

namespace morv::bench {

inline Layer photo_layer(uint64_t id, uint32_t side) {
  Layer layer("Photo", id);
  uint32_t state = 0x9e3779b9u * uint32_t(id);
  for (int32_t ty = 0; ty < int32_t(side) / kTileSize; ++ty) {
    for (int32_t tx = 0; tx < int32_t(side) / kTileSize; ++tx) {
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
  for (uint64_t i = 1; i <= 10; ++i) doc.layers.push_back(photo_layer(i, 4096));
  return doc;
}

}  // namespace morv::bench
