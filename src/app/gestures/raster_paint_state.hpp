// What the pixel tools keep in the App between the frames of a stroke.
#pragma once

#include <map>
#include <memory>
#include <optional>

#include "app/tool.hpp"
#include "history/pixel_edits.hpp"
#include "model/raster.hpp"
#include "model/types.hpp"
#include "tools/brush.hpp"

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
};

struct RasterPaintState {
  StrokeTiles stroke_before_tiles;
  // The retouch drag in progress was refused at its press: its frames paint nothing.
  bool retouch_refused = false;
  // Where the previous dab or segment of the stroke in progress ended.
  std::optional<Vec2> last_dab_point;
  // clone_source minus the start of the current Clone or Healing stroke.
  std::optional<Vec2> clone_offset;
  // Input-clock time of the Airbrush's latest dab, while it sprays.
  std::optional<double> airbrush_last_deposit;
  // Start of the shape drag in progress (after grid snapping).
  std::optional<Vec2> shape_start;
  // The custom tip of the Pixel brush; none paints round dabs.
  std::shared_ptr<const BrushStamp> brush_stamp;
};

}  // namespace morv
