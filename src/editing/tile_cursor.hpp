// Pixel access for dab and merge loops: each cursor keeps the tile of the
// last pixel it touched, so a run of pixels in one tile costs one map lookup.
#pragma once

#include <cstdint>

#include "model/raster.hpp"

namespace morv {

inline constexpr uint8_t kTransparentPixel[4] = {0, 0, 0, 0};

inline uint32_t pack_bytes(const uint8_t* p) { return pack_rgba(p[0], p[1], p[2], p[3]); }

// Reads a raster that nothing writes while the reader is in use.
class TileReader {
 public:
  explicit TileReader(const Raster& raster) : raster_(raster) {}

  // The four bytes of pixel (x, y); transparent where no tile exists.
  const uint8_t* at(int32_t x, int32_t y) {
    const TileKey key = tile_key_of(x, y);
    if (!valid_ || key != key_) {
      key_ = key;
      tile_ = raster_.find_tile(key);
      valid_ = true;
    }
    return tile_ ? tile_->bytes.data() + tile_offset(x, y) : kTransparentPixel;
  }
  uint32_t get(int32_t x, int32_t y) { return pack_bytes(at(x, y)); }

 private:
  const Raster& raster_;
  TileKey key_;
  const Tile* tile_ = nullptr;
  bool valid_ = false;
};

// Reads and writes one raster; it must be the raster's only writer while in
// use. A tile is created (or unshared) at the first write into it, exactly
// where Raster::set_pixel would create it.
class TileEditor {
 public:
  explicit TileEditor(Raster& raster) : raster_(raster) {}

  const uint8_t* read(int32_t x, int32_t y) {
    seek(x, y);
    return read_ ? read_->bytes.data() + tile_offset(x, y) : kTransparentPixel;
  }
  uint8_t* write(int32_t x, int32_t y) {
    seek(x, y);
    if (!write_) {
      write_ = &raster_.tile_for_write(key_);
      read_ = write_;
    }
    return write_->bytes.data() + tile_offset(x, y);
  }

 private:
  void seek(int32_t x, int32_t y) {
    const TileKey key = tile_key_of(x, y);
    if (valid_ && key == key_) return;
    key_ = key;
    read_ = raster_.find_tile(key);
    write_ = nullptr;
    valid_ = true;
  }

  Raster& raster_;
  TileKey key_;
  const Tile* read_ = nullptr;
  Tile* write_ = nullptr;
  bool valid_ = false;
};

}  // namespace morv
