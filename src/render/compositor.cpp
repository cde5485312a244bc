// Index: the handled layers and their fingerprints · text pre-pass · layer
// images (whole or in part) · the area to recompose · the composite.
#include "render/compositor.hpp"

#include <algorithm>
#include <unordered_set>

#include "jobs/cancel_point.hpp"
#include "base/num.hpp"
#include "jobs/parallel.hpp"
#include "render/blend.hpp"
#include "render/compositor_internal.hpp"
#include "render/compositor_spatial.hpp"
#include "render/layer_styles.hpp"
#include "render/raster_ahead.hpp"
#include "render/stroke_damage.hpp"
#include "render/text/text_engine.hpp"
#include "render/vector_paint.hpp"
#include "base/text_util.hpp"

namespace morv {
namespace {

using compositor_detail::StackEntry;

// One layer that the call draws: visible, opacity above 0.
struct Handled {
  const Layer* layer = nullptr;
  float opacity = 1.0f;  // clamped to 1
  bool adjustment = false;
  bool empty = false;  // an ordinary layer with nothing to draw: no image kept
  bool from_tiles = false;  // drawn straight from its raster tiles: no image kept
  uint64_t content_hash = 0;              // ordinary layers
  compositor_detail::LayerHashes hashes;  // ordinary layers
};

bool has_size(const PremulImage& image, Size2u size) {
  return image.width == size.width && image.height == size.height &&
         image.pixels.size() == size_t{size.width} * size.height;
}

Handled handle_ordinary(const Layer& layer, float opacity, std::optional<uint64_t> edited_text) {
  Handled h{&layer, opacity, false, layer_draws_nothing(layer)};
  h.hashes = compositor_detail::layer_hashes(layer, edited_text);
  h.content_hash = compositor_detail::light_hash(h.hashes.rest, layer);
  return h;
}

bool reusable(const CompositorCache& cache, const Handled& h, Size2u size) {
  auto it = cache.layer_images.find(h.layer->id);
  return it != cache.layer_images.end() && it->second.content_hash == h.content_hash &&
         has_size(it->second.image, size);
}

// Lays out the texts of the layers this call paints, before the first is
// read: their glyphs all enter the atlas first, and the paint reads these
// layouts (kept from the last call when their text is unchanged). Returns
// the layers it laid out, by index.
std::vector<size_t> text_pre_pass(const CompositorCache& cache,
                                  const std::vector<Handled>& handled, Size2u size,
                                  TextContext text, std::optional<uint64_t> edited_text) {
  std::vector<size_t> painted;
  for (size_t i = 0; i < handled.size(); ++i) {
    const Handled& h = handled[i];
    if (h.adjustment || h.empty || h.layer->texts.empty() || reusable(cache, h, size)) continue;
    painted.push_back(i);
    for (const TextItem& item : h.layer->texts) {
      if (edited_text && *edited_text == item.id) continue;
      if (trim_unicode(item.text).empty()) continue;
      text_item_layouts(text, item);
    }
  }
  return painted;
}

// The layer images painted in this call hold the layouts they were painted
// from, which keeps those in the engine.
void hold_text_layouts(CompositorCache& cache, const std::vector<Handled>& handled,
                       const std::vector<size_t>& painted, TextItemLayouts& laid_out) {
  for (const size_t i : painted) {
    const Layer& layer = *handled[i].layer;
    std::vector<std::shared_ptr<const TextLayout>>& held =
        cache.layer_images.at(layer.id).text_layouts;
    held.clear();
    for (const TextItem& item : layer.texts) {
      const auto it = laid_out.find(&item);
      if (it != laid_out.end()) held.insert(held.end(), it->second.begin(), it->second.end());
    }
  }
  laid_out.clear();
}

// What one thread's layer updates share; the cache's maps hold an entry for
// every layer before the updates start, so that they are only looked up.
struct CallState {
  CompositorCache& cache;
  TextContext text;
  Size2u size;
  std::optional<uint64_t> edited_text;
  std::optional<FontAtlasSnapshot> atlas;
  uint64_t renders = 0;  // added to the cache's count at the end
};

PixelRect whole_of(Size2u size) {
  return {0, 0, static_cast<int32_t>(size.width), static_cast<int32_t>(size.height)};
}

// The layer's raster stamps brought up to date; returns the area whose
// tiles changed since they were taken.
PixelRect refresh_raster(CallState& call, const Layer& layer) {
  return refresh_tile_stamps(call.cache.raster_stamps.at(layer.id).tile_hashes, layer.raster,
                             whole_of(call.size));
}

// A layer of many strokes and pictures is drawn in bands of rows on every
// core (its thumbnail after an open of thousands of strokes took seconds on
// one): each band clips every element to its rows, as a re-rendered tile
// does, so the bytes are those of one draw of the whole. Texts stay on the
// call's thread, which owns the layouts and the atlas snapshot; so does a
// layer of few elements, whose one long stroke each band would lay out again
// (a long stroke's own rows are painted in bands on every core instead).
void draw_whole_layer(CallState& call, PremulImage& image, const Layer& layer) {
  // Every band looks at every element: past 32 bands, on a tall page, the
  // bands grow instead.
  constexpr size_t kElementsInBands = 64;
  constexpr int32_t kMaxBands = 32;
  const PixelRect whole = image.bounds();
  const int32_t band_rows = std::max(128, (whole.height() + kMaxBands - 1) / kMaxBands);
  const int32_t bands = (whole.height() + band_rows - 1) / band_rows;
  if (!layer.texts.empty() || layer.strokes.size() + layer.images.size() < kElementsInBands ||
      bands < 2) {
    draw_layer_elements(image, layer, call.text, call.edited_text, call.atlas, whole,
                        call.cache.thin_ribbons);
    return;
  }
  const auto draw_band = [&](size_t b) {
    const int32_t y0 = whole.y0 + static_cast<int32_t>(b) * band_rows;
    std::optional<FontAtlasSnapshot> no_text;
    draw_layer_elements(image, layer, call.text, std::nullopt, no_text,
                        {whole.x0, y0, whole.x1, std::min(y0 + band_rows, whole.y1)},
                        call.cache.thin_ribbons);
  };
  parallel_each(static_cast<size_t>(bands), for_current_work(draw_band));
}

PremulImage render_layer(CallState& call, const Layer& layer) {
  PremulImage image;
  if (!layer.fill) {
    refresh_raster(call, layer);
    std::optional<PremulImage> ahead;
    if (call.cache.raster_ahead) {
      ahead = call.cache.raster_ahead->take(layer.id, layer.raster, call.size);
    }
    image = ahead ? std::move(*ahead) : premultiplied_raster(layer.raster, call.size);
    draw_whole_layer(call, image, layer);
  } else {
    image = PremulImage(call.size.width, call.size.height);
    fill_layer_image(image, *layer.fill);
  }
  if (layer.mask) apply_layer_mask(image, *layer.mask);
  return apply_layer_styles(std::move(image), layer.styles);
}

// The tiles over a changed area re-rendered in place: the raster tiles
// premultiplied (or the tile kept from earlier calls), the elements painted
// and the mask applied over those tiles only, which gives the bytes a whole
// render gives there.
void rerender_area(CallState& call, const Handled& h, LayerImageEntry& entry,
                   std::span<const StrokeStamp> strokes, PixelRect area) {
  const Layer& layer = *h.layer;
  const TilePaint paint{layer,     strokes,          h.hashes.frame, call.cache.calls,
                        call.text, call.edited_text, &call.atlas,    call.cache.thin_ribbons};
  const PixelRect tiles = paint_tiles(entry.stroke_tiles, paint, entry.image, area);
  if (layer.mask) apply_layer_mask(entry.image, *layer.mask, tiles);
}

PixelRect grow(PixelRect r, int64_t by, PixelRect limit) {
  return compositor_detail::grow_rect(r, by, limit);
}

// How far the layer's styles carry a change of its pixels.
int64_t layer_reach(const Layer& layer, Size2u size) {
  return compositor_detail::style_reach(layer.styles, std::max<int64_t>(size.width, size.height));
}

// The layer image rendered anew, with the stamps of what it was rendered from.
void render_whole(CallState& call, const Handled& h, LayerImageEntry& entry, PixelRect whole) {
  entry.image = render_layer(call, *h.layer);
  entry.from_tiles = false;
  entry.drew_nothing = false;
  entry.tiles_size = {};
  entry.content_hash = h.content_hash;
  entry.rest_hash = h.hashes.rest;
  entry.frame_hash = h.hashes.frame;
  entry.strokes = stamp_strokes({}, h.layer->strokes, h.hashes.strokes, whole);
}

// Whether the last composite drew the layer as the entry holds it.
bool drawn_last(const LayerImageEntry& entry, const Layer& layer, const StackEntry* last) {
  return last && last->layer_id == layer.id && !last->adjustment &&
         last->content_hash == entry.content_hash;
}

// The union of the areas of the strokes a layer image was rendered from.
PixelRect strokes_area(const LayerImageEntry& entry) {
  PixelRect area;
  for (const StrokeStamp& s : entry.strokes) area = unite(area, s.area);
  return area;
}

// The stamps of a layer drawn from its tiles brought up to date; returns the
// area in which its pixels may differ from the ones the last composite used
// (whole when unknown). The images of the layer, if it had any, go.
PixelRect update_tile_layer(CallState& call, const Handled& h, const StackEntry* last) {
  const Layer& layer = *h.layer;
  const PixelRect whole = whole_of(call.size);
  LayerImageEntry& entry = call.cache.layer_images.at(layer.id);
  TileStamps& stamps = call.cache.raster_stamps.at(layer.id).tile_hashes;
  const bool kept = entry.from_tiles && entry.tiles_size == call.size;
  const bool in_last = drawn_last(entry, layer, last);
  if (kept && entry.content_hash == h.content_hash) return kept && in_last ? PixelRect{} : whole;
  ++call.renders;
  // Anything but the raster changed (opacity, blend): the whole layer differs.
  const bool same_rest = kept && entry.rest_hash == h.hashes.rest;
  // An image of the same frame (its last strokes undone) differs from the
  // tiles by its raster's changes and its strokes alone; its stamps are the
  // raster it was made from.
  const bool from_image =
      !entry.from_tiles && has_size(entry.image, call.size) && entry.frame_hash == h.hashes.frame;
  const PixelRect strokes_gone = from_image ? strokes_area(entry) : PixelRect{};
  // Drawn as nothing until now, of the same frame: its tiles are all it adds.
  const bool from_nothing = entry.drew_nothing && entry.frame_hash == h.hashes.frame;
  if (!same_rest) {
    entry = LayerImageEntry{};
    entry.from_tiles = true;
    entry.tiles_size = call.size;
    if (!from_image) stamps.clear();
  }
  const PixelRect changed = refresh_tile_stamps(stamps, layer.raster, whole);
  entry.content_hash = h.content_hash;
  entry.rest_hash = h.hashes.rest;
  entry.frame_hash = h.hashes.frame;
  if (!in_last || !(same_rest || from_image || from_nothing)) return whole;
  return intersect(unite(changed, strokes_gone), whole);
}

// A layer that draws nothing keeps no image, only its hashes. Returns the
// area in which the composite may differ from the last one for it: where
// the layer drew last time, when that is known (the same frame, so its
// pixels came from its raster tiles and strokes alone, spread by its
// styles), whole otherwise.
PixelRect update_empty_layer(CallState& call, const Handled& h, const StackEntry* last) {
  const Layer& layer = *h.layer;
  const PixelRect whole = whole_of(call.size);
  LayerImageEntry& entry = call.cache.layer_images.at(layer.id);
  const bool in_last = drawn_last(entry, layer, last);
  PixelRect gone = whole;
  if (entry.drew_nothing && entry.content_hash == h.content_hash) {
    gone = in_last ? PixelRect{} : whole;
  } else if (in_last && entry.frame_hash == h.hashes.frame &&
             (entry.drew_nothing || (entry.from_tiles && entry.tiles_size == call.size) ||
              has_size(entry.image, call.size))) {
    gone = grow(unite(refresh_raster(call, layer), strokes_area(entry)),
                layer_reach(layer, call.size), whole);
  }
  entry = LayerImageEntry{};
  entry.drew_nothing = true;
  entry.content_hash = h.content_hash;
  entry.rest_hash = h.hashes.rest;
  entry.frame_hash = h.hashes.frame;
  call.cache.raster_stamps.at(layer.id) = RasterStamps{};
  return gone;
}

// Brings the layer's cached image up to date; returns the area in which it
// may differ from the image the last composite used (whole when unknown).
// When only raster tiles or strokes changed, only their area is painted
// again (the whole image still when styles spread it).
PixelRect update_layer_image(CallState& call, const Handled& h, const StackEntry* last) {
  const Layer& layer = *h.layer;
  const PixelRect whole = whole_of(call.size);
  auto it = call.cache.layer_images.find(layer.id);
  if (h.from_tiles) return update_tile_layer(call, h, last);
  if (h.empty) return update_empty_layer(call, h, last);
  const bool sized = it != call.cache.layer_images.end() && has_size(it->second.image, call.size);
  // Whether the last composite was made from this entry's current image.
  const bool in_last = sized && drawn_last(it->second, layer, last);
  if (sized && it->second.content_hash == h.content_hash) return in_last ? PixelRect{} : whole;

  ++call.renders;
  LayerImageEntry& entry = call.cache.layer_images.at(layer.id);
  // Drawn from its tiles until now and of the same frame (its first stroke
  // added): the image differs from what the last composite drew by the
  // raster's changes and the strokes alone.
  if (entry.from_tiles && entry.tiles_size == call.size && drawn_last(entry, layer, last) &&
      entry.frame_hash == h.hashes.frame) {
    const PixelRect changed = refresh_raster(call, layer);
    render_whole(call, h, entry, whole);
    return intersect(unite(changed, strokes_area(entry)), whole);
  }
  // Drew nothing until now, of the same frame (its first stroke on a new
  // layer): the composite changes where it draws now, spread by its styles.
  if (entry.drew_nothing && drawn_last(entry, layer, last) && entry.frame_hash == h.hashes.frame) {
    const PixelRect changed = refresh_raster(call, layer);
    render_whole(call, h, entry, whole);
    return grow(unite(changed, strokes_area(entry)), layer_reach(layer, call.size), whole);
  }
  if (sized && entry.frame_hash == h.hashes.frame && !layer.fill) {
    std::vector<StrokeStamp> strokes =
        stamp_strokes(entry.strokes, layer.strokes, h.hashes.strokes, whole);
    if (const std::optional<PixelRect> moved = stroke_damage(entry.strokes, strokes)) {
      const PixelRect changed = intersect(unite(refresh_raster(call, layer), *moved), whole);
      if (layer.styles.empty()) {
        if (!changed.empty()) rerender_area(call, h, entry, strokes, changed);
      } else {
        entry.image = render_layer(call, layer);
      }
      entry.content_hash = h.content_hash;
      entry.rest_hash = h.hashes.rest;
      entry.strokes = std::move(strokes);
      return in_last ? grow(changed, layer_reach(layer, call.size), whole) : whole;
    }
  }
  render_whole(call, h, entry, whole);
  return whole;
}

bool same_stack_shape(const std::vector<StackEntry>& a, const std::vector<StackEntry>& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    const bool adj = a[i].adjustment.has_value();
    if (a[i].layer_id != b[i].layer_id || a[i].clip != b[i].clip ||
        adj != b[i].adjustment.has_value()) {
      return false;
    }
    if (adj &&
        (!(*a[i].adjustment == *b[i].adjustment) || bits(a[i].opacity) != bits(b[i].opacity) ||
         a[i].content_hash != b[i].content_hash)) {
      return false;
    }
  }
  return true;
}

void clear_area(PremulImage& image, PixelRect rect, std::optional<Rgb> background) {
  const uint32_t px =
      background ? pack_rgba((*background)[0], (*background)[1], (*background)[2], 255) : 0u;
  for (int32_t y = rect.y0; y < rect.y1; ++y) {
    uint32_t* row = image.pixels.data() + size_t(y) * image.width;
    std::fill(row + rect.x0, row + rect.x1, px);
  }
}

// Rows per task of the final composite.
constexpr int32_t kBandRows = 64;

// Whether the entry leaves nothing of what lies below it visible in
// `part`: drawn over it at full opacity, opaque all over the part. A stack
// of photographs then composes its top one alone.
bool covers(const Handled& h, const PremulImage* image, const PremulImage& composite,
            PixelRect part) {
  if (h.adjustment || h.layer->clip || h.layer->blend != BlendMode::Normal || h.opacity < 1.0f) {
    return false;
  }
  // An image of another size draws nothing.
  if (image) return has_size(*image, {composite.width, composite.height}) &&
                    image_opaque_in(*image, part);
  return h.from_tiles && raster_opaque_in(h.layer->raster, part);
}

// The composite inside `part`: the base there (the background when none),
// then the entries [from, to) of the stack.
void compose_part(PremulImage& composite, const std::vector<Handled>& handled,
                  const std::vector<const PremulImage*>& images, PixelRect part,
                  std::optional<Rgb> background, size_t from, size_t to, const PremulImage* base) {
  // An entry that covers the part is drawn over whatever the part holds,
  // and nothing below it matters: nothing above is clipped to a layer
  // below it, which is clipped to nothing itself.
  size_t first = from;
  bool covered = false;
  for (size_t i = to; i-- > from && !covered;) {
    covered = covers(handled[i], images[i], composite, part);
    if (covered) first = i;
  }
  if (!covered && base) {
    for (int32_t y = part.y0; y < part.y1; ++y) {
      const size_t row = size_t(y) * composite.width;
      std::copy(base->pixels.begin() + static_cast<ptrdiff_t>(row + size_t(part.x0)),
                base->pixels.begin() + static_cast<ptrdiff_t>(row + size_t(part.x1)),
                composite.pixels.begin() + static_cast<ptrdiff_t>(row + size_t(part.x0)));
    }
  } else if (!covered) {
    clear_area(composite, part, background);
  }
  const PremulImage* clip_base = nullptr;
  // A layer with nothing to draw has no image: as a clip base it leaves
  // everything clipped to it out, as its transparent image would.
  bool empty_base = false;
  for (size_t i = covered ? first : 0; i < to; ++i) {
    const Handled& h = handled[i];
    if (i >= first && !(h.layer->clip && empty_base)) {
      if (h.adjustment) {
        apply_adjustment_layer(composite, *h.layer, h.opacity, clip_base, part);
        continue;
      }
      if (images[i] != nullptr) {
        composite_layer_image(composite, *images[i], *h.layer, h.opacity, clip_base, part);
      } else if (h.from_tiles) {
        composite_raster_tiles(composite, h.layer->raster, h.layer->blend, h.opacity, part);
      }
    }
    if (!h.adjustment && !h.layer->clip) {
      // Nothing is clipped to a layer drawn from its tiles.
      clip_base = images[i];
      empty_base = images[i] == nullptr && !h.from_tiles;
    }
  }
}

void trim_layer_tiles(CompositorCache& cache) {
  std::vector<StrokeTileCache*> tiles;
  for (auto& [id, entry] : cache.layer_images) tiles.push_back(&entry.stroke_tiles);
  trim_stroke_tiles(tiles, cache.stroke_tile_budget);
}

// compose_part over `area` in bands of rows on all cores, each written by
// one task only.
void compose_area(PremulImage& composite, const std::vector<Handled>& handled,
                  const std::vector<const PremulImage*>& images, PixelRect area,
                  std::optional<Rgb> background, size_t from, size_t to, const PremulImage* base) {
  if (area.empty()) return;
  const int32_t bands = (area.height() + kBandRows - 1) / kBandRows;
  // A band of a large page under hundreds of layers is a step of its own.
  const auto compose_band = [&](size_t i) {
    cancel_point();
    const int32_t b = static_cast<int32_t>(i);
    const PixelRect part{area.x0, area.y0 + b * kBandRows, area.x1,
                         std::min(area.y0 + (b + 1) * kBandRows, area.y1)};
    compose_part(composite, handled, images, part, background, from, to, base);
  };
  parallel_each(size_t(bands), for_current_work(compose_band));
}

// The adjustment layers that read beyond each pixel, with the clip base each
// sees; one clipped to a layer with nothing to draw is left out, as
// compose_part leaves it.
std::vector<compositor_detail::SpatialStep> spatial_steps(
    const std::vector<Handled>& handled, const std::vector<const PremulImage*>& images,
    Size2u size) {
  std::vector<compositor_detail::SpatialStep> steps;
  const PremulImage* clip_base = nullptr;
  bool empty_base = false;
  for (size_t i = 0; i < handled.size(); ++i) {
    const Handled& h = handled[i];
    if (h.adjustment) {
      const Adjustment& adjustment = *h.layer->adjustment;
      if (!(h.layer->clip && empty_base) &&
          !compositor_detail::adjustment_is_pointwise(adjustment)) {
        steps.push_back({i, h.layer, h.opacity, h.layer->clip ? clip_base : nullptr,
                         compositor_detail::adjustment_reach(adjustment, size)});
      }
    } else if (!h.layer->clip) {
      clip_base = images[i];
      empty_base = images[i] == nullptr && !h.from_tiles;
    }
  }
  return steps;
}

void drop_unseen(CompositorCache& cache, const std::unordered_set<uint64_t>& seen) {
  std::erase_if(cache.layer_images, [&](const auto& e) { return !seen.contains(e.first); });
  std::erase_if(cache.raster_stamps, [&](const auto& e) { return !seen.contains(e.first); });
}

uint64_t images_bytes(uint64_t count, Size2u size) {
  const uint64_t one = uint64_t{size.width} * size.height * 4;
  if (count != 0 && one > (uint64_t{1} << 62) / count) return uint64_t{1} << 62;
  return count * one;
}

// Images of the document size a stack of layers holds while composed.
bool holds_raster(const Layer& layer) {
  return !layer.raster.empty() || !layer.raster_png.empty();
}

bool holds_tiles(const Layer& layer) { return !layer.raster.empty(); }

uint64_t stack_images(const std::vector<Layer>& layers) {
  uint64_t count = 0;
  uint64_t spatial = 0;
  std::vector<const Layer*> visible;
  for (const Layer& layer : layers) {
    if (layer.visible && layer.opacity > 0.0f) visible.push_back(&layer);
  }
  const std::vector<bool> from_tiles = compositor_detail::drawn_from_tiles(visible, holds_raster);
  for (size_t i = 0; i < visible.size(); ++i) {
    const Layer& layer = *visible[i];
    if (from_tiles[i]) continue;
    if (layer.adjustment) {
      // The picture above it, kept between calls.
      if (!compositor_detail::adjustment_is_pointwise(*layer.adjustment)) ++spatial;
      continue;
    }
    if (layer_draws_nothing(layer)) continue;
    ++count;  // the layer image
    // Styles work on a copy of the image and alpha planes beside it.
    if (!layer.styles.empty()) count += 2;
  }
  // With the scratch image they are brought up to date in.
  return count + (spatial == 0 ? 0 : spatial + 1);
}

}  // namespace

bool layer_draws_nothing(const Layer& layer) {
  return !layer.fill && layer.raster.empty() && layer.raster_png.empty() &&
         layer.strokes.empty() && layer.texts.empty() && layer.images.empty();
}

namespace {

// Texts are laid out one at a time, each before it is drawn: the longest
// visible one's layout is what laying out holds at most, beside the layouts
// kept from the last composite (every visible text's at most).
uint64_t text_layout_bytes(const std::vector<Layer>& layers) {
  uint64_t most = 0;
  uint64_t kept = 0;
  for (const Layer& layer : layers) {
    if (!layer.visible || !(layer.opacity > 0.0f)) continue;
    for (const TextItem& item : layer.texts) {
      const uint64_t chars = item.text.size();
      most = std::max(most, chars);
      // A text on an arc keeps one layout per character.
      const uint64_t entries = item.arc ? chars : 1;
      kept += chars * kKeptTextLayoutBytesPerChar + entries * kKeptTextLayoutEntryBytes;
    }
  }
  // Every layout kept, and the largest while it is laid out: what it keeps
  // is among the kept already, and counts once.
  return most * (kTextLayoutBytesPerChar - kKeptTextLayoutBytesPerChar) + kept;
}

}  // namespace

uint64_t compose_working_set_bytes(const Document& document, std::optional<Size2u> size) {
  uint64_t most = stack_images(document.layers);
  uint64_t text = text_layout_bytes(document.layers);
  for (const AnimationFrame& frame : document.frames) {
    most = std::max(most, stack_images(frame.layers));
    text = std::max(text, text_layout_bytes(frame.layers));
  }
  // The composite itself.
  const uint64_t images = images_bytes(most + 1, size.value_or(document.size));
  return images + std::min(text, UINT64_MAX - images);
}

std::optional<CompositeImage> compose_document(CompositorCache& cache, TextContext text,
                                               const Document& document,
                                               std::optional<uint64_t> edited_text,
                                               std::optional<Rgb> background) {
  const Size2u size = document.size;
  if (size.width == 0 || size.height == 0 || size.width > kMaxCompositeWidth) return std::nullopt;
  ++cache.calls;
  const PixelRect whole{0, 0, static_cast<int32_t>(size.width), static_cast<int32_t>(size.height)};

  // The layers this call draws, with their fingerprints computed once.
  std::vector<Handled> handled;
  std::vector<StackEntry> stack;
  std::unordered_set<uint64_t> seen;
  for (const Layer& layer : document.layers) {
    if (!layer.visible || !(layer.opacity > 0.0f)) continue;
    const float opacity = nan_min(layer.opacity, 1.0f);
    if (layer.adjustment) {
      handled.push_back(Handled{&layer, opacity, true});
      // A mask edit changes the picture under the whole layer.
      const uint64_t mask = layer.mask ? layer.mask->generation() + 1 : 0;
      stack.push_back(StackEntry{layer.id, layer.clip, layer.adjustment, opacity, mask});
      continue;
    }
    seen.insert(layer.id);
    handled.push_back(handle_ordinary(layer, opacity, edited_text));
    stack.push_back(
        StackEntry{layer.id, layer.clip, std::nullopt, 0.0f, handled.back().content_hash});
  }
  {
    std::vector<const Layer*> layers;
    for (const Handled& h : handled) layers.push_back(h.layer);
    const std::vector<bool> from_tiles = compositor_detail::drawn_from_tiles(layers, holds_tiles);
    for (size_t i = 0; i < handled.size(); ++i) handled[i].from_tiles = from_tiles[i];
  }

  // Every glyph is in the atlas before the first is read; the pin keeps them
  // in place until the call ends.
  AtlasPin pin(text.engine);
  TextItemLayouts laid_out;
  const TextContext kept_text{text.engine, text.fonts, &laid_out};
  const std::vector<size_t> text_painted =
      text_pre_pass(cache, handled, size, kept_text, edited_text);

  CallState call{cache, kept_text, size, edited_text, std::nullopt};
  compositor_detail::LastComposite& last = cache.last;
  const bool same_shape = last.image && has_size(*last.image, size) &&
                          last.background == background && same_stack_shape(last.stack, stack);
  // Layer images are brought up to date side by side on all cores, but for
  // layers holding text, which share the one text engine: those go one
  // after the other on this thread.
  std::vector<PixelRect> damages(handled.size());
  std::vector<size_t> side_by_side;
  for (size_t i = 0; i < handled.size(); ++i) {
    const Handled& h = handled[i];
    if (h.adjustment) continue;
    cache.layer_images.try_emplace(h.layer->id);
    cache.raster_stamps.try_emplace(h.layer->id);
    if (h.layer->texts.empty()) side_by_side.push_back(i);
  }
  const auto update = [&](CallState& state, size_t i) {
    damages[i] = update_layer_image(state, handled[i], same_shape ? &last.stack[i] : nullptr);
  };
  for (size_t i = 0; i < handled.size(); ++i) {
    if (!handled[i].adjustment && !handled[i].layer->texts.empty()) update(call, i);
  }
  std::vector<uint64_t> renders(side_by_side.size(), 0);
  auto update_one = [&](size_t k) {
    CallState own{cache, text, size, edited_text, std::nullopt};
    update(own, side_by_side[k]);
    renders[k] = own.renders;
  };
  // A job's cancel reaches the layers drawn on other threads too.
  parallel_each(side_by_side.size(), for_current_work(update_one));
  cache.layer_renders += call.renders;
  for (uint64_t r : renders) cache.layer_renders += r;
  hold_text_layouts(cache, handled, text_painted, laid_out);
  trim_layer_tiles(cache);

  std::vector<const PremulImage*> images(handled.size(), nullptr);
  for (size_t i = 0; i < handled.size(); ++i) {
    if (!handled[i].adjustment && !handled[i].empty && !handled[i].from_tiles) {
      images[i] = &cache.layer_images.at(handled[i].layer->id).image;
    }
  }
  // The stack below the last spatial adjustment is kept as that
  // adjustment's result; only the entries above it are drawn here.
  const compositor_detail::SpatialBase base = compositor_detail::update_spatial_levels(
      cache.spatial, stack, background, spatial_steps(handled, images, size), damages, same_shape,
      size,
      [&](PremulImage& target, size_t from, size_t to, const PremulImage* below, PixelRect part) {
        compose_area(target, handled, images, part, background, from, to, below);
      });
  PixelRect damage = base.changed;
  for (size_t i = base.from; i < handled.size(); ++i) damage = unite(damage, damages[i]);
  const PixelRect area = !same_shape ? whole : damage;

  if (!area.empty()) {
    // Recompose in place unless a caller still holds the last image.
    if (!last.image || !has_size(*last.image, size) || last.image.use_count() > 1) {
      last.image = area == whole ? std::make_shared<PremulImage>(size.width, size.height)
                                 : std::make_shared<PremulImage>(*last.image);
    }
    compose_area(*last.image, handled, images, area, background, base.from, handled.size(),
                 base.image);
  }
  last.background = background;
  last.stack = std::move(stack);
  cache.canvas_damage = unite(cache.canvas_damage, area);
  drop_unseen(cache, seen);
  // The layouts of texts changed, removed or on layers gone from the stack
  // are let go.
  text.engine.drop_unheld_layouts();
  return CompositeImage{size.width, size.height, last.image, area};
}

}  // namespace morv
