// Sections: housekeeping · text atlas · compositor path · direct path ·
// moving preview · the frame of step 15.
#include "app/canvas/canvas_document.hpp"

#include <algorithm>
#include <bit>
#include <cmath>
#include <new>
#include <string>
#include <unordered_set>

#include "app/app.hpp"
#include "app/canvas/canvas_overlay.hpp"
#include "app/canvas/canvas_paint.hpp"
#include "app/canvas/canvas_selection.hpp"
#include "app/canvas/composite_behind.hpp"
#include "app/canvas/image_uploads.hpp"
#include "app/canvas/onion_skin.hpp"
#include "app/document_text.hpp"
#include "app/gestures/stroke_capture.hpp"
#include "app/memory_guard.hpp"
#include "base/i18n.hpp"
#include "io/document_memory.hpp"
#include "io/memory_budget.hpp"
#include "base/num.hpp"
#include "platform/gui/repaint.hpp"
#include "platform/os/font_database_fc.hpp"
#include "render/canvas_draw.hpp"
#include "render/raster_ahead.hpp"
#include "render/ribbon.hpp"
#include "render/text/text_engine.hpp"

namespace morv {
namespace {

constexpr Rgba kFrameLine{120, 120, 120, 255};
constexpr Rgba kSnapLine{255, 0, 200, 255};

uint8_t scale_byte(uint8_t b, float a) {
  return static_cast<uint8_t>(std::min(255.0f, std::floor(static_cast<float>(b) * a + 0.5f)));
}

// --- Housekeeping ---

void prune_image_textures(App& app) {
  size_t images = 0;
  for (const Layer& layer : app.document.layers) images += layer.images.size();
  if (app.image_texture_cache.size() <= images) return;
  std::unordered_set<uint64_t> live;
  for (const Layer& layer : app.document.layers) {
    for (const ImageItem& item : layer.images) live.insert(item.id);
  }
  for (auto it = app.image_texture_cache.begin(); it != app.image_texture_cache.end();) {
    if (live.contains(it->first)) {
      ++it;
      continue;
    }
    if (app.textures) app.textures->release(image_texture_name(it->first));
    it = app.image_texture_cache.erase(it);
  }
}

// --- Text atlas ---

bool document_has_text(const Document& document) {
  return std::any_of(document.layers.begin(), document.layers.end(),
                     [](const Layer& layer) { return !layer.texts.empty(); });
}

// The document text engine's coverage atlas as a premultiplied white
// texture (a, a, a, a). Layouts made during the frame may grow the atlas, so
// it is uploaded again after the draws; the store keeps a name's texture
// object, so the handle given to the draws stays good. A document without
// text needs none: the first text brings it (its megabytes of zeros made and
// uploaded at the first frame were most of that frame's own work).
class TextAtlasUpload {
 public:
  explicit TextAtlasUpload(App& app) : app_(app), text_(document_text(app)) {
    if (!app.textures) return;
    if (const auto info = app.textures->find(kDocumentTextAtlas)) {
      handle_ = info->handle;
    } else if (document_has_text(app.document)) {
      upload();
    }
  }
  ~TextAtlasUpload() {
    if (app_.textures && handle_ != kNoTexture &&
        text_.engine.atlas_version() != app_.text_atlas_version) {
      upload();
    }
  }
  TextAtlasUpload(const TextAtlasUpload&) = delete;
  TextAtlasUpload& operator=(const TextAtlasUpload&) = delete;

  CanvasText canvas_text() const { return CanvasText{text_, handle_}; }
  TextContext context() const { return text_; }

 private:
  void upload() {
    const TextEngine& engine = text_.engine;
    const uint32_t w = std::max<uint32_t>(engine.atlas_width(), 1);
    const uint32_t h = std::max<uint32_t>(engine.atlas_height(), 1);
    std::vector<uint8_t> rgba(size_t{w} * h * 4, 0);
    const auto coverage = engine.atlas_coverage();
    for (size_t i = 0; i < coverage.size() && i < size_t{w} * h; ++i) {
      std::fill_n(rgba.begin() + static_cast<std::ptrdiff_t>(i * 4), 4, coverage[i]);
    }
    if (const auto info = app_.textures->upload(
            kDocumentTextAtlas, w, h, rgba, SourceAlpha::Premultiplied, TextureFiltering::Linear)) {
      handle_ = info->handle;
      app_.text_atlas_version = engine.atlas_version();
    }
  }

  App& app_;
  TextContext text_;
  TextureHandle handle_ = kNoTexture;
};

// --- Direct path ---

class CanvasChoices final : public DirectDrawChoices {
 public:
  CanvasChoices(App& app, const std::unordered_set<uint64_t>& hidden)
      : app_(app), hidden_(hidden) {}

  std::optional<Rgba> stroke_color(const Layer& layer, const Stroke& stroke,
                                   float opacity) override {
    if (hidden_on(layer, stroke.id)) return std::nullopt;
    // An eraser stroke paints the page colour over what lies below.
    Rgba c = stroke.tool == StrokeTool::Eraser ? app_.document_background
                                               : premultiply_in_linear_light(stroke.color);
    for (uint8_t& b : c) b = scale_byte(b, opacity);
    return c;
  }
  std::optional<TextureHandle> image_texture(const Layer& layer, const ImageItem& item) override {
    if (hidden_on(layer, item.id)) return std::nullopt;
    return image_item_texture(app_, item, true);
  }
  bool draws_text(const Layer& layer, const TextItem& item) override {
    // The in-place editor shows the edited text itself.
    return !hidden_on(layer, item.id) && app_.gesture.text_edit.text_id != item.id;
  }

 private:
  bool hidden_on(const Layer& layer, uint64_t id) const {
    return active_layer_or_none(app_.document) == &layer && hidden_.contains(id);
  }
  App& app_;
  const std::unordered_set<uint64_t>& hidden_;
};

bool moving(const App& app) {
  return app.gesture.selection_drag.has_value() && app.gesture.pending_move_offset != Vec2{};
}

std::unordered_set<uint64_t> hidden_ids(const App& app) {
  std::unordered_set<uint64_t> hidden(app.gesture.eraser_marks.begin(),
                                      app.gesture.eraser_marks.end());
  if (moving(app)) {
    for (uint64_t id : app.selection) hidden.insert(id);
  }
  return hidden;
}

}  // namespace

std::optional<TextureHandle> image_item_texture(App& app, const ImageItem& item, bool upload) {
  // What is drawn until the texture of these pixels is whole: the texture
  // of the pixels they replace (a filter's result, an undo), where both
  // have one size, so that the picture never blinks out.
  std::optional<TextureHandle> meanwhile;
  if (const auto it = app.image_texture_cache.find(item.id); it != app.image_texture_cache.end()) {
    const ImageTexture& held = it->second;
    if (held.pixels == item.pixels) return held.handle;
    if (held.pixels && item.pixels && held.pixels->width == item.pixels->width &&
        held.pixels->height == item.pixels->height) {
      meanwhile = held.handle;
    }
  }
  if (const auto it = app.image_uploads.find(item.id); it != app.image_uploads.end()) {
    if (it->second.pixels == item.pixels) return meanwhile;
    drop_image_upload(app, item.id);
  }
  if (!upload || !app.textures || !item.pixels) return meanwhile;
  const PixelBuffer& px = *item.pixels;
  // A buffer that does not match its size is never read.
  if (px.width == 0 || px.height == 0 || px.bytes.size() != size_t{px.width} * px.height * 4) {
    return meanwhile;
  }
  // A picture larger than one frame's writes (a photograph of 4096² holds
  // 64 MB, premultiplied and filtered into mipmaps) fills its texture over
  // the next frames.
  if (begin_image_upload(app, item)) return meanwhile;
  const auto info = app.textures->upload(image_texture_name(item.id), px.width, px.height, px.bytes,
                                         SourceAlpha::Straight, TextureFiltering::LinearMipmaps);
  if (!info) return meanwhile;
  app.image_texture_cache[item.id] = ImageTexture{info->handle, item.pixels};
  return info->handle;
}

void clear_image_textures(App& app) {
  drop_image_uploads(app);
  if (app.textures) {
    for (const auto& entry : app.image_texture_cache) {
      app.textures->release(image_texture_name(entry.first));
    }
  }
  app.image_texture_cache.clear();
}

void drop_document_pictures(App& app) {
  clear_image_textures(app);
  drop_onion_pictures(app);
  CompositorCache& cache = app.compositor_cache;
  if (cache.composite_texture && app.textures) app.textures->release(kCompositeTexture);
  cache.composite_texture.reset();
  cache.composite_key.reset();
  cache.composite_upload.reset();
  cache.canvas_damage = {};
  // The pictures composed for the document replaced: a page of 8000² alone
  // holds 256 MB, which the new document may need to be drawn at all.
  cache.layer_images.clear();
  cache.raster_stamps.clear();
  cache.last = {};
  cache.spatial = {};
  app.composite_behind = {};
}

void prune_canvas_caches(App& app) {
  prune_stroke_mesh_cache(app.stroke_mesh_cache, app.document.layers);
  prune_image_textures(app);
}

namespace {

void composite_failed(App& app, uint64_t key, const JobFailure& why) {
  // What the cache held is let go; the canvas shows nothing of the
  // document until it changes, and the editor keeps running.
  CompositorCache& cache = app.compositor_cache;
  cache.layer_images.clear();
  cache.raster_stamps.clear();
  cache.last = {};
  cache.spatial = {};
  forget_composite_pictures(app);
  if (app.compose_failed_key != key) {
    app.set_error(
        failure_status(tr("Impossible d'afficher le document", "Couldn't show the document"), why));
  }
  app.compose_failed_key = key;
}

// The background composite that ended, its state back in the cache; none
// while it runs, and none when it was made for a document since replaced.
std::optional<CompositeJob::Result> landed_composite(App& app, bool wait) {
  if (!app.composite_job) return std::nullopt;
  auto done = wait ? app.composite_job->finish() : app.composite_job->take_result();
  if (!done || app.composite_job_generation != app.document_generation) return std::nullopt;
  report_unreadable_fonts(app, std::move(done->unreadable_families));
  if (done->failure) {
    composite_failed(app, done->key, *done->failure);
    app.compositor_cache.composite_key = done->key;
    return std::nullopt;
  }
  restore_compose_state(app.compositor_cache, std::move(done->state));
  return done;
}

// Starts composing the document in the background when that may run an
// adjustment over the whole page, which would hold the frame for as long.
bool compose_in_background(App& app, uint64_t key) {
  if (!composes_whole_page(app.document) || !start_composite_job(app, key)) return false;
  note_composite_job_started(app);
  return true;
}

}  // namespace

bool start_composite_job(App& app, uint64_t key) {
  if (!app.composite_job) {
    app.composite_job = std::make_unique<CompositeJob>(
        &request_repaint, [] { return std::make_unique<FontconfigDatabase>(); });
  }
  if (!app.composite_job->start(app.document, app.compositor_cache, key,
                                app.gesture.text_edit.text_id)) {
    return false;
  }
  app.composite_job_generation = app.document_generation;
  return true;
}

std::shared_ptr<CompositorCache> compose_page_in_job(const Document& document) {
  try {
    JobDocumentText text(document);
    auto cache = std::make_shared<CompositorCache>();
    if (!compose_document(*cache, text.context(), document, std::nullopt, std::nullopt)) {
      return nullptr;
    }
    return cache;
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
}

void adopt_composed_page(App& app, CompositorCache&& state) {
  if (app.composite_job && app.composite_job->busy()) return;
  CompositorCache& cache = app.compositor_cache;
  cache.layer_images.clear();
  cache.raster_stamps.clear();
  cache.last = {};
  cache.spatial = {};
  restore_compose_state(cache, std::move(state));
}

void settle_composite_job(App& app) {
  // Its image is not uploaded here: the damage it made stays in the cache,
  // and the key it was made for is not the texture's, so the next frame
  // composes (from the warm state) and uploads it.
  landed_composite(app, true);
}

namespace {

uint64_t area_bytes(PixelRect rect) {
  return rect.empty() ? 0 : uint64_t(rect.width()) * uint64_t(rect.height()) * 4;
}

std::span<const uint8_t> image_bytes(const PremulImage& image) {
  return {reinterpret_cast<const uint8_t*>(image.pixels.data()), image.pixels.size() * 4};
}

// Queues `damage` of `image` to be written into the texture in pieces, with
// what an earlier queue still had to write.
void queue_upload(CompositorCache& cache, std::shared_ptr<const PremulImage> image,
                  PixelRect damage) {
  const uint32_t height = image->height;
  CompositeUpload& up = cache.composite_upload
                            ? *cache.composite_upload
                            : cache.composite_upload.emplace(CompositeUpload{{}, {}, height});
  const PixelRect whole{0, 0, static_cast<int32_t>(image->width), static_cast<int32_t>(height)};
  up.image = std::move(image);
  up.left = intersect(unite(up.left, damage), whole);
  if (up.left.empty()) cache.composite_upload.reset();
}

// Writes the next band of a queued upload. Its rows are a power of two, so
// that over the rows a texture made for the upload holds so far, the mipmap
// levels up to that size are final (each of their pixels reads written rows
// alone).
void write_upload_band(App& app, CompositorCache& cache) {
  // Its storage is still being made elsewhere: nothing of it is drawn yet.
  if (!app.textures->storage_ready(kCompositeTexture)) return;
  CompositeUpload& up = *cache.composite_upload;
  const PremulImage& image = *up.image;
  const uint64_t row_bytes = uint64_t(up.left.width()) * 4;
  const uint64_t fit = std::max<uint64_t>(1, cache.upload_piece_bytes / row_bytes);
  const auto rows = static_cast<int32_t>(std::bit_floor(std::min<uint64_t>(fit, 1u << 30)));
  PixelRect band = up.left;
  band.y1 = std::min(up.left.y1, up.left.y0 + rows);
  if (!app.textures->update(kCompositeTexture, band, image_bytes(image), image.width)) {
    // A texture that takes no more writes shows nothing rather than half a
    // picture; the next change of the document makes it again.
    app.textures->release(kCompositeTexture);
    cache.composite_texture.reset();
    cache.composite_upload.reset();
    return;
  }
  // Brought up to date band by band whatever the zoom: left stale, the
  // levels of the whole page would be rebuilt in one frame on a zoom out.
  app.textures->refresh_mipmaps(kCompositeTexture);
  up.left.y0 = band.y1;
  up.defined_rows = std::max(up.defined_rows, static_cast<uint32_t>(band.y1));
  if (up.left.empty()) {
    cache.composite_upload.reset();
  } else {
    request_repaint();
  }
}

// The rows of a texture still being filled that are drawn: those written,
// less a margin at their lower edge where the view's filtering (the smaller
// mipmap levels when zoomed out) would still read rows not written.
uint32_t rows_to_draw(const CompositeUpload& up, float zoom) {
  if (!(zoom > 0.0f)) return 0;
  const uint32_t margin = ceil_to<uint32_t>(4.0f / std::min(zoom, 1.0f));
  return up.defined_rows > margin ? up.defined_rows - margin : 0;
}

// Past this many bytes, the whole image of the active layer drawn from its
// tiles is made ahead, off the frame (about a hundredth of a second a
// megapixel, most of it fresh pages).
constexpr uint64_t kAheadBytes = uint64_t{8} << 20;

// Keeps the active layer's raster image made ahead while that layer is large
// and drawn from its tiles: its first stroke, picture or text then finds it.
void keep_active_raster_ahead(App& app) {
  CompositorCache& cache = app.compositor_cache;
  if (cache.raster_ahead) cache.raster_ahead->settle();
  const Size2u size = app.document.size;
  const Layer* layer = active_layer_or_none(app.document);
  const auto entry = layer ? cache.layer_images.find(layer->id) : cache.layer_images.end();
  const uint64_t bytes = rgba_bytes(size.width, size.height);
  if (entry == cache.layer_images.end() || !entry->second.from_tiles ||
      entry->second.tiles_size != size || bytes < kAheadBytes) {
    if (cache.raster_ahead) cache.raster_ahead->drop();
    return;
  }
  if (!cache.raster_ahead) cache.raster_ahead = std::make_shared<RasterAhead>();
  RasterAhead& ahead = *cache.raster_ahead;
  if (ahead.holds(layer->id, size)) return;
  if (!MemoryBudget::process().allows(budget_add(document_open_bytes(app.document), bytes))) {
    ahead.decline(layer->id, size);
    return;
  }
  (void)ahead.start(layer->id, layer->raster, size);
}

}  // namespace

void draw_composite(App& app, Painter& content, const ViewTransform& view) {
  // The stroke chunks and textures of the direct path are not drawn while
  // the document goes through the compositor.
  if (app.stroke_chunks) app.stroke_chunks->clear();
  if (app.stroke_textures) app.stroke_textures->clear();
  CompositorCache& cache = app.compositor_cache;
  const Size2u size = app.document.size;
  if (!app.textures) return;
  // A running composite may be taking the image made ahead.
  const bool composing_behind = app.composite_job && app.composite_job->busy();
  if (!composing_behind) keep_active_raster_ahead(app);
  const uint64_t key = canvas_key(app);
  const bool present = cache.composite_texture && app.textures->find(kCompositeTexture);
  if (!present) cache.composite_upload.reset();
  std::optional<CompositeImage> image;
  std::optional<uint64_t> made_for;
  std::optional<PictureStamp> made_from;
  // The canvas keeps its texture while a background composite runs, and
  // shows the one that landed even when the document moved on since: it is
  // newer than the texture, and the next job starts from the document as it
  // is now. A stroke's composite is shown only while the document still
  // holds what it was made from; otherwise the frame goes on as if none
  // had landed, from the warm state it gave back.
  std::optional<CompositeJob::Result> done = landed_composite(app, false);
  LandedPicture landed;
  if (done) landed = landed_picture(app);
  if (done && landed.show) {
    image = std::move(done->image);
    made_for = done->key;
    made_from = std::move(landed.from);
  } else if ((!present || cache.composite_key != key) &&
             !(app.composite_job && app.composite_job->busy()) &&
             !compose_in_background(app, key) && !compose_behind(app, key)) {
    made_from = canvas_picture_stamp(app);
    try {
      image = compose_document(cache, document_text(app), app.document,
                               app.gesture.text_edit.text_id, std::nullopt);
    } catch (const std::bad_alloc&) {
      composite_failed(app, key, JobFailure{});
    }
    made_for = key;
  }
  // Writing a large picture into the texture costs the interface thread
  // about as much as copying its bytes (a page of 8192² holds 256 MB): past
  // upload_piece_bytes it is written in bands over the next frames.
  const uint64_t piece = cache.upload_piece_bytes;
  if (made_for) {
    bool shown = false;
    if (image) {
      const std::span<const uint8_t> all = image_bytes(*image->image);
      const PixelRect whole{0, 0, static_cast<int32_t>(image->width),
                            static_cast<int32_t>(image->height)};
      const bool same_size = present && cache.composite_texture->width == image->width &&
                             cache.composite_texture->height == image->height;
      if (!same_size) cache.composite_upload.reset();
      if (same_size && (cache.composite_upload || area_bytes(cache.canvas_damage) > piece)) {
        queue_upload(cache, image->image, cache.canvas_damage);
        shown = true;
      } else if (same_size && cache.canvas_damage != whole) {
        // The texture already holds the composite but for the damaged area:
        // only that is written, into the storage of the same size.
        shown = cache.canvas_damage.empty() ||
                app.textures->update(kCompositeTexture, cache.canvas_damage, all, image->width);
      }
      if (!shown && all.size() > piece) {
        // The storage of a large page (341 MB with its levels for 8192²)
        // would hold a software driver's frame for a second.
        const auto info = app.textures->allocate_later(kCompositeTexture, image->width,
                                                       image->height, TextureFiltering::LinearMipmaps);
        if (info) {
          cache.composite_texture = CompositeTexture{info->handle, image->width, image->height};
          cache.composite_upload = CompositeUpload{image->image, whole, 0};
          shown = true;
        }
      } else if (!shown) {
        const auto info =
            app.textures->upload(kCompositeTexture, image->width, image->height, all,
                                 SourceAlpha::Premultiplied, TextureFiltering::LinearMipmaps);
        if (info) {
          cache.composite_texture = CompositeTexture{info->handle, image->width, image->height};
          shown = true;
        }
      }
      if (shown) {
        cache.canvas_damage = {};
        note_picture_written(app, std::move(made_from));
      }
    }
    if (!shown) forget_composite_pictures(app);
    // A picture of another size is an older document: showing it over the
    // new page would be wrong, so it goes. One of the same size stays until
    // a render succeeds.
    if (!shown && cache.composite_texture &&
        (cache.composite_texture->width != size.width ||
         cache.composite_texture->height != size.height)) {
      app.textures->release(kCompositeTexture);
      cache.composite_texture.reset();
      cache.composite_upload.reset();
    }
    cache.composite_key = made_for;
  }
  if (cache.composite_upload) write_upload_band(app, cache);
  if (!cache.composite_upload) note_writing_done(app);
  // The texture lags behind the document while its picture is composed in
  // the background or still being written.
  const bool lagging = cache.composite_key != key || cache.composite_upload;
  if (cache.composite_texture && app.textures->find(kCompositeTexture)) {
    const TextureHandle texture = cache.composite_texture->texture;
    const Rgba white{255, 255, 255, 255};
    if (cache.composite_upload && cache.composite_upload->defined_rows < size.height) {
      paint_document_texture_rows(content, size.width, size.height,
                                  rows_to_draw(*cache.composite_upload, view.zoom), view, texture,
                                  white);
      if (lagging) draw_laid_strokes(app, content, view);
      return;
    }
    // Mipmaps are only read when the page is drawn smaller than its pixels.
    if (view.zoom < 1.0f) app.textures->refresh_mipmaps(kCompositeTexture);
    paint_document_texture(content, size.width, size.height, view, texture, white);
    if (lagging) draw_laid_strokes(app, content, view);
  }
}

// Element by element, every stroke's mesh is held on the device too, and
// every text's glyph quads are built in the frame; past the memory budget
// the document goes through the compositor instead, whose memory follows
// the canvas's pixels, not the strokes' points or the texts' characters.
bool draws_directly(App& app) {
  if (!is_plain_document(app.document)) return false;
  if (app.direct_draw_failed_key == canvas_key(app)) return false;
  const uint64_t bytes = direct_stroke_bytes(app.document, app.stroke_mesh_cache,
                                             app.stroke_chunks != nullptr) +
                         direct_text_bytes(app.document);
  if (MemoryBudget::process().allows(bytes)) return true;
  app.stroke_mesh_cache.clear();
  return false;
}

// The screen pixels the canvas covers.
PixelRect canvas_pixels(const App& app) {
  const ScreenRect r = app.canvas_rect;
  return {floor_to<int32_t>(r.min.x), floor_to<int32_t>(r.min.y), ceil_to<int32_t>(r.max.x),
          ceil_to<int32_t>(r.max.y)};
}

// The stroke textures begun for this frame's canvas, or none when the
// strokes go another way this frame.
StrokeTextureCache* stroke_textures_for_frame(App& app, const ViewTransform& view) {
  if (!app.stroke_textures) return nullptr;
  const PixelRect canvas = canvas_pixels(app);
  if (canvas.empty()) {
    app.stroke_textures->clear();
    return nullptr;
  }
  app.stroke_textures->begin_frame(canvas, view, app.view_zooming);
  return app.stroke_textures.get();
}

void prepare_stroke_textures(App& app) {
  if (app.stroke_textures) app.stroke_textures->prepare(canvas_pixels(app));
}

void draw_document_directly(App& app, Painter& content, const ViewTransform& view) {
  const std::unordered_set<uint64_t> hidden = hidden_ids(app);
  CanvasChoices choices(app, hidden);
  TextAtlasUpload atlas(app);
  StrokeTextureCache* textures = stroke_textures_for_frame(app, view);
  paint_document_directly(content, app.document, view, app.stroke_mesh_cache, atlas.canvas_text(),
                          choices, app.stroke_chunks.get(), textures);
  if (textures == nullptr) return;
  textures->end_frame();
  // The next part of a texture drawn in parts comes with the next frame.
  if (textures->drawing()) request_repaint();
}

void draw_moving_preview(App& app, Painter& content, const ViewTransform& view) {
  const Document& doc = app.document;
  if (const Layer* active = active_layer_or_none(doc)) {
    const Layer& layer = *active;
    ViewTransform moved = view;
    moved.origin = view.doc_to_screen(app.gesture.pending_move_offset);
    for (const Stroke& s : layer.strokes) {
      if (app.selection.contains(s.id)) paint_stroke(content, s, moved, app.document_background);
    }
    bool any_text = false;
    for (const TextItem& t : layer.texts) any_text = any_text || app.selection.contains(t.id);
    if (any_text) {
      TextAtlasUpload atlas(app);
      for (const TextItem& t : layer.texts) {
        if (app.selection.contains(t.id)) lay_out_text_item(atlas.canvas_text(), t, moved.zoom);
      }
      for (const TextItem& t : layer.texts) {
        if (app.selection.contains(t.id))
          paint_text_item(content, atlas.canvas_text(), t, moved, 1.0f);
      }
    }
    for (const ImageItem& item : layer.images) {
      if (!app.selection.contains(item.id)) continue;
      // An image without a texture yet is not previewed.
      if (const auto texture = image_item_texture(app, item, false)) {
        paint_image_item(content, item, *texture, moved, 1.0f);
      }
    }
  }
  const float w = static_cast<float>(doc.size.width), h = static_cast<float>(doc.size.height);
  for (const SnapLine& line : app.gesture.snap_lines) {
    const bool vertical = line.axis == SnapAxis::Vertical;
    const Vec2 a = vertical ? Vec2{line.position, 0} : Vec2{0, line.position};
    const Vec2 b = vertical ? Vec2{line.position, h} : Vec2{w, line.position};
    paint_segment(content, view.doc_to_screen(a), view.doc_to_screen(b), 1.0f, kSnapLine);
  }
}

namespace {

// A zoom gesture lasts while the zoom keeps changing; one more frame is
// asked for once it rests, to draw the stroke textures at the new zoom.
void note_zoom_gesture(App& app, const ViewTransform& view, double clock_seconds) {
  constexpr double kRest = 0.2;
  if (!app.stroke_textures) return;
  if (view.zoom != app.texture_zoom) {
    if (app.texture_zoom != 0.0f) app.texture_zoom_changed_at = clock_seconds;
    app.texture_zoom = view.zoom;
  }
  const double since = clock_seconds - app.texture_zoom_changed_at;
  app.view_zooming = since >= 0.0 && since < kRest;
  if (app.view_zooming) request_repaint_after(kRest - since);
}

}  // namespace

void draw_document_content(App& app, Painter& canvas, Painter& content, const ViewTransform& view,
                           double input_clock_seconds, double last_input_seconds) {
  prune_canvas_caches(app);
  // Before the draws, so that the frame that finishes a picture shows it.
  write_image_bands(app);
  note_zoom_gesture(app, view, input_clock_seconds);
  if (!draws_directly(app)) {
    draw_composite(app, content, view);
  } else {
    try {
      draw_document_directly(app, content, view);
    } catch (const std::bad_alloc&) {
      if (app.stroke_chunks) app.stroke_chunks->clear();
      if (app.stroke_textures) app.stroke_textures->clear();
      app.stroke_mesh_cache.clear();
      app.direct_draw_failed_key = canvas_key(app);
      draw_composite(app, content, view);
    }
  }
  // The neighbouring frames over the current one but under what is being
  // drawn into it.
  paint_onion_skin(app, content, view);
  if (moving(app)) {
    try {
      draw_moving_preview(app, content, view);
    } catch (const std::bad_alloc&) {
      // A selection too large to draw directly moves without its preview:
      // the page shows where it was until the move lands.
    }
  }
  draw_live_stroke(app, content, view);
  if (app.gesture.pending_shape)
    paint_stroke(content, *app.gesture.pending_shape, view, app.document_background);
  // The page's frame lies wholly outside the page: the paint bucket and the
  // cutout read the page's pixels off the screen, and a frame over the edge
  // row would join the two sides of a stroke that runs to the edge.
  ScreenRect frame_box = app.document_screen_box;
  frame_box.min = {frame_box.min.x - 1.0f, frame_box.min.y - 1.0f};
  frame_box.max = {frame_box.max.x + 1.0f, frame_box.max.y + 1.0f};
  paint_rect_outline(canvas, frame_box, 1.0f, kFrameLine);
  draw_selection_overlay(app, content, view, input_clock_seconds, last_input_seconds);
}

}  // namespace morv
