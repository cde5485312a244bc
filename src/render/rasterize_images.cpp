/*
 * Moves chosen pictures of a layer out of its element lists and into its raster, keeping what the
 * layer shows. The pictures are drawn over the premultiplied raster, and the changed pixels go
 * back into the tiles in straight form. Baked pixels lie beneath the remaining elements, so an
 * element that was painted below a picture would come out on top of it. In that case the layer is
 * rendered before and after, and if the two differ, such elements are baked along with the
 * pictures.
 */
#include "render/rasterize_images.hpp"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <utility>

#include "model/draw_order.hpp"
#include "render/premul_image.hpp"
#include "render/text/text_engine.hpp"
#include "render/vector_paint.hpp"

namespace morv {
namespace {

bool listed(const std::vector<uint64_t>& ids, uint64_t id) {
  return std::find(ids.begin(), ids.end(), id) != ids.end();
}

// Clamping both sides makes a box off the page empty: x from 300 to 400 on a page 256 wide becomes
// 256 to 256.
PixelRect doc_rect(const PictureBox& box, Size2u doc_size) {
  const auto clamp = [](int64_t v, uint32_t hi) {
    return static_cast<int32_t>(std::clamp<int64_t>(v, 0, hi));
  };
  return {clamp(box.x0, doc_size.width), clamp(box.y0, doc_size.height),
          clamp(box.x1, doc_size.width), clamp(box.y1, doc_size.height)};
}

}  // namespace

// One rectangle round the listed pictures, gaps between them included. It stays empty when no id
// matches or they all lie off the page, and the loops over it then do nothing.
PixelRect pictures_area(const Layer& layer, Size2u doc_size, const std::vector<uint64_t>& ids) {
  PixelRect area;
  for (const ImageItem& image : layer.images) {
    if (listed(ids, image.id)) area = unite(area, doc_rect(picture_box(image), doc_size));
  }
  return area;
}

namespace {

// The raster over `area`, premultiplied as the compositor does (⌊c · a / 255⌋).
void premultiply_raster(const Raster& raster, PremulImage& image, PixelRect area) {
  for (int32_t y = area.y0; y < area.y1; ++y) {
    uint32_t* row = image.pixels.data() + size_t(y) * image.width;
    for (int32_t x = area.x0; x < area.x1; ++x) {
      const Tile* tile = raster.find_tile(tile_key_of(x, y));
      // A missing tile leaves the image's pixel as it was, which is transparent in a new image.
      if (!tile) continue;
      const uint8_t* s = tile->bytes.data() + tile_offset(x, y);
      const uint32_t a = s[3];
      row[x] = (s[0] * a / 255) | (s[1] * a / 255) << 8 | (s[2] * a / 255) << 16 | a << 24;
    }
  }
}

// The straight pixel that premultiplies back to p exactly.
uint32_t unpremultiplied(uint32_t p) {
  const uint32_t a = p >> 24;
  if (a == 0) return 0;
  uint32_t out = a << 24;
  for (int c = 0; c < 3; ++c) {
    const uint32_t v = (p >> (8 * c)) & 0xffu;
    // Rounding up undoes the floor in premultiply_raster: 200 at alpha 128 is stored as 100, and
    // (100 · 255 + 127) / 128 gives 200 again. Rounding down would give 199, which premultiplies
    // to 99.
    out |= std::min<uint32_t>(255, (v * 255 + a - 1) / a) << (8 * c);
  }
  return out;
}

}  // namespace

// True when an element that is not listed is painted before a listed picture: stroke then picture
// counts, picture then stroke does not. Other pictures count as such elements.
bool elements_below_pictures(const Layer& layer, const std::vector<uint64_t>& ids) {
  bool other_seen = false;
  for (const DrawOrderEntry& e : layer.draw_order()) {
    const bool picture = e.kind == ElementKind::Image && listed(ids, layer.images[e.index].id);
    if (picture && other_seen) return true;
    if (!picture) other_seen = true;
  }
  return false;
}

namespace {

void clear_rect(PremulImage& image, PixelRect r) {
  for (int32_t y = r.y0; y < r.y1; ++y) {
    uint32_t* row = image.pixels.data() + size_t(y) * image.width;
    std::fill(row + r.x0, row + r.x1, 0u);
  }
}

bool transparent(const PremulImage& image, PixelRect r) {
  for (int32_t y = r.y0; y < r.y1; ++y) {
    const uint32_t* row = image.pixels.data() + size_t(y) * image.width;
    if (std::any_of(row + r.x0, row + r.x1, [](uint32_t p) { return p != 0; })) return false;
  }
  return true;
}

// Compares all four bytes of a pixel, allowing one step because blending in another grouping can
// round differently. Both images must have the same width, as one row offset serves both.
bool same_within_one(const PremulImage& a, const PremulImage& b, PixelRect area) {
  for (int32_t y = area.y0; y < area.y1; ++y) {
    const size_t row = size_t(y) * a.width;
    for (int32_t x = area.x0; x < area.x1; ++x) {
      const uint32_t p = a.pixels[row + size_t(x)], q = b.pixels[row + size_t(x)];
      for (int c = 0; c < 32; c += 8) {
        if (std::abs(int((p >> c) & 0xffu) - int((q >> c) & 0xffu)) > 1) return false;
      }
    }
  }
  return true;
}

// The drawn pixels of `area` written into the raster in straight form, tile
// by tile; a tile whose pixels stay as they were is neither created nor
// cloned.
void write_area(Raster& raster, const PremulImage& drawn, PixelRect area) {
  static constexpr uint8_t kNone[4] = {0, 0, 0, 0};
  // The last tile comes from the last pixel inside, y1 - 1: an area ending at 256 stops in tile 0,
  // one ending at 257 reaches tile 1.
  for (int32_t ty = area.y0 >> 8; ty <= (area.y1 - 1) >> 8; ++ty) {
    for (int32_t tx = area.x0 >> 8; tx <= (area.x1 - 1) >> 8; ++tx) {
      const PixelRect r = intersect(
          area, {tx * kTileSize, ty * kTileSize, (tx + 1) * kTileSize, (ty + 1) * kTileSize});
      const TileKey key{tx, ty};
      Tile* target = nullptr;
      for (int32_t y = r.y0; y < r.y1; ++y) {
        const uint32_t* row = drawn.pixels.data() + size_t(y) * drawn.width;
        for (int32_t x = r.x0; x < r.x1; ++x) {
          const uint32_t px = unpremultiplied(row[x]);
          const uint8_t bytes[4] = {uint8_t(px), uint8_t(px >> 8), uint8_t(px >> 16),
                                    uint8_t(px >> 24)};
          const Tile* now = target ? target : raster.find_tile(key);
          const uint8_t* old = now ? now->bytes.data() + tile_offset(x, y) : kNone;
          // Pixels of a missing tile compare as transparent, so clear pixels create no tile. The
          // first difference fetches the writable tile, and later pixels are compared with that
          // one.
          if (std::equal(bytes, bytes + 4, old)) continue;
          if (!target) target = &raster.tile_for_write(key);
          std::copy(bytes, bytes + 4, target->bytes.data() + tile_offset(x, y));
        }
      }
    }
  }
}

// The layer's elements painted up to its last listed picture (that picture
// included) for which `goes` holds, and the layer keeping only the others;
// both keep the raster. The listed pictures always go.
template <class Goes>
std::pair<Layer, Layer> split_at_last_picture(const Layer& layer, const std::vector<uint64_t>& ids,
                                              Goes goes) {
  const std::vector<DrawOrderEntry> order = layer.draw_order();
  size_t last = 0;
  for (size_t i = 0; i < order.size(); ++i) {
    const DrawOrderEntry& e = order[i];
    if (e.kind == ElementKind::Image && listed(ids, layer.images[e.index].id)) last = i;
  }
  // Flags by index within each kind, so that both layers keep the items in their stored order,
  // whatever the draw order is.
  std::vector<bool> stroke(layer.strokes.size()), image(layer.images.size()),
      text(layer.texts.size());
  for (size_t i = 0; i <= last && i < order.size(); ++i) {
    const DrawOrderEntry& e = order[i];
    const bool picture = e.kind == ElementKind::Image && listed(ids, layer.images[e.index].id);
    if (!picture && !goes(e)) continue;
    std::vector<bool>& below = e.kind == ElementKind::Stroke  ? stroke
                               : e.kind == ElementKind::Image ? image
                                                              : text;
    below[e.index] = true;
  }
  Layer below = layer, above = layer;
  below.strokes.clear(), below.images.clear(), below.texts.clear();
  above.strokes.clear(), above.images.clear(), above.texts.clear();
  for (size_t i = 0; i < layer.strokes.size(); ++i) {
    (stroke[i] ? below : above).strokes.push_back(layer.strokes[i]);
  }
  for (size_t i = 0; i < layer.images.size(); ++i) {
    (image[i] ? below : above).images.push_back(layer.images[i]);
  }
  for (size_t i = 0; i < layer.texts.size(); ++i) {
    (text[i] ? below : above).texts.push_back(layer.texts[i]);
  }
  return {std::move(below), std::move(above)};
}

}  // namespace

PictureBox picture_box(const ImageItem& image) {
  const double hx = image.size.x * 0.5, hy = image.size.y * 0.5;
  const double cx = double(image.pos.x) + hx, cy = double(image.pos.y) + hy;
  const double c = std::cos(double(image.rot)), s = std::sin(double(image.rot));
  // Half the width and height of the upright box round the turned picture: 100 × 20 turned by a
  // quarter gives about 10 and 50.
  const double ex = std::fabs(c * hx) + std::fabs(s * hy),
               ey = std::fabs(s * hx) + std::fabs(c * hy);
  const auto whole = [](double v) {
    // The clamp keeps the cast defined and leaves room for the extra pixel added below; a
    // non-finite side becomes 0.
    return std::isfinite(v) ? static_cast<int64_t>(std::clamp(v, -4e15, 4e15)) : int64_t{0};
  };
  // Rounded outwards plus one pixel: with no rotation, x from 10.5 to 110.5 becomes 9 to 112.
  return {whole(std::floor(cx - ex)) - 1, whole(std::floor(cy - ey)) - 1,
          whole(std::ceil(cx + ex)) + 1, whole(std::ceil(cy + ey)) + 1};
}

// Turns the point back by the picture's rotation about its centre, then compares it with the half
// sizes. Points on the edge count as covered, and the absolute values let a negative size work
// like a positive one.
bool picture_covers(const ImageItem& image, Vec2 p) {
  const Vec2 half = image.size * 0.5f;
  const Vec2 d = p - (image.pos + half);
  const float c = std::cos(image.rot), s = std::sin(image.rot);
  const float x = d.x * c + d.y * s, y = -d.x * s + d.y * c;
  return std::fabs(x) <= std::fabs(half.x) && std::fabs(y) <= std::fabs(half.y);
}

Rasterized rasterize_images(const Layer& layer, Size2u doc_size, const std::vector<uint64_t>& ids,
                            TextContext text) {
  const PixelRect area = pictures_area(layer, doc_size, ids);
  Rasterized out{layer, false};
  std::erase_if(out.layer.images, [&](const ImageItem& image) { return listed(ids, image.id); });

  // The new raster: the old one with the pictures over it in drawing order.
  PremulImage drawn(doc_size.width, doc_size.height);
  // Filled inside the area alone; the rest stays transparent and must not be written back.
  premultiply_raster(layer.raster, drawn, area);
  for (const DrawOrderEntry& e : layer.draw_order()) {
    if (e.kind != ElementKind::Image || !listed(ids, layer.images[e.index].id)) continue;
    draw_image_item(drawn, layer.images[e.index], area);
  }

  // With nothing below the pictures, baking them keeps the paint order and no trial render is
  // needed.
  if (elements_below_pictures(layer, ids)) {
    // Only a render tells whether an element below a picture shows through
    // it or beside it: compare the layer painted both ways.
    AtlasPin pin(text.engine);
    std::optional<FontAtlasSnapshot> atlas;
    PremulImage before(doc_size.width, doc_size.height);
    premultiply_raster(layer.raster, before, area);
    draw_layer_elements(before, layer, text, std::nullopt, atlas, area);
    // A copy, because drawn itself must stay free of the remaining elements for the final write.
    PremulImage rest = drawn;
    draw_layer_elements(rest, out.layer, text, std::nullopt, atlas, area);
    if (!same_within_one(before, rest, area)) {
      // What goes into the pixels with the pictures: first the elements
      // below them whose drawing reaches their area, then, if what stays
      // still does not paint the same (an element reaching one of those),
      // everything painted up to the last picture.
      const PixelRect page{0, 0, int32_t(doc_size.width), int32_t(doc_size.height)};
      // The whole page is compared from here on, since a baked element may reach far outside the
      // pictures' area.
      PremulImage whole_before(doc_size.width, doc_size.height);
      premultiply_raster(layer.raster, whole_before, page);
      draw_layer_elements(whole_before, layer, text, std::nullopt, atlas, page);
      PremulImage alone(doc_size.width, doc_size.height);
      const auto reaches_area = [&](const DrawOrderEntry& e) {
        if (e.kind == ElementKind::Image && listed(ids, layer.images[e.index].id)) return true;
        Layer one = layer;
        one.strokes.clear(), one.images.clear(), one.texts.clear();
        if (e.kind == ElementKind::Stroke) one.strokes.push_back(layer.strokes[e.index]);
        if (e.kind == ElementKind::Image) one.images.push_back(layer.images[e.index]);
        if (e.kind == ElementKind::Text) one.texts.push_back(layer.texts[e.index]);
        // The buffer is shared by all these trials, so what the previous element left must go
        // first.
        clear_rect(alone, area);
        draw_layer_elements(alone, one, text, std::nullopt, atlas, area);
        return !transparent(alone, area);
      };
      for (const bool everything : {false, true}) {
        auto [below, above] =
            everything
                ? split_at_last_picture(layer, ids, [](const DrawOrderEntry&) { return true; })
                : split_at_last_picture(layer, ids, reaches_area);
        PremulImage all(doc_size.width, doc_size.height);
        premultiply_raster(layer.raster, all, page);
        draw_layer_elements(all, below, text, std::nullopt, atlas, page);
        PremulImage shown = all;
        draw_layer_elements(shown, above, text, std::nullopt, atlas, page);
        // Say strokes A and B lie below picture P and B alone reaches it. The first pass bakes B
        // and P, so A now paints over B; if they overlap, the page differs and the second pass
        // bakes A too. That pass needs no check, as it bakes everything up to the last picture in
        // its old order.
        if (!everything && !same_within_one(whole_before, shown, page)) continue;
        out = Rasterized{std::move(above), true};
        // Written over the page rather than the area, or the parts of baked elements outside the
        // pictures would be lost.
        write_area(out.layer.raster, all, page);
        return out;
      }
    }
  }
  // Reached when the pictures alone could be baked without a visible change; the flag stays false.
  write_area(out.layer.raster, drawn, area);
  return out;
}

}  // namespace morv
