// The pixel edit: whole tiles of a layer's raster or mask, before and after.
// Tiles are the raster's shared immutable storage: the edit holds pointers to
// the tiles it replaced and to the ones it put in place, and the raster
// clones a tile before any later write into it, so the log never changes
// under the document's brushes.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "model/document.hpp"
#include "model/tile_change.hpp"

namespace morv {

// The tool that produced a pixel edit; it only chooses the label.
enum class PaintKind : uint8_t {
  PixelBrush,
  PixelEraser,
  PaintBucket,
  CloneStamp,
  HealingBrush,
  Cutout,
  Dodge,
  Burn,
  SpongeSaturate,
  SpongeDesaturate,
  LocalBlur,
  LocalSharpen,
  Smudge,
};
inline constexpr size_t kPaintKindCount = 13;

std::string_view paint_kind_label(PaintKind kind);

// Which raster of the layer a pixel edit writes.
enum class PaintTarget : uint8_t { Raster = 0, Mask = 1 };

struct PaintTiles {
  PaintKind kind = PaintKind::PixelBrush;
  PaintTarget target = PaintTarget::Raster;
  uint64_t layer_id = 0;
  std::vector<TileChange> changes;

  static constexpr bool kChangesGeometry = false;
  // On the mask of a layer without one, an empty mask is created first.
  void apply(Document& doc) const;
  void revert(Document& doc) const;
  std::string_view label() const;
};

}  // namespace morv
