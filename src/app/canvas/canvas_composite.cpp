// Sections: the raster made ahead · the frame's picture · the compositor
// path.
#include "app/canvas/canvas_composite.hpp"

#include <new>
#include <utility>

#include "app/app.hpp"
#include "app/canvas/background_composite.hpp"
#include "app/canvas/canvas_overlay.hpp"
#include "app/canvas/composite_behind.hpp"
#include "app/canvas/composite_texture.hpp"
#include "app/document_text.hpp"
#include "io/document_memory.hpp"
#include "io/memory_budget.hpp"
#include "platform/gui/repaint.hpp"
#include "render/raster_ahead.hpp"

namespace morv {
namespace {

// --- The raster made ahead ---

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

// --- The frame's picture ---

// Starts composing the document in the background when that may run an
// adjustment over the whole page, which would hold the frame for as long.
bool compose_in_background(App& app, uint64_t key) {
  if (!composes_whole_page(app.document) || !start_composite_job(app, key)) return false;
  app.composite_stamps.job_started(canvas_picture_stamp(app), false);
  return true;
}

// A composite for the texture: the canvas key it was made for (none when
// the texture is to stay as it is), its image (none when composing failed
// or the page is empty) and what it was made from.
struct FramePicture {
  std::optional<uint64_t> made_for;
  std::optional<CompositeImage> image;
  std::optional<PictureStamp> made_from;
};

// The canvas keeps its texture while a background composite runs, and shows
// the one that landed even when the document moved on since: it is newer
// than the texture, and the next job starts from the document as it is now.
// A stroke's composite is shown only while the document still holds what it
// was made from; otherwise the frame goes on as if none had landed, from
// the warm state it gave back.
FramePicture picture_for_frame(App& app, uint64_t key, bool present) {
  FramePicture out;
  std::optional<CompositeJob::Result> done = landed_composite(app, false);
  LandedPicture landed;
  if (done) landed = app.composite_stamps.job_landed(app.document, app.gesture.text_edit.text_id);
  if (done && landed.show) {
    out.image = std::move(done->image);
    out.made_for = done->key;
    out.made_from = std::move(landed.from);
  } else if ((!present || app.compositor_cache.composite_key != key) &&
             !(app.composite_job && app.composite_job->busy()) &&
             !compose_in_background(app, key) && !compose_behind(app, key)) {
    out.made_from = canvas_picture_stamp(app);
    try {
      out.image = compose_document(app.compositor_cache, document_text(app), app.document,
                                   app.gesture.text_edit.text_id, std::nullopt);
    } catch (const std::bad_alloc&) {
      composite_failed(app, key, JobFailure{});
    }
    out.made_for = key;
  }
  return out;
}

// Puts the frame's picture into the texture. When that fails, a texture
// picture of another size is an older document: showing it over the new
// page would be wrong, so it goes. One of the same size stays until a
// render succeeds.
void take_picture(App& app, FramePicture picture, bool present) {
  CompositorCache& cache = app.compositor_cache;
  TextureStore& textures = *app.textures;
  const bool shown = picture.image && write_composite(textures, cache, *picture.image, present);
  if (shown) {
    app.composite_stamps.written(std::move(picture.made_from));
  } else {
    app.composite_stamps.forget_texture();
  }
  const Size2u size = app.document.size;
  if (!shown && cache.composite_texture &&
      (cache.composite_texture->width != size.width ||
       cache.composite_texture->height != size.height)) {
    release_composite_texture(textures, cache);
  }
  cache.composite_key = picture.made_for;
}

}  // namespace

// --- The compositor path ---

void draw_composite(App& app, Painter& content, const ViewTransform& view) {
  // The stroke chunks and textures of the direct path are not drawn while
  // the document goes through the compositor.
  if (app.stroke_chunks) app.stroke_chunks->clear();
  if (app.stroke_textures) app.stroke_textures->clear();
  if (!app.textures) return;
  CompositorCache& cache = app.compositor_cache;
  TextureStore& textures = *app.textures;
  // A running composite may be taking the image made ahead.
  const bool composing_behind = app.composite_job && app.composite_job->busy();
  if (!composing_behind) keep_active_raster_ahead(app);
  const uint64_t key = canvas_key(app);
  const bool present = cache.composite_texture && textures.find(kCompositeTexture);
  if (!present) cache.composite_upload.reset();
  FramePicture picture = picture_for_frame(app, key, present);
  const bool was_writing = cache.composite_upload.has_value();
  if (picture.made_for) take_picture(app, std::move(picture), present);
  // A new page's picture (an open, a page of another size) is written from
  // the next frame on: the frame it lands in also lays out all that the new
  // document brings, and a band of a photo page costs about a frame. Only
  // the frame that starts the writing waits: a picture that changes every
  // frame meanwhile must not hold it back for good.
  const bool page_landed =
      !was_writing && cache.composite_upload && cache.composite_upload->defined_rows == 0;
  if (page_landed) {
    request_repaint();
  } else if (cache.composite_upload) {
    write_upload_bands(textures, cache, *app.clock);
  }
  if (!cache.composite_upload) app.composite_stamps.writing_done();
  // The texture lags behind the document while its picture is composed in
  // the background or still being written.
  const bool lagging = cache.composite_key != key || cache.composite_upload;
  if (paint_composite_texture(textures, cache, app.document.size, content, view) && lagging) {
    draw_laid_strokes(app, content, view);
  }
}

}  // namespace morv
