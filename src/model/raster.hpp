// The tiled raster: a sparse, unbounded straight-RGBA8 image made of 256 × 256
// tiles that exist only where something was written. It holds layer pixels,
// layer masks and the pixel selection mask.
//
// Storage: tiles are shared, immutable-while-shared buffers. Copying a Raster
// copies tile pointers; the first write into a shared tile clones it. The
// observable behaviour is that of a deep copy, while history snapshots and
// animation frames cost memory only for what changed. Never keep a Tile
// reference across a call that may clone it (any write through the Raster).
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <unordered_map>
#include <vector>

namespace morv {

inline constexpr int32_t kTileSize = 256;
inline constexpr size_t kTileBytes = 256 * 256 * 4;  // 262,144

// Tile coordinates: (x >> 8, y >> 8) with arithmetic shifts.
struct TileKey {
  int32_t tx = 0;
  int32_t ty = 0;
  friend bool operator==(const TileKey&, const TileKey&) = default;
  friend auto operator<=>(const TileKey&, const TileKey&) = default;  // by tx, then ty
};

struct TileKeyHash {
  size_t operator()(const TileKey& k) const {
    uint64_t v =
        (static_cast<uint64_t>(static_cast<uint32_t>(k.tx)) << 32) | static_cast<uint32_t>(k.ty);
    v ^= v >> 33;
    v *= 0xff51afd7ed558ccdull;
    v ^= v >> 33;
    return static_cast<size_t>(v);
  }
};

inline TileKey tile_key_of(int32_t x, int32_t y) { return {x >> 8, y >> 8}; }
// Byte offset of pixel (x, y) inside its tile.
inline size_t tile_offset(int32_t x, int32_t y) {
  return (static_cast<size_t>(y & 255) << 10) | (static_cast<size_t>(x & 255) << 2);
}

// One tile's pixels, rows top to bottom, R, G, B, A per pixel.
struct Tile {
  std::array<uint8_t, kTileBytes> bytes{};
  Tile();
  Tile(const Tile& other);
  Tile& operator=(const Tile&) = delete;
  ~Tile();

  // Identifies these bytes for caches: new for every tile made, renewed by
  // Raster::tile_for_write before each write, so two reads that see the same
  // value saw the same bytes (sampled fingerprints miss most small changes).
  uint64_t generation() const { return generation_; }

 private:
  friend class Raster;
  uint64_t generation_;
};

using SharedTile = std::shared_ptr<const Tile>;

// Number of Tile objects alive in the process (tests check sharing with it).
int64_t live_tile_count();

// Packed pixel: R | G << 8 | B << 16 | A << 24.
inline uint32_t pack_rgba(uint8_t r, uint8_t g, uint8_t b, uint8_t a) {
  return uint32_t{r} | (uint32_t{g} << 8) | (uint32_t{b} << 16) | (uint32_t{a} << 24);
}

// The brush-dab blend of Raster::blend_pixel applied to one pixel's four
// bytes (R, G, B, A), for loops that hold the tile themselves. The caller
// skips a coverage that is not above 0, which writes nothing.
void blend_dab_bytes(uint8_t* px, uint32_t packed, float coverage);

// Result of Raster::to_rgba: a tile-aligned box of straight RGBA8.
struct RgbaRegion {
  int32_t origin_x = 0;
  int32_t origin_y = 0;
  uint32_t width = 0;   // multiple of 256
  uint32_t height = 0;  // multiple of 256
  std::vector<uint8_t> bytes;
};

// Packed pixels remembered by position (x, y), for undo of pixel retouches.
using PixelMap = std::unordered_map<uint64_t, uint32_t>;
inline uint64_t pixel_map_key(int32_t x, int32_t y) {
  return (static_cast<uint64_t>(static_cast<uint32_t>(x)) << 32) | static_cast<uint32_t>(y);
}

class Raster {
 public:
  using TileMap = std::unordered_map<TileKey, std::shared_ptr<Tile>, TileKeyHash>;

  Raster();
  Raster(const Raster&) = default;
  Raster(Raster&&) noexcept = default;
  Raster& operator=(const Raster&) = default;
  Raster& operator=(Raster&&) noexcept = default;

  bool empty() const { return tiles().empty(); }
  size_t tile_count() const { return tiles().size(); }

  uint32_t get_pixel(int32_t x, int32_t y) const;
  void set_pixel(int32_t x, int32_t y, uint32_t packed);
  // Brush-dab blend: colour interpolated by alpha × coverage, not source-over.
  void blend_pixel(int32_t x, int32_t y, uint32_t packed, float coverage);

  std::optional<RgbaRegion> to_rgba() const;
  static Raster from_rgba(int32_t origin_x, int32_t origin_y, uint32_t width, uint32_t height,
                          const std::vector<uint8_t>& bytes);
  static Raster from_rgba(int32_t origin_x, int32_t origin_y, uint32_t width, uint32_t height,
                          const uint8_t* bytes, size_t byte_count);

  uint64_t content_hash() const;
  // Mirror copy across the canvas centre line of a width × height document.
  Raster flipped(bool horizontal, uint32_t doc_width, uint32_t doc_height) const;
  // A copy whose non-transparent pixels moved by (dx, dy), re-cut on the tile grid.
  Raster translated(int32_t dx, int32_t dy) const;

  // --- Tile access, for loops that fetch a tile once per row span. ---
  // The tile at key, or null where none exists.
  const Tile* find_tile(TileKey key) const;
  // The tile at key ready for writing: created zeroed when absent, cloned
  // first when shared. Valid until the next write through this Raster.
  Tile& tile_for_write(TileKey key);
  // The same, except that a tile made where none was takes the memory of a
  // spare (zeroed, with a new generation) while any are left: pages already
  // touched, where a large raster made anew faults in fresh pages one by one.
  Tile& tile_for_write(TileKey key, std::vector<std::shared_ptr<Tile>>& spares);
  // Takes out the tiles nothing else holds (as spares for the call above),
  // leaving the raster empty.
  std::vector<std::shared_ptr<Tile>> take_unshared_tiles();
  // Shared handle of a tile (for edits that keep tiles before and after).
  SharedTile shared_tile(TileKey key) const;
  // Puts a tile in place (it becomes shared with the caller), or removes it.
  void put_tile(TileKey key, SharedTile tile);
  void remove_tile(TileKey key);
  const TileMap& tiles() const { return tiles_ ? *tiles_ : no_tiles(); }
  // Whether the table of tiles is still the one of a copy (or of the raster
  // copied): then neither has changed its tiles since the copy.
  bool shares_tile_table() const { return tiles_ && tiles_.use_count() > 1; }
  std::vector<TileKey> sorted_keys() const;

  // Renewed after every change of the tiles; given new to every new raster.
  uint64_t generation() const;

  // Same tiles with the same bytes (generations are not compared).
  friend bool operator==(const Raster& a, const Raster& b);

 private:
  // The table the tiles are found in, itself shared between copies until one
  // of them changes its tiles and takes a table of its own first: copying a
  // raster (a snapshot of a large document) then touches none of its tiles,
  // whose counts each cost a memory access of its own. Null: no tile.
  static const TileMap& no_tiles();
  TileMap& own_tiles();
  std::shared_ptr<TileMap> tiles_;
  mutable uint64_t generation_ = 0;
  mutable bool changed_ = false;
};

// The tiles a round dab of this radius around (x, y) may touch: rows of tiles
// outer, columns inner, both inclusive.
std::vector<TileKey> dab_tile_keys(float x, float y, float radius);

// Stores the raster's pixel at (x, y) in the map under (x, y), replacing any entry.
void remember_pixel(PixelMap& map, const Raster& raster, int32_t x, int32_t y);

// Mask from coverage bytes (width × height): non-zero v writes (255, 255, 255, v).
Raster mask_from_bytes(const std::vector<uint8_t>& bytes, uint32_t width, uint32_t height);
// Alpha of every pixel of the width × height canvas, 0 where no tile exists.
std::vector<uint8_t> mask_to_bytes(const Raster& raster, uint32_t width, uint32_t height);

}  // namespace morv
