// The textures of the document's placed pictures on the canvas, one per
// picture under "img<id>", kept in the App's image texture cache with the
// pixels each was made from; a large one is filled over frames (see
// image_uploads.hpp).
#pragma once

#include <optional>

#include "model/document.hpp"
#include "render/painter.hpp"

namespace morv {

class App;

// The image's "img<id>" texture from the cache, uploaded on first use (over
// the next frames for a large picture, none meanwhile); none when its pixels
// are missing or do not match their size.
std::optional<TextureHandle> image_item_texture(App& app, const ImageItem& item, bool upload);

// Empties the image texture cache and frees its textures in the store, for
// the changes after which a cached texture may no longer match its item.
void clear_image_textures(App& app);

// Frees the textures of deleted pictures once the cache outgrows the
// document's pictures.
void prune_image_textures(App& app);

}  // namespace morv
