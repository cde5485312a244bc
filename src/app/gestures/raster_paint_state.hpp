// The tiles a pixel stroke in progress keeps from before its dabs.
#pragma once

#include <map>

#include "app/tool.hpp"
#include "history/pixel_edits.hpp"
#include "model/raster.hpp"

namespace morv {

// The tiles a stroke touched, as they were before its first dab reached them.
// A null tile: none existed. The entries are the raster's own shared tiles
// (no byte copy): the raster clones a tile at its next write, so the saved
// pointer keeps the old content. The stroke's layer, target, kind and tool go
// with the tiles so that a stroke left pending (a tool or layer change, an
// undo) is committed where it was painted, never onto another layer.
struct StrokeTiles {
  std::map<TileKey, SharedTile> tiles;
  uint64_t layer_id = 0;
  PaintTarget target = PaintTarget::Raster;
  PaintKind kind = PaintKind::PixelBrush;
  Tool tool = Tool::PixelBrush;
  bool empty() const { return tiles.empty(); }
  friend bool operator==(const StrokeTiles&, const StrokeTiles&) = default;
};

}  // namespace morv
