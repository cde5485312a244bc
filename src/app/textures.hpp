// Uploaded textures as the application state sees them: opaque handles that
// only the GUI side turns into GPU objects.
#pragma once

#include <cstdint>
#include <map>
#include <unordered_map>

namespace morv {

using TextureHandle = uint64_t;

// Image element id → the texture of its pixels, for the direct canvas drawing.
using ImageTextureCache = std::unordered_map<uint64_t, TextureHandle>;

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
