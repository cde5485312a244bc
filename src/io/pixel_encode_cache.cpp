/*
 * Fills a document's embedded PNG texts, encoding just the pixels whose generation the cache
 * lacks. Generations are settled first, then the layers of the document and its frames are encoded
 * in parallel, each reading the shared cache and noting its texts in a LayerPass of its own. The
 * passes are merged afterwards, in document order, into a new cache that replaces the old one when
 * every layer succeeded. A separate check measures the tile boxes alone, so that an oversized
 * raster or mask can be refused without encoding.
 */
#include "io/pixel_encode_cache.hpp"

#include <algorithm>
#include <cstdint>
#include <vector>

#include "base/i18n.hpp"
#include "base/labelled.hpp"
#include "io/base64.hpp"
#include "io/codecs/png_codec.hpp"
#include "model/image_size.hpp"
#include "jobs/parallel.hpp"

namespace morv {
namespace {

// What one layer's encoding found or made, merged after the parallel loop.
struct LayerPass {
  // Holds the texts found in the cache as well as the new ones, since the next cache is built from
  // these lists alone.
  std::vector<std::pair<uint64_t, std::shared_ptr<const EncodedRaster>>> rasters;
  std::vector<std::pair<uint64_t, StoredText>> images;
  uint64_t encoded = 0;
  Status status = Status::success();
};

Error failure(std::string_view fr, std::string_view en, const std::string& who,
              const std::string& reason) {
  return Error{labelled(tr(fr, en), who + " (" + reason + ")")};
}

// The cached text of a raster, or a new one (none on failure, with the
// message in `error`).
std::shared_ptr<const EncodedRaster> raster_text(const Raster& raster,
                                                 const EncodedPixelCache& cache,
                                                 const PngEncoder& encoder, LayerPass& pass,
                                                 std::string& error) {
  const uint64_t generation = raster.generation();
  const auto found = cache.rasters.find(generation);
  std::shared_ptr<const EncodedRaster> text;
  if (found != cache.rasters.end()) {
    text = found->second;
  } else {
    // Two layers of one generation that both miss here are each encoded, as a new text reaches the
    // cache after the loop; the merge then keeps the first.
    Result<EncodedRaster> encoded = raster_to_png(raster, encoder);
    if (!encoded) {
      error = encoded.error();
      return nullptr;
    }
    text = std::make_shared<const EncodedRaster>(std::move(*encoded));
    ++pass.encoded;
  }
  // A hit is noted too; left out, its entry would drop from the next cache and the following save
  // would encode it again.
  pass.rasters.emplace_back(generation, text);
  return text;
}

// The same branches as the uncached encoder, in the same order.
void encode_layer(Layer& layer, const EncodedPixelCache& cache, const PngEncoder& encoder,
                  LayerPass& pass) {
  for (auto& image : layer.images) {
    // An image that already has its text keeps it, and one without pixels has nothing to encode.
    // Neither is noted in the pass.
    if (!image.png.empty() || !image.has_pixels()) continue;
    const PixelBuffer& px = *image.pixels;
    const size_t stride = size_t{px.width} * 4;
    // The size must match exactly, because the encoder reads rows straight from this buffer: 100 ×
    // 50 pixels need a stride of 400 and 20000 bytes.
    if (px.bytes.size() != stride * px.height) {
      pass.status = failure("Image non enregistrable", "Image could not be saved",
                            std::to_string(image.id), "pixel buffer size");
      return;
    }
    const auto found = cache.images.find(px.generation);
    StoredText text;
    if (found != cache.images.end()) {
      text = found->second;
    } else {
      auto png = encoder(px.width, px.height,
                         [&](uint32_t y) { return px.bytes.data() + size_t{y} * stride; });
      if (!png) {
        pass.status = failure("Image non enregistrable", "Image could not be saved",
                              std::to_string(image.id), png.error());
        return;
      }
      text = base64_encode(*png);
      ++pass.encoded;
    }
    pass.images.emplace_back(px.generation, text);
    image.png = text;
  }

  std::string error;
  // Live tiles win over a kept undecoded text, and that text wins over nothing. The origin is set
  // together with the text it belongs to.
  if (!layer.raster.empty()) {
    const auto text = raster_text(layer.raster, cache, encoder, pass, error);
    if (!text) {
      pass.status = failure("Pixels du calque non enregistrables",
                            "Layer pixels could not be saved", layer.name, error);
      return;
    }
    layer.raster_png = text->png_base64;
    layer.raster_origin = text->origin;
  } else if (!layer.undecoded_raster_png.empty()) {
    // With no tiles to encode, the kept text goes back as it is; clearing it instead would lose
    // the picture from the save.
    layer.raster_png = layer.undecoded_raster_png;
    layer.raster_origin = layer.undecoded_raster_origin;
  } else {
    layer.raster_png.clear();
  }

  // No mask and a mask without tiles are different cases: a kept undecoded text is looked at just
  // for the second.
  if (!layer.mask) {
    layer.mask_png.clear();
  } else if (!layer.mask->empty()) {
    const auto text = raster_text(*layer.mask, cache, encoder, pass, error);
    if (!text) {
      pass.status = failure("Masque du calque non enregistrable", "Layer mask could not be saved",
                            layer.name, error);
      return;
    }
    layer.mask_png = text->png_base64;
    layer.mask_origin = text->origin;
  } else if (!layer.undecoded_mask_png.empty()) {
    layer.mask_png = layer.undecoded_mask_png;
    layer.mask_origin = layer.undecoded_mask_origin;
  } else {
    layer.mask_png.clear();
    layer.mask_origin = {};
  }
}

const PngEncoder& default_encoder() {
  // Built once and kept for the whole run, so the reference handed out stays valid.
  static const PngEncoder encoder = [](uint32_t width, uint32_t height, const PngRowSource& rows) {
    return encode_png_rgba(width, height, rows);
  };
  return encoder;
}

// The tile box of a raster with tiles, against the guard.
Status raster_fits(const Raster& raster) {
  // Without tiles the extremes below would stay at their starting values, and subtracting them
  // would overflow.
  if (raster.empty()) return Status::success();
  int64_t x0 = INT64_MAX, y0 = INT64_MAX, x1 = INT64_MIN, y1 = INT64_MIN;
  for (const auto& [key, tile] : raster.tiles()) {
    x0 = std::min<int64_t>(x0, key.tx);
    y0 = std::min<int64_t>(y0, key.ty);
    x1 = std::max<int64_t>(x1, key.tx);
    y1 = std::max<int64_t>(y1, key.ty);
  }
  // Both ends count, hence the + 1: tiles from tx -1 to 2 are 4 across, so the width is 4 ×
  // kTileSize. The sums are in 64 bits so that far-apart tiles do not wrap.
  return check_embedded_pixels_size(static_cast<uint64_t>(x1 - x0 + 1) * kTileSize,
                                    static_cast<uint64_t>(y1 - y0 + 1) * kTileSize);
}

Status layer_fits(const Layer& layer) {
  // Raster before mask, the order encode_layer works in, so a layer with both too large names its
  // raster in either place.
  if (Status fits = raster_fits(layer.raster); !fits) {
    return failure("Pixels du calque non enregistrables", "Layer pixels could not be saved",
                   layer.name, fits.error());
  }
  if (layer.mask) {
    if (Status fits = raster_fits(*layer.mask); !fits) {
      return failure("Masque du calque non enregistrable", "Layer mask could not be saved",
                     layer.name, fits.error());
    }
  }
  return Status::success();
}

}  // namespace

Status check_document_pixels_fit(const Document& document) {
  // Layers of the document come before those of the frames, as in the encoding. Images are not
  // looked at.
  for (const Layer& layer : document.layers) {
    if (Status fits = layer_fits(layer); !fits) return fits;
  }
  for (const AnimationFrame& frame : document.frames) {
    for (const Layer& layer : frame.layers) {
      if (Status fits = layer_fits(layer); !fits) return fits;
    }
  }
  return Status::success();
}

void settle_pixel_generations(const Document& document) {
  const auto settle = [](const std::vector<Layer>& layers) {
    for (const Layer& layer : layers) {
      // Called for its effect on the raster; the value is not needed here.
      layer.raster.generation();
      if (layer.mask) layer.mask->generation();
    }
  };
  settle(document.layers);
  for (const AnimationFrame& frame : document.frames) settle(frame.layers);
}

Status encode_document_pixels_cached(Document& document, EncodedPixelCache& cache) {
  return encode_document_pixels_cached(document, cache, default_encoder());
}

Status encode_document_pixels_cached(Document& document, EncodedPixelCache& cache,
                                     const PngEncoder& encoder) {
  // Has to come before the parallel loop, where raster_text asks for generations from several
  // threads.
  settle_pixel_generations(document);
  // Document order, which the merge relies on to pick the first failure. The pointers hold because
  // no layer list changes size during the pass.
  std::vector<Layer*> layers;
  for (Layer& layer : document.layers) layers.push_back(&layer);
  for (AnimationFrame& frame : document.frames) {
    for (Layer& layer : frame.layers) layers.push_back(&layer);
  }
  // The cache is only read inside the loop; each layer writes its own pass.
  std::vector<LayerPass> passes(layers.size());
  parallel_each(layers.size(),
                [&](size_t i) { encode_layer(*layers[i], cache, encoder, passes[i]); });
  EncodedPixelCache next;
  // The count runs on across saves: 7 so far and 2 new encodings give 9.
  next.encoded = cache.encoded;
  for (LayerPass& pass : passes) {
    // Returns before the cache is replaced, so a failed pass leaves it and its count as they were.
    // Layers that were encoded keep the texts already written to them.
    if (!pass.status) return pass.status;
    // insert leaves an existing key alone, so a generation met in several layers keeps its first
    // text.
    next.rasters.insert(pass.rasters.begin(), pass.rasters.end());
    next.images.insert(pass.images.begin(), pass.images.end());
    next.encoded += pass.encoded;
  }
  cache = std::move(next);
  return Status::success();
}

}  // namespace morv
