/*
 * Stores pixels in a sparse table of shared tiles and converts them to and from flat buffers.
 * Sharing exists on two levels, the table and the tiles in it, and a write separates both:
 * own_tiles gives the raster its own table, then tile_for_write its own tile. Changes also mark
 * the raster, so that generation() hands out a new number at the next read. Bulk conversions and
 * moves build a fresh raster through TileWriter, which drops pixels with zero alpha.
 */
#include "model/raster.hpp"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <limits>

#include "model/generation.hpp"
#include "base/num.hpp"

namespace morv {
namespace {

// Relaxed order is enough for this counter, since no other data is published through it.
std::atomic<int64_t> g_live_tiles{0};

bool fits_i32(int64_t v) {
  return v >= std::numeric_limits<int32_t>::min() && v <= std::numeric_limits<int32_t>::max();
}

// Writes pixels into a raster being built, fetching each destination tile once
// per run of pixels that fall into it.
class TileWriter {
 public:
  explicit TileWriter(Raster& raster) : raster_(raster) {}

  // The tile reference kept between calls stays valid because nothing else writes to or copies the
  // raster while it is being built.
  void put(int32_t x, int32_t y, const uint8_t* px) {
    TileKey key = tile_key_of(x, y);
    // The null test matters for the first pixel: key_ starts as (0, 0), which is also a real tile,
    // so comparing keys alone would dereference a null tile there.
    if (!tile_ || key != key_) {
      tile_ = &raster_.tile_for_write(key);
      key_ = key;
    }
    std::memcpy(tile_->bytes.data() + tile_offset(x, y), px, 4);
  }

 private:
  Raster& raster_;
  Tile* tile_ = nullptr;
  TileKey key_;
};

// Copies every pixel with non-zero alpha to the position `map` gives it;
// positions outside the signed 32-bit plane are dropped. `map` must be
// injective, so writes never overlap.
template <class Map>
Raster remap_opaque_pixels(const Raster& src, Map map) {
  Raster out;
  TileWriter writer(out);
  for (const auto& [key, tile] : src.tiles()) {
    // Positions are computed in 64 bits so that a move past the 32-bit range is seen by fits_i32
    // instead of wrapping to the far side of the plane.
    const int64_t base_x = int64_t{key.tx} * kTileSize;
    const int64_t base_y = int64_t{key.ty} * kTileSize;
    for (int row = 0; row < kTileSize; ++row) {
      const uint8_t* line = tile->bytes.data() + static_cast<size_t>(row) * kTileSize * 4;
      for (int col = 0; col < kTileSize; ++col) {
        const uint8_t* px = line + col * 4;
        // Skipping here, before the writer fetches a tile, means a wholly transparent source tile
        // creates none in the result, and the colour stored under zero alpha is lost.
        if (px[3] == 0) continue;
        auto [nx, ny] = map(base_x + col, base_y + row);
        if (!fits_i32(nx) || !fits_i32(ny)) continue;
        writer.put(static_cast<int32_t>(nx), static_cast<int32_t>(ny), px);
      }
    }
  }
  return out;
}

}  // namespace

Tile::Tile() : generation_(next_generation()) {
  g_live_tiles.fetch_add(1, std::memory_order_relaxed);
}
// A clone starts with equal bytes but takes a number of its own, as it is made to be written to.
Tile::Tile(const Tile& other) : bytes(other.bytes), generation_(next_generation()) {
  g_live_tiles.fetch_add(1, std::memory_order_relaxed);
}
Tile::~Tile() { g_live_tiles.fetch_sub(1, std::memory_order_relaxed); }

int64_t live_tile_count() { return g_live_tiles.load(std::memory_order_relaxed); }

Raster::Raster() : generation_(next_generation()) {}

// Stands in for a null table, so that readers can search and iterate without a test of their own.
const Raster::TileMap& Raster::no_tiles() {
  static const TileMap none;
  return none;
}

Raster::TileMap& Raster::own_tiles() {
  if (!tiles_) {
    tiles_ = std::make_shared<TileMap>();
  } else if (tiles_.use_count() > 1) {
    // Every tile becomes shared with the copy, so its next write clones it.
    tiles_ = std::make_shared<TileMap>(*tiles_);
  }
  return *tiles_;
}

// The number is renewed on reading, not on writing, so a thousand writes between two reads use up
// one number. Bytes written through a tile reference fetched before this call do not mark the
// raster again; fetch the tile anew after reading the generation.
uint64_t Raster::generation() const {
  if (changed_) {
    generation_ = next_generation();
    changed_ = false;
  }
  return generation_;
}

const Tile* Raster::find_tile(TileKey key) const {
  const TileMap& tiles = this->tiles();
  auto it = tiles.find(key);
  return it == tiles.end() ? nullptr : it->second.get();
}

// The table must be separated first: copying it raises the use count of its tiles, and that count
// is what tells the test below to clone. Checked the other way round, a tile seen through a shared
// table could have a count of 1 and be changed under the other raster.
Tile& Raster::tile_for_write(TileKey key) {
  auto [it, inserted] = own_tiles().try_emplace(key);
  if (inserted) {
    it->second = std::make_shared<Tile>();
  } else if (it->second.use_count() > 1) {
    // Shared with a copy (history, frame, snapshot): write into our own clone.
    it->second = std::make_shared<Tile>(*it->second);
  } else {
    // A tile with no other holder is written in place, so its number is renewed by hand; in the
    // two branches above the constructor supplies a new one.
    it->second->generation_ = next_generation();
  }
  changed_ = true;
  return *it->second;
}

Tile& Raster::tile_for_write(TileKey key, std::vector<std::shared_ptr<Tile>>& spares) {
  // An existing tile has pixels to keep, so it takes the ordinary path and no spare is used up.
  if (spares.empty() || tiles().contains(key)) return tile_for_write(key);
  std::shared_ptr<Tile>& slot = own_tiles()[key];
  slot = std::move(spares.back());
  spares.pop_back();
  // A spare still holds the pixels of its former place. It must not be null or held elsewhere, or
  // this would wipe another holder's tile; take_unshared_tiles returns spares that meet this.
  slot->bytes.fill(0);
  slot->generation_ = next_generation();
  changed_ = true;
  return *slot;
}

std::vector<std::shared_ptr<Tile>> Raster::take_unshared_tiles() {
  std::vector<std::shared_ptr<Tile>> spares;
  // A table shared with a copy still shows its tiles there.
  if (tiles_ && tiles_.use_count() == 1) {
    for (auto& [key, tile] : *tiles_) {
      // Moving leaves a null pointer in the table, which is harmless because the whole table is
      // dropped below. Tiles held elsewhere are not moved; this raster just lets go of them.
      if (tile.use_count() == 1) spares.push_back(std::move(tile));
    }
  }
  if (tiles_) changed_ = true;
  tiles_.reset();
  return spares;
}

SharedTile Raster::shared_tile(TileKey key) const {
  const TileMap& tiles = this->tiles();
  auto it = tiles.find(key);
  return it == tiles.end() ? nullptr : SharedTile(it->second);
}

void Raster::put_tile(TileKey key, SharedTile tile) {
  if (!tile) {
    remove_tile(key);
    return;
  }
  // The tile stays shared with the caller; the use count makes the next write
  // through this raster clone it, so the caller's copy is never changed.
  own_tiles()[key] = std::const_pointer_cast<Tile>(std::move(tile));
  changed_ = true;
}

void Raster::remove_tile(TileKey key) {
  // Leaving early keeps a shared table shared and the generation unchanged when there is nothing
  // to remove.
  if (!tiles().contains(key)) return;
  own_tiles().erase(key);
  changed_ = true;
}

// The hash table's iteration order is unspecified; sorting gives content_hash the same sequence
// for equal rasters, however they were filled.
std::vector<TileKey> Raster::sorted_keys() const {
  std::vector<TileKey> keys;
  keys.reserve(tile_count());
  for (const auto& [key, tile] : tiles()) keys.push_back(key);
  std::sort(keys.begin(), keys.end());
  return keys;
}

uint32_t Raster::get_pixel(int32_t x, int32_t y) const {
  const Tile* tile = find_tile(tile_key_of(x, y));
  if (!tile) return 0;
  const uint8_t* p = tile->bytes.data() + tile_offset(x, y);
  return pack_rgba(p[0], p[1], p[2], p[3]);
}

// Writing a packed 0 where no tile exists still creates a tile, so the raster is then no longer
// empty and differs from one without that tile.
void Raster::set_pixel(int32_t x, int32_t y, uint32_t packed) {
  uint8_t* p = tile_for_write(tile_key_of(x, y)).bytes.data() + tile_offset(x, y);
  p[0] = static_cast<uint8_t>(packed);
  p[1] = static_cast<uint8_t>(packed >> 8);
  p[2] = static_cast<uint8_t>(packed >> 16);
  p[3] = static_cast<uint8_t>(packed >> 24);
}

void blend_dab_bytes(uint8_t* px, uint32_t packed, float coverage) {
  // The colour's alpha scales the coverage. With alpha 51 and coverage 1, f is 0.2: a channel of
  // 200 over 100 becomes 200 × 0.2 + 100 × 0.8 = 120, and an alpha of 0 becomes 51.
  const float f = static_cast<float>(packed >> 24) / 255.0f * std::min(coverage, 1.0f);
  for (int c = 0; c < 3; ++c) {
    const float src = static_cast<float>((packed >> (8 * c)) & 255u);
    const float dst = static_cast<float>(px[c]);
    px[c] = round_byte(src * f + dst * (1.0f - f));
  }
  const float da = static_cast<float>(px[3]) / 255.0f;
  px[3] = round_byte((da * (1.0f - f) + f) * 255.0f);
}

// The test comes before the tile is fetched, so a dab that adds nothing neither creates nor clones
// a tile and leaves the generations alone.
void Raster::blend_pixel(int32_t x, int32_t y, uint32_t packed, float coverage) {
  // A NaN coverage counts as none, like a non-positive one.
  if (!(coverage > 0.0f)) return;
  blend_dab_bytes(tile_for_write(tile_key_of(x, y)).bytes.data() + tile_offset(x, y), packed,
                  coverage);
}

std::optional<RgbaRegion> Raster::to_rgba() const {
  const TileMap& tiles = this->tiles();
  if (tiles.empty()) return std::nullopt;
  int32_t min_tx = std::numeric_limits<int32_t>::max(),
          max_tx = std::numeric_limits<int32_t>::min();
  int32_t min_ty = min_tx, max_ty = max_tx;
  for (const auto& [key, tile] : tiles) {
    min_tx = std::min(min_tx, key.tx);
    max_tx = std::max(max_tx, key.tx);
    min_ty = std::min(min_ty, key.ty);
    max_ty = std::max(max_ty, key.ty);
  }
  RgbaRegion region;
  region.origin_x = min_tx * kTileSize;
  region.origin_y = min_ty * kTileSize;
  // Tiles −1 to 1 give an origin of −256 and a width of 3 × 256 = 768. The box spans the gaps too:
  // two tiles far apart cost the memory of everything between them, filled with zeros.
  region.width = static_cast<uint32_t>(int64_t{max_tx} - min_tx + 1) * kTileSize;
  region.height = static_cast<uint32_t>(int64_t{max_ty} - min_ty + 1) * kTileSize;
  const size_t stride = size_t{region.width} * 4;
  region.bytes.assign(stride * region.height, 0);
  for (const auto& [key, tile] : tiles) {
    const size_t col0 = static_cast<size_t>(int64_t{key.tx} - min_tx) * kTileSize * 4;
    const size_t row0 = static_cast<size_t>(int64_t{key.ty} - min_ty) * kTileSize;
    for (int row = 0; row < kTileSize; ++row) {
      std::memcpy(region.bytes.data() + (row0 + row) * stride + col0,
                  tile->bytes.data() + static_cast<size_t>(row) * kTileSize * 4, kTileSize * 4);
    }
  }
  return region;
}

Raster Raster::from_rgba(int32_t origin_x, int32_t origin_y, uint32_t width, uint32_t height,
                         const std::vector<uint8_t>& bytes) {
  return from_rgba(origin_x, origin_y, width, height, bytes.data(), bytes.size());
}

Raster Raster::from_rgba(int32_t origin_x, int32_t origin_y, uint32_t width, uint32_t height,
                         const uint8_t* bytes, size_t byte_count) {
  Raster out;
  // Dividing the byte count avoids multiplying the pixel count by 4, which could overflow 64 bits.
  // A buffer that is too short yields an empty raster.
  if (uint64_t{width} * height > byte_count / 4) return out;
  TileWriter writer(out);
  for (uint32_t j = 0; j < height; ++j) {
    const int64_t y = int64_t{origin_y} + j;
    if (!fits_i32(y)) continue;
    const uint8_t* line = bytes + size_t{j} * width * 4;
    for (uint32_t i = 0; i < width; ++i) {
      const uint8_t* px = line + size_t{i} * 4;
      if (px[3] == 0) continue;
      const int64_t x = int64_t{origin_x} + i;
      if (!fits_i32(x)) continue;
      writer.put(static_cast<int32_t>(x), static_cast<int32_t>(y), px);
    }
  }
  return out;
}

uint64_t Raster::content_hash() const {
  uint64_t h = fnv_mix(kFnvOffset, static_cast<uint64_t>(tile_count()));
  for (TileKey key : sorted_keys()) {
    h = fnv_mix(h, static_cast<uint64_t>(static_cast<int64_t>(key.tx)));
    h = fnv_mix(h, static_cast<uint64_t>(static_cast<int64_t>(key.ty)));
    const uint8_t* bytes = find_tile(key)->bytes.data();
    // Samples one byte in 97. As 97 is one more than a multiple of 4, successive samples step
    // through R, G, B and A. A change between samples goes unnoticed, so equal hashes do not prove
    // equal pixels; operator== does compare them all.
    for (size_t i = 0; i < kTileBytes; i += 97) h = fnv_mix(h, bytes[i]);
  }
  return h;
}

Raster Raster::flipped(bool horizontal, uint32_t doc_width, uint32_t doc_height) const {
  // Tile by tile, not through one box: the result equals mirroring the
  // tile-aligned box, in which a pixel at x lands on W − 1 − x (or y on H − 1 − y).
  if (horizontal) {
    // Pixels outside the canvas are mirrored too: at a width of 100, x = 0 lands on 99 and x = −5
    // on 104.
    const int64_t last = int64_t{doc_width} - 1;
    return remap_opaque_pixels(*this, [last](int64_t x, int64_t y) {
      return std::pair<int64_t, int64_t>{last - x, y};
    });
  }
  const int64_t last = int64_t{doc_height} - 1;
  return remap_opaque_pixels(*this, [last](int64_t x, int64_t y) {
    return std::pair<int64_t, int64_t>{x, last - y};
  });
}

Raster Raster::translated(int32_t dx, int32_t dy) const {
  return remap_opaque_pixels(*this, [dx, dy](int64_t x, int64_t y) {
    return std::pair<int64_t, int64_t>{x + dx, y + dy};
  });
}

// With equal tile counts, finding all of a's keys in b is enough to prove the key sets equal. A
// fully transparent tile does not equal a missing one.
bool operator==(const Raster& a, const Raster& b) {
  if (a.tiles_ == b.tiles_) return true;
  const Raster::TileMap& b_tiles = b.tiles();
  if (a.tile_count() != b_tiles.size()) return false;
  for (const auto& [key, tile] : a.tiles()) {
    auto it = b_tiles.find(key);
    if (it == b_tiles.end()) return false;
    // Comparing pointers first spares tiles still shared by both rasters the comparison of 262,144
    // bytes.
    if (tile != it->second && tile->bytes != it->second->bytes) return false;
  }
  return true;
}

std::vector<TileKey> dab_tile_keys(float x, float y, float radius) {
  const float r = nan_max(radius, 0.5f);
  // The box around the dab is rounded outwards, then shifted down to tiles. At x = 3 and radius 5
  // it runs from −2 to 8, and the arithmetic shift gives tiles −1 and 0.
  const int32_t x0 = floor_to<int32_t>(x - r), x1 = ceil_to<int32_t>(x + r);
  const int32_t y0 = floor_to<int32_t>(y - r), y1 = ceil_to<int32_t>(y + r);
  std::vector<TileKey> keys;
  for (int64_t ty = y0 >> 8; ty <= (y1 >> 8); ++ty) {
    for (int64_t tx = x0 >> 8; tx <= (x1 >> 8); ++tx) {
      keys.push_back({static_cast<int32_t>(tx), static_cast<int32_t>(ty)});
    }
  }
  return keys;
}

void remember_pixel(PixelMap& map, const Raster& raster, int32_t x, int32_t y) {
  map[pixel_map_key(x, y)] = raster.get_pixel(x, y);
}

Raster mask_from_bytes(const std::vector<uint8_t>& bytes, uint32_t width, uint32_t height) {
  Raster out;
  // A short buffer is a caller's mistake; read nothing rather than past its end.
  if (uint64_t{width} * height > bytes.size()) return out;
  TileWriter writer(out);
  // Raster positions are signed, so rows and columns past the largest int32_t are left out.
  for (uint32_t y = 0; y < height && y <= uint32_t{std::numeric_limits<int32_t>::max()}; ++y) {
    const uint8_t* row = bytes.data() + size_t{y} * width;
    for (uint32_t x = 0; x < width && x <= uint32_t{std::numeric_limits<int32_t>::max()}; ++x) {
      if (row[x] == 0) continue;
      const uint8_t px[4] = {255, 255, 255, row[x]};
      writer.put(static_cast<int32_t>(x), static_cast<int32_t>(y), px);
    }
  }
  return out;
}

std::vector<uint8_t> mask_to_bytes(const Raster& raster, uint32_t width, uint32_t height) {
  std::vector<uint8_t> out(size_t{width} * height, 0);
  for (const auto& [key, tile] : raster.tiles()) {
    // Clips the tile to the canvas. At a width of 300, tile 1 contributes columns 256 to 299,
    // while tile −1 gets an empty range and its loops do nothing.
    const int64_t x0 = std::max<int64_t>(int64_t{key.tx} * kTileSize, 0);
    const int64_t x1 = std::min<int64_t>(int64_t{key.tx} * kTileSize + kTileSize, width);
    const int64_t y0 = std::max<int64_t>(int64_t{key.ty} * kTileSize, 0);
    const int64_t y1 = std::min<int64_t>(int64_t{key.ty} * kTileSize + kTileSize, height);
    for (int64_t y = y0; y < y1; ++y) {
      for (int64_t x = x0; x < x1; ++x) {
        out[static_cast<size_t>(y) * width + static_cast<size_t>(x)] =
            tile->bytes[tile_offset(static_cast<int32_t>(x), static_cast<int32_t>(y)) + 3];
      }
    }
  }
  return out;
}

}  // namespace morv
