// What the layers panel keeps in the App between frames: the rename in
// progress and the thumbnail textures, by layer id.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <unordered_map>

#include "platform/gui/texture_store.hpp"

namespace morv {

// The layer whose name is being edited in its row. A rename is in progress
// only while `text` holds the edit text; committing takes it out.
struct LayerRename {
  uint64_t layer_id = 0;
  std::optional<std::string> text;
};

// How the panel's scroll region and its picked-layers row stand between
// frames.
struct LayersPanelView {
  // The row a finger pressed that a drag of that finger scrolls through
  // (the toolkit's id of a clickable row; 0 for none).
  uint32_t touch_scroll_item = 0;
  // Whether the picked-layers row takes its place: it follows the picked
  // layers only once a double click can no longer be under way.
  bool picked_row_shown = false;
};

// One uploaded thumbnail: the texture "layer_thumb_<id>" made from the
// compositor's image of the layer with this content fingerprint, at this
// document size.
struct LayerThumbnail {
  uint64_t fingerprint = 0;
  uint32_t source_width = 0;
  uint32_t source_height = 0;
  TextureInfo texture;
};

// By layer id. An entry whose picture is no longer current is released
// together with its texture, so an entry always names a live texture.
using LayerThumbnailCache = std::unordered_map<uint64_t, LayerThumbnail>;

}  // namespace morv
