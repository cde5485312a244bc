// Small documents and a text engine for the compositor tests.
#pragma once

#include <gtest/gtest.h>

#include <optional>
#include <vector>

#include "render/compositor.hpp"
#include "text_fixture.hpp"

namespace morv::test {

// The bytes come back as stored, red lowest and still premultiplied: straight (200, 100, 50) at
// alpha 128 reads {100, 50, 25, 128}. x and y must lie inside the image, since nothing checks
// them.
inline Rgba pixel_at(const PremulImage& image, int x, int y) {
  const uint32_t p = image.pixels[size_t(y) * image.width + size_t(x)];
  return {uint8_t(p), uint8_t(p >> 8), uint8_t(p >> 16), uint8_t(p >> 24)};
}

inline Document document_of(uint32_t width, uint32_t height, std::vector<Layer> layers) {
  Document doc;
  doc.size = {width, height};
  for (size_t i = 0; i < layers.size(); ++i) {
    // Only a zero id is replaced, by position: ids 0, 9, 0 become 1, 9, 3. An id set by the test
    // must not equal a number given here, as the cache keys its entries by layer id.
    if (layers[i].id == 0) layers[i].id = i + 1;
  }
  doc.layers = std::move(layers);
  return doc;
}

// Straight colour over [x0, x1) × [y0, y1) of the layer's raster.
inline void paint_rect(Raster& raster, int x0, int y0, int x1, int y1, Rgba c) {
  for (int y = y0; y < y1; ++y) {
    for (int x = x0; x < x1; ++x) raster.set_pixel(x, y, pack_rgba(c[0], c[1], c[2], c[3]));
  }
}

inline Layer raster_layer(int x0, int y0, int x1, int y1, Rgba c) {
  Layer layer;
  paint_rect(layer.raster, x0, y0, x1, y1, c);
  return layer;
}

class CompositorTest : public testing::Test {
 protected:
  std::optional<PremulImage> compose(const Document& doc,
                                     std::optional<uint64_t> edited = std::nullopt,
                                     std::optional<Rgb> background = std::nullopt) {
    // The shared cache carries over between calls in one test, so a second call exercises
    // recomposition, which fresh() can check.
    return compose_with(cache, doc, edited, background);
  }
  std::optional<PremulImage> compose_with(CompositorCache& c, const Document& doc,
                                          std::optional<uint64_t> edited = std::nullopt,
                                          std::optional<Rgb> background = std::nullopt) {
    auto image = compose_document(c, text.context(), doc, edited, background);
    if (!image) return std::nullopt;
    // Copies the pixels, so a later compose cannot change a result the test still holds.
    return *image->image;
  }
  // The same document through a cache that has never seen it.
  PremulImage fresh(const Document& doc, std::optional<uint64_t> edited = std::nullopt,
                    std::optional<Rgb> background = std::nullopt) {
    CompositorCache c;
    // Needs a document that composes: a refused size leaves no image to dereference.
    return *compose_with(c, doc, edited, background);
  }

  TextFixture text;
  CompositorCache cache;
};

}  // namespace morv::test
