// The layers panel's thumbnails: sizes and sampling, and the textures of one
// frame kept in step with the compositor's per-layer images, or with the
// pictures of the background job for documents the canvas draws directly.
#include <algorithm>
#include <cmath>
#include <unordered_set>

#include "app/app.hpp"
#include "app/commands/layers/layers_panel_ops.hpp"
#include "app/document_text.hpp"
#include "app/memory_guard.hpp"
#include "base/i18n.hpp"
#include "base/num.hpp"
#include "platform/gui/repaint.hpp"
#include "render/canvas_draw.hpp"
#include "render/compositor.hpp"
#include "render/thumbnail_job.hpp"

namespace morv {
namespace {

// What compose_document renders and keeps an image of.
bool composited(const Layer& layer) {
  return layer.visible && layer.opacity > 0.0f && !layer.adjustment;
}

// What the compositor drew the layer from, when it shows the layer's
// current content at the document's size: its layer image, or the layer's
// own tiles for one drawn straight from them.
struct FreshPicture {
  const PremulImage* image = nullptr;
  const Raster* tiles = nullptr;
  Size2u size;

  explicit operator bool() const { return image || tiles; }
  ThumbnailPixels thumbnail() const {
    return image ? build_layer_thumbnail(*image)
                 : build_layer_thumbnail(*tiles, size.width, size.height);
  }
};

FreshPicture fresh_image(const CompositorCache& cache, const Document& document,
                         const Layer& layer, uint64_t fingerprint) {
  const auto it = cache.layer_images.find(layer.id);
  if (it == cache.layer_images.end() || it->second.content_hash != fingerprint) return {};
  if (it->second.from_tiles) {
    // An equal fingerprint holds the raster's generation: these tiles are the ones drawn.
    if (it->second.tiles_size != document.size) return {};
    return {nullptr, &layer.raster, document.size};
  }
  const PremulImage& image = it->second.image;
  if (image.width != document.size.width || image.height != document.size.height) return {};
  return {&image, nullptr, document.size};
}

// A kept texture made from the layer's current content at the document size.
std::optional<TextureInfo> kept_texture(const App& app, uint64_t layer_id, uint64_t fingerprint) {
  const auto kept = app.layer_thumbnails.find(layer_id);
  if (kept == app.layer_thumbnails.end() || kept->second.fingerprint != fingerprint ||
      kept->second.source_width != app.document.size.width ||
      kept->second.source_height != app.document.size.height) {
    return std::nullopt;
  }
  return kept->second.texture;
}

void forget_thumbnail(App& app, uint64_t layer_id) {
  if (app.layer_thumbnails.erase(layer_id) > 0) {
    app.textures->release(layer_thumbnail_name(layer_id));
  }
}

// The thumbnail of a fresh image: the kept texture when it was made from
// this fingerprint at this size, else a new one replacing it.
std::optional<TextureInfo> thumbnail_texture(App& app, uint64_t layer_id, uint64_t fingerprint,
                                             const FreshPicture& picture) {
  const Size2u size = picture.size;
  const auto kept = app.layer_thumbnails.find(layer_id);
  if (kept != app.layer_thumbnails.end() && kept->second.fingerprint == fingerprint &&
      kept->second.source_width == size.width && kept->second.source_height == size.height) {
    return kept->second.texture;
  }
  forget_thumbnail(app, layer_id);
  const ThumbnailPixels pixels = picture.thumbnail();
  const Result<TextureInfo> uploaded =
      app.textures->upload(layer_thumbnail_name(layer_id), pixels.width, pixels.height, pixels.rgba,
                           SourceAlpha::Premultiplied, TextureFiltering::Linear);
  if (!uploaded) return std::nullopt;
  app.layer_thumbnails[layer_id] =
      LayerThumbnail{fingerprint, size.width, size.height, *uploaded};
  return *uploaded;
}

// A layer with nothing to draw has no compositor image: its thumbnail is
// transparent pixels of the size the document's would have.
std::optional<TextureInfo> empty_thumbnail(App& app, uint64_t layer_id, uint64_t fingerprint) {
  if (const auto kept = kept_texture(app, layer_id, fingerprint)) return kept;
  forget_thumbnail(app, layer_id);
  const Size2u size = app.document.size;
  const ThumbnailSize small = thumbnail_size(size.width, size.height);
  if (small.width == 0) return std::nullopt;
  const std::vector<uint8_t> clear(size_t{small.width} * small.height * 4, 0);
  const Result<TextureInfo> uploaded =
      app.textures->upload(layer_thumbnail_name(layer_id), small.width, small.height, clear,
                           SourceAlpha::Premultiplied, TextureFiltering::Linear);
  if (!uploaded) return std::nullopt;
  app.layer_thumbnails[layer_id] = LayerThumbnail{fingerprint, size.width, size.height, *uploaded};
  return *uploaded;
}

// Only the rows on screen keep a texture: a document of thousands of layers
// holds one screen of them. A deleted layer's texture goes the same way;
// undo, or a scroll back, makes it again.
void release_thumbnails_not_shown(App& app, const std::vector<const Layer*>& shown) {
  std::unordered_set<uint64_t> ids;
  for (const Layer* layer : shown) ids.insert(layer->id);
  std::vector<uint64_t> gone;
  for (const auto& kept : app.layer_thumbnails) {
    if (!ids.contains(kept.first)) gone.push_back(kept.first);
  }
  for (const uint64_t id : gone) forget_thumbnail(app, id);
}

struct Fingerprinted {
  const Layer* layer = nullptr;
  uint64_t fingerprint = 0;
};

// The job draws the shown layers alone: a layer's picture on a plain
// document is its own drawing, whatever lies under or over it.
Document shown_snapshot(const Document& document, const std::vector<Fingerprinted>& layers) {
  Document snapshot;
  snapshot.size = document.size;
  snapshot.format_version = document.format_version;
  snapshot.layers.reserve(layers.size());
  for (const Fingerprinted& f : layers) snapshot.layers.push_back(*f.layer);
  snapshot.next_layer_id = document.next_layer_id;
  return snapshot;
}

uint64_t refresh_key(const Document& document, const std::vector<Fingerprinted>& layers) {
  uint64_t h = fnv_mix(fnv_mix(kFnvOffset, document.size.width), document.size.height);
  for (const Fingerprinted& f : layers) h = fnv_mix(fnv_mix(h, f.layer->id), f.fingerprint);
  return h;
}

void upload_picture(App& app, const LayerPicture& p) {
  forget_thumbnail(app, p.layer_id);
  const Result<TextureInfo> uploaded =
      app.textures->upload(layer_thumbnail_name(p.layer_id), p.picture.width, p.picture.height,
                           p.picture.rgba, SourceAlpha::Premultiplied, TextureFiltering::Linear);
  if (!uploaded) return;
  app.layer_thumbnails[p.layer_id] =
      LayerThumbnail{p.fingerprint, p.source_width, p.source_height, *uploaded};
}

// The pictures of a finished job, shown for the layers whose content is
// still the one it drew; a job that drew an older state leaves the refresh
// to be tried again. Pictures not yet shown (a failed upload) are tried
// again every frame without a new job.
void take_job_pictures(App& app, const std::vector<Fingerprinted>& layers) {
  if (std::optional<ThumbnailJob::Result> result = app.thumbnail_job.job->take_result()) {
    // Its refresh key stays: the same layers are not tried again until they change.
    if (result->failure && !app.thumbnail_job.failed) {
      app.set_error(failure_status(tr("Impossible de dessiner les miniatures des calques",
                                      "Couldn't draw the layer thumbnails"),
                                   *result->failure));
    }
    app.thumbnail_job.failed = result->failure.has_value();
    app.thumbnail_job.pictures = std::move(result->pictures);
    if (result->key != refresh_key(app.document, layers)) app.thumbnail_refresh_key.reset();
  }
  for (const LayerPicture& p : app.thumbnail_job.pictures) {
    const auto it = std::find_if(layers.begin(), layers.end(),
                                 [&](const Fingerprinted& f) { return f.layer->id == p.layer_id; });
    if (it == layers.end() || it->fingerprint != p.fingerprint ||
        p.source_width != app.document.size.width || p.source_height != app.document.size.height) {
      continue;
    }
    if (kept_texture(app, p.layer_id, p.fingerprint)) continue;
    upload_picture(app, p);
  }
}

// Brings the layer pictures up to date when the canvas will not: a plain
// document is drawn without the compositor, and its layers are drawn by the
// background job (or, when they hold text, which only this thread can draw,
// by the compositor here). Not during a gesture, and once per set of
// fingerprints, so that a render that cannot help (an empty document) is not
// repeated every frame.
void refresh_stale_entries(App& app, const std::vector<Fingerprinted>& layers) {
  const uint64_t key = refresh_key(app.document, layers);
  if (app.thumbnail_refresh_key == key) return;
  if (!is_plain_document(app.document)) {
    app.thumbnail_refresh_key = key;
    // The canvas composes later in this frame; the next frame shows it.
    request_repaint();
    return;
  }
  if (ThumbnailJob::can_draw(app.document)) {
    // Where the canvas keeps its strokes in textures, a software rasteriser
    // draws them on every core and waits for the slowest: a job on one of
    // them slows each batch of a redraw over frames (a vector project just
    // opened, a zoom step) several times over. The job waits for the last
    // batch, and a frame after the layers change, the canvas drawn after
    // this panel having begun its batches by then.
    if (app.stroke_textures) {
      const bool seen = app.thumbnail_job.seen_key == key;
      app.thumbnail_job.seen_key = key;
      if (!seen || app.stroke_textures->drawing()) {
        request_repaint();
        return;
      }
    }
    // One job at a time; its end asks for a frame, which tries again.
    if (app.thumbnail_job.job->start(shown_snapshot(app.document, layers), key)) {
      app.thumbnail_refresh_key = key;
    }
    return;
  }
  app.thumbnail_refresh_key = key;
  compose_document(app.compositor_cache, document_text(app), app.document,
                   app.gesture.text_edit.text_id, std::nullopt);
  // The canvas's uploaded composite was not made from this image: without a
  // last composite its next render counts the whole image as changed.
  app.compositor_cache.last = {};
}

}  // namespace

ThumbnailSize thumbnail_size(uint32_t width, uint32_t height) {
  if (width == 0 || height == 0) return {};
  const float scale = std::min(
      static_cast<float>(kThumbnailMaxSide) / static_cast<float>(std::max(width, height)), 1.0f);
  const auto side = [&](uint32_t n) {
    return std::max<uint32_t>(1, round_to<uint32_t>(static_cast<float>(n) * scale));
  };
  return {side(width), side(height), scale};
}

namespace {

// The thumbnail of a width × height picture whose pixel (x, y) is pixel(x, y).
template <class Pixel>
ThumbnailPixels sample_thumbnail(uint32_t width, uint32_t height, const Pixel& pixel) {
  const ThumbnailSize size = thumbnail_size(width, height);
  ThumbnailPixels out{size.width, size.height, {}};
  out.rgba.reserve(size_t{size.width} * size.height * 4);
  for (uint32_t y = 0; y < size.height; ++y) {
    const uint32_t sy = std::min(height - 1, sat_cast<uint32_t>(static_cast<float>(y) / size.scale));
    for (uint32_t x = 0; x < size.width; ++x) {
      const uint32_t sx =
          std::min(width - 1, sat_cast<uint32_t>(static_cast<float>(x) / size.scale));
      const uint32_t p = pixel(sx, sy);
      for (int shift = 0; shift < 32; shift += 8)
        out.rgba.push_back(static_cast<uint8_t>(p >> shift));
    }
  }
  return out;
}

}  // namespace

ThumbnailPixels build_layer_thumbnail(const PremulImage& image) {
  if (image.pixels.size() != size_t{image.width} * image.height) return {};
  return sample_thumbnail(image.width, image.height, [&](uint32_t x, uint32_t y) {
    return image.pixels[size_t{y} * image.width + x];
  });
}

ThumbnailPixels build_layer_thumbnail(const Raster& raster, uint32_t width, uint32_t height) {
  return sample_thumbnail(width, height, [&](uint32_t x, uint32_t y) {
    return premultiply_straight(
        raster.get_pixel(static_cast<int32_t>(x), static_cast<int32_t>(y)));
  });
}

std::string layer_thumbnail_name(uint64_t layer_id) {
  return "layer_thumb_" + std::to_string(layer_id);
}

LayerThumbnailJob::LayerThumbnailJob()
    : job(std::make_unique<ThumbnailJob>(
          [](const PremulImage& image) {
            ThumbnailPixels p = build_layer_thumbnail(image);
            return SmallPicture{p.width, p.height, std::move(p.rgba)};
          },
          &request_repaint,
          [](Size2u page) {
            const ThumbnailSize small = thumbnail_size(page.width, page.height);
            return Size2u{small.width, small.height};
          })) {}
LayerThumbnailJob::~LayerThumbnailJob() = default;

std::unordered_map<uint64_t, TextureInfo> update_layer_thumbnails(
    App& app, bool pointer_held, std::span<const size_t> shown_rows) {
  std::unordered_map<uint64_t, TextureInfo> shown;
  if (!app.textures) return shown;
  const Document& document = app.document;
  std::vector<const Layer*> rows;
  rows.reserve(shown_rows.size());
  for (const size_t index : shown_rows) {
    if (index < document.layers.size()) rows.push_back(&document.layers[index]);
  }
  // A picture the store no longer holds (released, or another store) is
  // made again.
  const size_t kept_before = app.layer_thumbnails.size();
  std::erase_if(app.layer_thumbnails, [&](const auto& e) {
    return app.textures->find(layer_thumbnail_name(e.first)) != e.second.texture;
  });
  if (app.layer_thumbnails.size() != kept_before) app.thumbnail_refresh_key.reset();
  // Each fingerprint once per frame (no pixel is read).
  std::vector<Fingerprinted> layers;
  bool stale = false;
  for (const Layer* layer : rows) {
    if (!composited(*layer)) continue;
    const uint64_t fingerprint = layer_content_hash(*layer, app.gesture.text_edit.text_id);
    layers.push_back({layer, fingerprint});
    stale = stale || (!layer_draws_nothing(*layer) &&
                      !fresh_image(app.compositor_cache, document, *layer, fingerprint) &&
                      !kept_texture(app, layer->id, fingerprint));
  }
  take_job_pictures(app, layers);
  if (stale && !pointer_held) refresh_stale_entries(app, layers);

  auto next = layers.begin();
  for (const Layer* row : rows) {
    const Layer& layer = *row;
    const bool has_fingerprint = next != layers.end() && next->layer == &layer;
    if (has_fingerprint && layer_draws_nothing(layer)) {
      if (const auto texture = empty_thumbnail(app, layer.id, next->fingerprint)) {
        shown[layer.id] = *texture;
      }
      ++next;
      continue;
    }
    const FreshPicture image =
        has_fingerprint ? fresh_image(app.compositor_cache, document, layer, next->fingerprint)
                        : FreshPicture{};
    const std::optional<TextureInfo> kept =
        has_fingerprint && !image ? kept_texture(app, layer.id, next->fingerprint) : std::nullopt;
    if (kept) {
      shown[layer.id] = *kept;
    } else if (!image) {
      // Never an outdated picture.
      forget_thumbnail(app, layer.id);
    } else if (const auto texture = thumbnail_texture(app, layer.id, next->fingerprint, image)) {
      shown[layer.id] = *texture;
    }
    if (has_fingerprint) ++next;
  }
  release_thumbnails_not_shown(app, rows);
  return shown;
}

std::unordered_map<uint64_t, TextureInfo> update_layer_thumbnails(App& app, bool pointer_held) {
  std::vector<size_t> every(app.document.layers.size());
  for (size_t i = 0; i < every.size(); ++i) every[i] = i;
  return update_layer_thumbnails(app, pointer_held, every);
}

}  // namespace morv
