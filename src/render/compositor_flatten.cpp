// The composite flattened over a background into straight bytes, for exports.
#include <algorithm>
#include <array>
#include <cmath>

#include "base/num.hpp"
#include "render/compositor.hpp"
#include "render/over_page.hpp"

namespace morv {
namespace {

// Premultiplied (c, A) → straight byte in linear light, the same 32-bit
// float formula for every pair, so a table gives identical bytes.
const std::array<uint8_t, 65536>& flatten_table() {
  static const std::array<uint8_t, 65536> table = [] {
    std::array<float, 256> decode{};
    for (int x = 0; x < 256; ++x) {
      const float f = static_cast<float>(x);
      decode[x] = x <= 10 ? f / 3294.6f : std::pow((f + 14.025f) / 269.025f, 2.4f);
    }
    std::array<uint8_t, 65536> t{};
    for (int a = 0; a < 256; ++a) {
      const float alpha = static_cast<float>(a) / 255.0f;
      for (int c = 0; c < 256; ++c) {
        float v = decode[c];
        if (alpha != 0.0f) v /= alpha;
        uint8_t out;
        if (!(v > 0.0f)) {
          out = 0;
        } else if (v <= 0.0031308f) {
          out = trunc_byte(std::floor(v * 3294.6f + 0.5f));
        } else if (v <= 1.0f) {
          out = trunc_byte(std::floor(269.025f * std::pow(v, 0.41666666f) - 14.025f + 0.5f));
        } else {
          out = 255;
        }
        t[a << 8 | c] = out;
      }
    }
    return t;
  }();
  return table;
}

}  // namespace

FlatImage flatten_premultiplied(const PremulImage& image) {
  const auto& table = flatten_table();
  FlatImage flat{image.width, image.height, {}};
  const PixelVector& pixels = image.pixels;
  flat.bytes.resize(pixels.size() * 4);
  uint8_t* out = flat.bytes.data();
  for (uint32_t p : pixels) {
    const uint32_t a = p >> 24;
    const uint8_t* row = table.data() + (a << 8);
    out[0] = row[p & 255u];
    out[1] = row[(p >> 8) & 255u];
    out[2] = row[(p >> 16) & 255u];
    out[3] = static_cast<uint8_t>(a);
    out += 4;
  }
  return flat;
}

Rgb over_page(uint32_t premul, Rgb page) {
  const uint32_t a = premul >> 24;
  Rgb out;
  for (size_t c = 0; c < 3; ++c) {
    out[c] = static_cast<uint8_t>(
        std::min<uint32_t>(255, ((premul >> (8 * c)) & 255u) + (page[c] * (255 - a) + 127) / 255));
  }
  return out;
}

std::optional<FlatImage> flatten_document_rgba(CompositorCache& cache, TextContext text,
                                               const Document& document, Rgb background) {
  // Composed as the canvas composes, over nothing: composed over the page,
  // an adjustment layer would change the page too.
  const std::optional<CompositeImage> composite =
      compose_document(cache, text, document, std::nullopt, std::nullopt);
  if (!composite) return std::nullopt;
  FlatImage flat{composite->width, composite->height, {}};
  flat.bytes.resize(composite->image->pixels.size() * 4);
  uint8_t* out = flat.bytes.data();
  for (const uint32_t p : composite->image->pixels) {
    const Rgb c = over_page(p, background);
    std::copy(c.begin(), c.end(), out);
    out[3] = 255;
    out += 4;
  }
  return flat;
}

}  // namespace morv
