// Placed pictures too large for one frame's upload, written into their
// textures a band of rows per frame. A picture is drawn once its texture is
// whole, never half of it; until then the canvas draws the texture of the
// pixels it replaces, if of the same size, or nothing, as for any picture
// without a texture.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>

#include "app/textures.hpp"
#include "model/image.hpp"

namespace morv {

class App;
struct ImageItem;

// One picture's texture being filled, under the name "img<id>+" of the
// store (renamed "img<id>" when whole, in place of the texture it
// replaces), which it releases when dropped before the end. It holds the
// picture's straight pixels, so a picture deleted or replaced meanwhile is
// never read freed; its upload is dropped then all the same.
struct ImageUpload {
  SharedPixels pixels;
  TextureHandle texture = 0;
  uint32_t rows_written = 0;
  // The rows of bands that were not opaque, premultiplied, in a buffer of
  // the picture's size made (not filled) for the first such band. Opaque
  // bands are written from `pixels` themselves: premultiplying changes no
  // opaque pixel.
  std::unique_ptr<uint8_t[]> premultiplied;
};
using ImageUploads = std::map<uint64_t, ImageUpload>;  // by image id

std::string image_texture_name(uint64_t image_id);
std::string image_upload_name(uint64_t image_id);

// Starts filling `item`'s texture over the next frames when its pixels are
// more than one frame writes; false when they fit in one frame or the store
// refused the texture.
bool begin_image_upload(App& app, const ImageItem& item);

// The frame's share of the uploads under way: at most one frame's bytes,
// in bands of whole rows from the top, each band's mipmaps brought up to
// date, into textures whose storage the store has made. A finished texture goes into the image texture cache, replacing
// (and releasing) the one the picture had; the upload of
// a picture no longer in the document, or whose pixels changed, is dropped
// with its texture.
void write_image_bands(App& app);

// Drops the upload of one picture, or of all, with their textures.
void drop_image_upload(App& app, uint64_t image_id);
void drop_image_uploads(App& app);

}  // namespace morv
