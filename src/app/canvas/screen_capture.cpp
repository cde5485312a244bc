// Stage 5: a pending paint bucket fill or cutout served from the screenshot
// that arrived with this frame. The layer, the colour, the options and the
// view are those of this frame, not of the click.
#include <string>

#include "app/app.hpp"
#include "app/frame_stages.hpp"
#include "history/pixel_edits.hpp"
#include "base/i18n.hpp"
#include "editing/bucket.hpp"
#include "editing/capture_fill.hpp"

namespace morv {
namespace {

// Copies the placement needed to map capture pixels to document pixels. The rectangles and the pan
// stay in screen points; pixels_per_point relates them to the screenshot's own pixels.
CaptureView capture_view_of(const App& app, float pixels_per_point) {
  CaptureView v;
  v.canvas_min = app.canvas_rect.min;
  v.canvas_max = app.canvas_rect.max;
  v.box_min = app.document_screen_box.min;
  v.box_max = app.document_screen_box.max;
  v.pan = app.view.pan;
  v.zoom = app.view.zoom;
  v.rotation = app.view.rotation;
  v.pixels_per_point = pixels_per_point;
  v.document_size = app.document.size;
  return v;
}

// A mask pixel's value: alpha 0 (no tile, no mask) shows fully.
uint8_t mask_value(const Layer& layer, int32_t x, int32_t y) {
  // Without a mask, pixels read as 255, so the first cutout starts from a fully shown layer.
  if (!layer.mask) return 255;
  const uint32_t p = layer.mask->get_pixel(x, y);
  // The low byte alone gives the value because serve_cutout writes the same value into the three
  // colour channels.
  return (p >> 24) == 0 ? 255 : static_cast<uint8_t>(p & 0xff);
}

// Keeps the state of the tile under a pixel from before the edit. A key already saved is skipped,
// so the first snapshot stays; a null raster records an empty SharedTile, meaning that nothing was
// there.
void save_tiles(SavedTiles& saved, const Raster* raster, int32_t x, int32_t y) {
  for (const TileKey key : dab_tile_keys(static_cast<float>(x), static_cast<float>(y), 0.5f)) {
    if (saved.contains(key)) continue;
    saved.emplace(key, raster ? raster->shared_tile(key) : SharedTile{});
  }
}

std::string pixel_count_status(const char* fr, const char* en, size_t n) {
  return std::string(tr(fr, en)) + " (" + std::to_string(n) + " px).";
}

// Fills the active layer with the current colour from the seed under the click. Each early return
// comes before the first write, so it leaves the layer, the history and the status as they were.
void serve_fill(App& app, const ScreenCapture& capture, Vec2 point, float s) {
  const CaptureView view = capture_view_of(app, s);
  const auto region = capture_region(view, capture.width, capture.height);
  if (!region) return;
  const auto seed = capture_seed(view, *region, point);
  if (!seed) return;
  Layer* layer = active_layer_or_none(app.document);
  if (!layer) return;
  std::vector<DocPixel> pixels = fill_pixels(view, *region, crop_capture(capture, *region), *seed);
  // A transparency lock keeps every pixel's alpha: transparent pixels stay
  // out and the others take the colour with their own alpha.
  if (layer->lock_alpha) {
    std::erase_if(pixels,
                  [&](DocPixel p) { return (layer->raster.get_pixel(p.x, p.y) >> 24) == 0; });
  }
  // A fill that reaches no pixel, or only locked transparent ones, adds no history entry.
  if (pixels.empty()) return;
  SavedTiles saved;
  // The tiles are saved in a pass of their own, before any pixel changes, because the history
  // needs their old content.
  for (const DocPixel p : pixels) save_tiles(saved, &layer->raster, p.x, p.y);
  const Rgba c = app.current_color;
  for (const DocPixel p : pixels) {
    // The alpha of the current colour is not used: under the lock a pixel at alpha 128 stays at
    // 128, otherwise it becomes 255.
    const uint8_t a =
        layer->lock_alpha ? static_cast<uint8_t>(layer->raster.get_pixel(p.x, p.y) >> 24) : 255;
    layer->raster.set_pixel(p.x, p.y, pack_rgba(c[0], c[1], c[2], a));
  }
  // Collected after the writes, since it takes the old tiles from `saved` and the new ones from
  // the layer.
  PaintTiles edit{PaintKind::PaintBucket, PaintTarget::Raster, layer->id,
                  collect_fill_tile_changes(std::move(saved), *layer)};
  app.history.push_edit(app.document, std::move(edit));
  app.set_status(pixel_count_status("Zone remplie", "Area filled", pixels.size()));
}

// A mask change found during the walk and applied after it, so that the mask stays unchanged while
// it is being read.
struct MaskWrite {
  int32_t x, y;
  uint8_t value;
};

void serve_cutout(App& app, const ScreenCapture& capture, const PendingCutout& request, float s) {
  const CaptureView view = capture_view_of(app, s);
  const auto region = capture_region(view, capture.width, capture.height);
  if (!region) return;
  const auto seed = capture_seed(view, *region, request.screen_pos);
  if (!seed) return;
  Layer* layer = active_layer_or_none(app.document);
  if (!layer) return;
  // Restoring can only raise mask values, and without a mask they all read as 255 already.
  if (request.alt && !layer->mask) {
    app.set_status(tr("Détourage : rien à restaurer (pas de masque).",
                      "Cutout: nothing to restore (no mask yet)."));
    return;
  }
  const std::vector<uint8_t> crop = crop_capture(capture, *region);
  std::vector<uint8_t> coverage = cutout_coverage(crop, region->width, region->height, *seed,
                                                  app.cutout_tolerance, app.cutout_global);
  // Refines the coverage in place, so it must run before the wanted values are derived from it.
  if (app.cutout_refine_edges) refine_coverage_edges(crop, region->width, region->height, coverage);
  const std::vector<uint8_t> wanted = wanted_mask_values(coverage, request.alt);
  SavedTiles saved;
  std::vector<MaskWrite> writes;
  walk_document_pixels(view, *region, [&](int32_t x, int32_t y, size_t i) {
    const uint8_t cur = mask_value(*layer, x, y);
    // A cutout only lowers values and a restore only raises them. With cur 200 and wanted 40, a
    // cutout writes 40 while a restore keeps 200 and records nothing.
    const uint8_t v = request.alt ? std::max(cur, wanted[i]) : std::min(cur, wanted[i]);
    if (v == cur) return;
    save_tiles(saved, layer->mask ? &*layer->mask : nullptr, x, y);
    writes.push_back({x, y, v});
  });
  if (writes.empty()) return;
  // Created only once there is something to write, so a cutout without effect does not leave an
  // empty mask on the layer.
  if (!layer->mask) layer->mask.emplace();
  for (const MaskWrite& w : writes) {
    // Alpha 255 marks the pixel as set; with alpha 0, mask_value would read a hidden pixel as
    // fully shown.
    layer->mask->set_pixel(w.x, w.y, pack_rgba(w.value, w.value, w.value, 255));
  }
  PaintTiles edit{PaintKind::Cutout, PaintTarget::Mask, layer->id,
                  collect_cutout_tile_changes(std::move(saved), *layer)};
  app.history.push_edit(app.document, std::move(edit));
  app.set_status(pixel_count_status("Détourage appliqué", "Cutout applied", writes.size()));
}

}  // namespace

// Serves at most one request per screenshot, the fill first, because the picture predates whatever
// the fill changes.
void run_screen_capture_requests(App& app, const FrameInput& input) {
  if (!input.screenshot) return;
  // The picture answers the request; a cutout left beside a fill asks again.
  app.frame_output.screenshot_wanted = false;
  if (app.gesture.pending_bucket_fill) {
    const Vec2 point = *app.gesture.pending_bucket_fill;
    // Cleared before serving, so a request that finds no region, seed or layer is dropped instead
    // of being tried again.
    app.gesture.pending_bucket_fill.reset();
    serve_fill(app, *input.screenshot, point, input.pixels_per_point);
    if (app.gesture.pending_cutout) app.frame_output.screenshot_wanted = true;
    return;
  }
  if (app.gesture.pending_cutout) {
    const PendingCutout request = *app.gesture.pending_cutout;
    app.gesture.pending_cutout.reset();
    serve_cutout(app, *input.screenshot, request, input.pixels_per_point);
  }
}

}  // namespace morv
