// One tile of a pixel edit, or of a fill or cutout about to become one.
#pragma once

#include "model/raster.hpp"

namespace morv {

// Null before: the tile did not exist; null after: the tile is removed.
struct TileChange {
  TileKey key;
  SharedTile before;
  SharedTile after;
};

}  // namespace morv
