// Sections: housekeeping · the frame of step 15.
#include "app/canvas/canvas_document.hpp"

#include <new>
#include <utility>

#include "app/app.hpp"
#include "app/canvas/canvas_composite.hpp"
#include "app/canvas/canvas_overlay.hpp"
#include "app/canvas/canvas_paint.hpp"
#include "app/canvas/canvas_selection.hpp"
#include "app/canvas/composite_texture.hpp"
#include "app/canvas/direct_drawing.hpp"
#include "app/canvas/image_textures.hpp"
#include "app/canvas/image_uploads.hpp"
#include "app/canvas/moving_preview.hpp"
#include "app/canvas/onion_skin.hpp"
#include "app/gestures/stroke_capture.hpp"
#include "jobs/disposer.hpp"
#include "platform/gui/repaint.hpp"
#include "render/canvas_draw.hpp"
#include "render/ribbon.hpp"

namespace morv {
namespace {

constexpr Rgba kFrameLine{120, 120, 120, 255};

// --- Housekeeping ---

// Stroke meshes of deleted strokes, and image textures of deleted images
// once the cache outgrows the image items.
void prune_canvas_caches(App& app) {
  prune_stroke_mesh_cache(app.stroke_mesh_cache, app.document.layers);
  prune_image_textures(app);
}

}  // namespace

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
  // holds 256 MB, which the new document may need to be drawn at all. They
  // are freed away from the interface thread, as the document is: giving
  // back a photo page's pictures took the frame tens of milliseconds.
  app.disposer->drop(std::exchange(cache.layer_images, {}));
  app.disposer->drop(std::exchange(cache.last, {}));
  app.disposer->drop(std::exchange(cache.spatial, {}));
  cache.raster_stamps.clear();
  app.composite_stamps = {};
}

namespace {

// --- The frame of step 15 ---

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
  app.canvas_frames_since_input = last_input_seconds == input_clock_seconds
                                      ? 0
                                      : std::min(app.canvas_frames_since_input + 1, 1000);
  const bool composed = !draws_directly(app);
  if (composed) {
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
  if (app.textures) {
    make_storage_ahead(*app.textures, app.compositor_cache, *app.page_ahead,
                       long_job_running(app), composed ? app.document.size : Size2u{});
  }
  // The neighbouring frames over the current one but under what is being
  // drawn into it.
  paint_onion_skin(app, content, view);
  if (selection_moving(app)) {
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
