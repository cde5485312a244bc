// Turning a layer's placed pictures into its own pixels, as the compositor
// shows them, so that the pixel tools have something to work on.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "model/document.hpp"
#include "render/premul_image.hpp"
#include "render/text_context.hpp"

namespace morv {

// The document pixels a picture may touch, its turned quad grown by a pixel
// for the anti-aliased border; not clipped to the document.
struct PictureBox {
  int64_t x0 = 0, y0 = 0, x1 = 0, y1 = 0;
};
PictureBox picture_box(const ImageItem& image);

// Whether the picture covers the document point, turned with its element.
bool picture_covers(const ImageItem& image, Vec2 point);

// The document pixels the listed pictures of the layer may paint.
PixelRect pictures_area(const Layer& layer, Size2u doc_size, const std::vector<uint64_t>& ids);

// Whether another element of the layer is painted before one of the listed
// pictures: then the step renders the layer several ways to compare, with
// six more document-sized working images, and may write the whole page.
bool elements_below_pictures(const Layer& layer, const std::vector<uint64_t>& ids);

// The layer with its pictures `ids` drawn into its raster exactly as the
// compositor paints them within the document (after the raster, before and
// among the other elements in drawing order) and taken out of its images.
// Its layer image stays the same: the raster holds straight pixels that
// premultiply back to the drawn ones. Where other elements
// painted below a picture would then show above it, they go into the pixels
// too: every element painted up to the last of the pictures, over the whole
// page (elements_below). Parts outside the document are dropped, as the
// composite never shows them.
struct Rasterized {
  Layer layer;
  bool elements_below = false;
};
Rasterized rasterize_images(const Layer& layer, Size2u doc_size, const std::vector<uint64_t>& ids,
                            TextContext text);

}  // namespace morv
