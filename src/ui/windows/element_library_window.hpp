// The body of the Element library window: the fourteen stamp shapes as
// clickable tiles, and Close. The host adds the picked shape after the body.
#pragma once

#include <optional>
#include <vector>

#include "model/types.hpp"
#include "ui/windows/window_bodies.hpp"

namespace morv {

class App;

inline constexpr float kElementTileSide = 72.0f;

// The outline a tile draws, in screen points: the shape's unit outline mapped
// into the tile shrunk by 12 points on every side; closed except the
// Checkmark's tick.
struct TileOutline {
  std::vector<Vec2> points;
  bool closed = true;
};
TileOutline element_tile_outline(StampShape shape, Vec2 tile_min);

void element_library_window(App& app, ElementLibraryResults& results);
// The tiles in the shapes' order, wrapped to the body's width.
void element_library_grid(App& app, std::optional<StampShape>& picked_shape);
// One tile: the shape's outline on a button-coloured square, its name below;
// recorded under the name.
void element_library_item(App& app, StampShape shape, std::optional<StampShape>& picked_shape);

}  // namespace morv
