// Uploaded textures as the application state sees them: opaque handles that
// only the GUI side turns into GPU objects.
#pragma once

#include <cstdint>
#include <map>
#include <unordered_map>

#include "model/image.hpp"

namespace morv {

using TextureHandle = uint64_t;

// The texture of a placed picture and the pixels it was made from: pixels
// are never changed in place, so other pixels under the same element (a
// filter, an undo) mean another texture, and the same ones none.
struct ImageTexture {
  TextureHandle handle = 0;
  SharedPixels pixels;
};
// Image element id → its texture, for the direct canvas drawing.
using ImageTextureCache = std::unordered_map<uint64_t, ImageTexture>;

// The picture of one neighbouring animation frame, with the document
// (App::document_generation) it was made for, the fingerprint of the
// frame's content it shows and the last history revision at which that
// content was seen unchanged.
struct OnionTexture {
  uint64_t generation = 0;
  uint64_t content = 0;
  uint64_t revision = 0;
  TextureHandle texture = 0;
};
using OnionTextures = std::map<uint64_t, OnionTexture>;  // by frame index

}  // namespace morv
