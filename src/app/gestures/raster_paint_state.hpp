// The tiles a pixel stroke in progress keeps from before its dabs.
#pragma once

#include <map>
#include <memory>

#include "app/tool.hpp"
#include "history/pixel_edits.hpp"
#include "model/raster.hpp"

namespace morv {

struct Document;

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
  // Set once the stroke entered a picture and made it the layer's pixels:
  // the document as the stroke found it, so that the stroke and the pictures
  // it rasterized make one step.
  std::shared_ptr<const Document> document_before;
  bool empty() const { return tiles.empty() && !document_before; }
  friend bool operator==(const StrokeTiles&, const StrokeTiles&) = default;
};

}  // namespace morv
