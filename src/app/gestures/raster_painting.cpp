/*
 * Paints brush, eraser and airbrush dabs straight into the active layer's tiles or its mask, and
 * turns a finished stroke into one undo step. The two handlers run per frame: they begin a stroke,
 * save the tiles under the coming dabs, then paint. app.gesture.stroke_before_tiles carries the
 * stroke between frames, and saving must come before writing, since undo knows only what was
 * saved. commit_raster_stroke compares the saved tiles with the current ones and records those
 * that differ. It also runs at the start of a new stroke, so a pending one is recorded first.
 */
#include "app/gestures/raster_painting.hpp"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "app/app.hpp"
#include "app/brush_size_range.hpp"
#include "app/commands/unrecorded_change.hpp"
#include "base/i18n.hpp"
#include "history/snapshot_edit.hpp"
#include "platform/gui/repaint.hpp"
#include "editing/brush.hpp"

namespace morv {
namespace {

// The Airbrush deposits at most this often (input clock) and asks for frames
// this often while held, so a pointer held still keeps spraying.
constexpr double kAirbrushInterval = 0.03;
// One deposit carries a quarter of the colour's alpha, so a held spray builds up gradually: 255
// gives 64 and 200 gives 50.
constexpr float kAirbrushAlphaScale = 0.25f;

Layer* layer_with_id(Document& doc, uint64_t id) {
  for (Layer& layer : doc.layers) {
    if (layer.id == id) return &layer;
  }
  return nullptr;
}

uint32_t packed_color(const Rgba& c) { return pack_rgba(c[0], c[1], c[2], c[3]); }

const Raster* selection_clip(const App& app) {
  return app.pixel_selection_mask ? &*app.pixel_selection_mask : nullptr;
}

// The raster a Pixel brush dab writes, the mask created when missing.
Raster* dab_target(App& app, bool to_mask) {
  Layer* layer = paint_target_layer(app.document);
  if (!layer) return nullptr;
  if (!to_mask) return &layer->raster;
  // Callers save the tiles before coming here. While the mask is still missing they are saved as
  // null, which records that no tile existed.
  if (!layer->mask) layer->mask.emplace();
  return &*layer->mask;
}

// A transparency-locked layer keeps the alpha it had before the stroke: the
// tiles the stroke wrote get their alpha bytes back from the saved copies
// (a tile that did not exist was fully transparent).
void restore_locked_alpha(Raster& raster, const std::map<TileKey, SharedTile>& saved) {
  for (const auto& [key, before] : saved) {
    const SharedTile now = raster.shared_tile(key);
    // An unchanged pointer means the stroke never wrote this tile. Asking for it with
    // tile_for_write would clone it for nothing.
    if (!now || now == before) continue;
    Tile& tile = raster.tile_for_write(key);
    // Alpha is the fourth byte of each pixel, so the loop visits bytes 3, 7, 11 and so on, and the
    // painted colour stays.
    for (size_t i = 3; i < kTileBytes; i += 4) tile.bytes[i] = before ? before->bytes[i] : 0;
  }
}

}  // namespace

// Caps the radius at half the longer page side, which bounds the tiles one dab can touch: on a
// 1000 by 600 page a width of 3000 gives 500, not 1500. An empty page counts as one pixel.
float dab_radius(const App& app, float width) {
  const uint32_t side = std::max(app.document.size.width, app.document.size.height);
  return std::min(width * 0.5f, static_cast<float>(std::max(side, 1u)) * 0.5f);
}

Layer* paint_target_layer(Document& doc) {
  if (doc.active_layer >= doc.layers.size()) return nullptr;
  return layer_with_id(doc, doc.layers[doc.active_layer].id);
}

std::optional<Vec2> paint_doc_point(const CanvasResponse& response, const ViewTransform& view) {
  const std::optional<Vec2>& screen = response.drag_started && response.press_origin
                                          ? response.press_origin
                                          : response.interact_pos;
  if (!screen) return std::nullopt;
  return view.screen_to_doc(*screen);
}

// Returns evenly spaced points with both ends included, never further apart than the spacing apart
// from rounding. A length of 10 with spacing 3 gives 4 steps of 2.5, so 5 points. When from equals
// to, the result is that point twice.
std::vector<Vec2> segment_points(Vec2 from, Vec2 to, float spacing) {
  const Vec2 d = to - from;
  const float length = std::sqrt(d.x * d.x + d.y * d.y);
  const int64_t n =
      std::max<int64_t>(static_cast<int64_t>(std::ceil(length / std::max(spacing, 1e-6f))), 1);
  std::vector<Vec2> points;
  points.reserve(static_cast<size_t>(n) + 1);
  for (int64_t i = 0; i <= n; ++i) {
    const float t = static_cast<float>(i) / static_cast<float>(n);
    points.push_back({from.x + d.x * t, from.y + d.y * t});
  }
  return points;
}

// Commits whatever is pending before naming the new stroke, because the commit resets the same
// state. The target is settled later, when the first tiles are saved.
void begin_raster_stroke(App& app, Tool tool, PaintKind kind) {
  commit_raster_stroke(app);
  StrokeTiles& stroke = app.gesture.stroke_before_tiles;
  stroke.kind = kind;
  stroke.tool = tool;
  if (const Layer* layer = paint_target_layer(app.document)) stroke.layer_id = layer->id;
}

void save_tiles_under_dab(App& app, Vec2 point, float radius, bool to_mask) {
  Layer* layer = paint_target_layer(app.document);
  if (!layer) return;
  StrokeTiles& stroke = app.gesture.stroke_before_tiles;
  const PaintTarget target = to_mask ? PaintTarget::Mask : PaintTarget::Raster;
  if (!stroke.empty() && (stroke.layer_id != layer->id || stroke.target != target)) {
    // Saved tiles of another layer or target would be undone onto this one.
    const PaintKind kind = stroke.kind;
    // Kind and tool are copied out first: stroke refers to the gesture's own state, which
    // begin_raster_stroke empties.
    const Tool tool = stroke.tool;
    begin_raster_stroke(app, tool, kind);
  }
  if (stroke.empty()) {
    stroke.layer_id = layer->id;
    stroke.target = target;
  }
  const Raster* raster = to_mask ? (layer->mask ? &*layer->mask : nullptr) : &layer->raster;
  for (const TileKey& key : dab_tile_keys(point.x, point.y, radius)) {
    // The first save wins. A later dab over the same tile would otherwise store pixels this stroke
    // has already painted, and undo would stop halfway.
    if (stroke.tiles.count(key)) continue;
    stroke.tiles.emplace(key, raster ? raster->shared_tile(key) : nullptr);
  }
}

void paint_pixel_dab(App& app, Vec2 point, bool eraser) {
  const float r = dab_radius(app, eraser ? app.eraser_size : app.brush_width);
  const bool to_mask = app.mask_edit_mode;
  // Saving precedes dab_target, which may create the mask, and precedes the painting itself.
  save_tiles_under_dab(app, point, r, to_mask);
  Raster* target = dab_target(app, to_mask);
  if (!target) return;
  const uint32_t color = packed_color(app.current_color);
  // The eraser ignores the stamp and stays round. A stamp dab takes the diameter, a round one the
  // radius.
  if (!eraser && app.brush_stamp) {
    paint_stamp_dab(*target, point, 2.0f * r, color, *app.brush_stamp, false,
                    selection_clip(app));
  } else {
    paint_round_dab(*target, point, r, app.hardness, color, eraser, selection_clip(app));
  }
  mark_revision_without_edit(app, WhyNoEdit::StepAtGestureEnd);
}

void paint_pixel_segment(App& app, Vec2 from, Vec2 to, bool eraser) {
  const float r = dab_radius(app, eraser ? app.eraser_size : app.brush_width);
  const bool to_mask = app.mask_edit_mode;
  const bool stamp = !eraser && app.brush_stamp;
  // Every dab's own tiles are saved: saves spaced wider than the dabs miss
  // tiles that a diagonal segment clips between two saves.
  const std::vector<Vec2> dabs =
      segment_points(from, to, stamp ? std::max(r, 1.0f) : std::max(0.3f * r, 1.0f));
  for (const Vec2& p : dabs) save_tiles_under_dab(app, p, r, to_mask);
  Raster* target = dab_target(app, to_mask);
  if (!target) return;
  const uint32_t color = packed_color(app.current_color);
  for (const Vec2& p : dabs) {
    if (stamp) {
      paint_stamp_dab(*target, p, 2.0f * r, color, *app.brush_stamp, false,
                      selection_clip(app));
    } else {
      paint_round_dab(*target, p, r, app.hardness, color, eraser, selection_clip(app));
    }
  }
  mark_revision_without_edit(app, WhyNoEdit::StepAtGestureEnd);
}

// Ends the stroke and records it. The state is moved out and reset first, so calling this with
// nothing pending only clears the dab point and the airbrush clock.
void commit_raster_stroke(App& app) {
  app.gesture.last_dab_point.reset();
  app.gesture.airbrush_last_deposit.reset();
  StrokeTiles stroke = std::move(app.gesture.stroke_before_tiles);
  app.gesture.stroke_before_tiles = StrokeTiles{};
  if (stroke.empty()) return;
  // The stroke also turned pictures into pixels, which a list of tiles cannot undo, so the step
  // holds the whole document before and after.
  if (stroke.document_before) {
    app.history.push_edit(app.document, Snapshot{*stroke.document_before, app.document,
                                                 std::string(tr("Pixelliser", "Rasterize"))});
    return;
  }
  Layer* layer = layer_with_id(app.document, stroke.layer_id);
  // The layer was removed while the stroke was pending, so there is nothing left to record
  // against.
  if (!layer) return;
  const bool to_mask = stroke.target == PaintTarget::Mask;
  Raster* raster = to_mask ? (layer->mask ? &*layer->mask : nullptr) : &layer->raster;
  // Must run before the comparison below: a tile whose only difference was its alpha then matches
  // its saved copy and is left out of the step.
  if (!to_mask && layer->lock_alpha) restore_locked_alpha(*raster, stroke.tiles);

  PaintTiles edit;
  edit.kind = stroke.kind;
  edit.target = stroke.target;
  edit.layer_id = stroke.layer_id;
  for (auto& [key, before] : stroke.tiles) {
    SharedTile after = raster ? raster->shared_tile(key) : nullptr;
    // The raster clones a saved tile before writing it: the same pointer
    // means untouched, and only a written tile costs a comparison.
    if (after == before) continue;
    if (after && before &&
        std::memcmp(after->bytes.data(), before->bytes.data(), kTileBytes) == 0) {
      continue;
    }
    edit.changes.push_back({key, std::move(before), std::move(after)});
  }
  if (edit.changes.empty()) return;
  app.history.push_edit(app.document, Edit{std::move(edit)});
}

// Commits a pending stroke once the tool or the active layer is no longer the one it began with;
// otherwise the stroke stays open.
void settle_pending_raster_stroke(App& app) {
  const StrokeTiles& stroke = app.gesture.stroke_before_tiles;
  if (stroke.empty()) return;
  const Layer* layer = paint_target_layer(app.document);
  if (app.tool != stroke.tool || !layer || layer->id != stroke.layer_id) {
    commit_raster_stroke(app);
  }
}

void handle_pixel_brush(App& app, const CanvasResponse& r, const FrameInput&,
                        const ViewTransform& view, bool eraser) {
  const std::optional<Vec2> p = paint_doc_point(r, view);
  // The Brush and the Eraser paint a mask through here too: the stroke
  // belongs to the tool that made it.
  const Tool tool = app.tool;
  const PaintKind kind = eraser ? PaintKind::PixelEraser : PaintKind::PixelBrush;
  if (r.dragged) {
    if (r.drag_started && prepare_pixel_press(app, p, PixelPress::PaintsLayerOrMask)) return;
    // A refusal lasts for the rest of the drag. prepare_pixel_press clears the flag at the next
    // drag start.
    if (!p || app.gesture.pixel_press_refused) return;
    // last_dab_point is also empty when a commit interrupted the drag. The stroke then restarts
    // with a single dab instead of a line from the old position.
    if (r.drag_started || !app.gesture.last_dab_point) {
      begin_raster_stroke(app, tool, kind);
      paint_pixel_dab(app, *p, eraser);
      app.gesture.last_dab_point = *p;
      // The first frame of a drag also paints to where the pointer is now:
      // a slow frame may have taken in the whole movement.
      if (!r.drag_started || !r.interact_pos) return;
      const Vec2 now = view.screen_to_doc(*r.interact_pos);
      if (now == *p) return;
      rasterize_pictures_entered(app, *p, now);
      if (app.gesture.pixel_press_refused) return;
      paint_pixel_segment(app, *p, now, eraser);
      app.gesture.last_dab_point = now;
      return;
    }
    // Pictures are made pixels before the segment is painted, or the dabs would land hidden
    // beneath them.
    rasterize_pictures_entered(app, *app.gesture.last_dab_point, *p);
    if (app.gesture.pixel_press_refused) return;
    paint_pixel_segment(app, *app.gesture.last_dab_point, *p, eraser);
    app.gesture.last_dab_point = *p;
    return;
  }
  // A remembered dab point means a stroke is still open, so it is committed even if the frame that
  // reported the stop was not seen here.
  if (app.gesture.last_dab_point || r.drag_stopped) commit_raster_stroke(app);
}

void handle_airbrush(App& app, const CanvasResponse& r, const FrameInput& input,
                     const ViewTransform& view) {
  // Empty between sprays, so it tells the first deposit from later ones. commit_raster_stroke
  // clears it as well.
  std::optional<double>& last = app.gesture.airbrush_last_deposit;
  if (!r.pointer_down) {
    if (last) commit_raster_stroke(app);
    // Only letting go lifts a refusal; until then the held pointer returns early below.
    app.gesture.pixel_press_refused = false;
    return;
  }
  if (app.gesture.pixel_press_refused) return;
  const std::optional<Vec2>& screen = r.interact_pos ? r.interact_pos : r.hover_pos;
  if (!screen) return;
  const Vec2 p = view.screen_to_doc(*screen);
  const double t = input.time;
  // The press is the first deposit: a hold spray lives through no drag.
  if (!last && prepare_pixel_press(app, p, PixelPress::PaintsLayerOrMask)) return;
  if (last && t - *last >= kAirbrushInterval) {
    rasterize_pictures_entered(app, p, p);
    if (app.gesture.pixel_press_refused) return;
  }
  if (!last || t - *last >= kAirbrushInterval) {
    if (!last) begin_raster_stroke(app, Tool::Airbrush, PaintKind::PixelBrush);
    const float radius = dab_radius(app, app.brush_width);
    const bool to_mask = app.mask_edit_mode;
    save_tiles_under_dab(app, p, radius, to_mask);
    if (Raster* target = dab_target(app, to_mask)) {
      const Rgba& c = app.current_color;
      const long alpha = std::clamp(std::lround(c[3] * kAirbrushAlphaScale), 0L, 255L);
      paint_round_dab(*target, p, radius, app.hardness,
                      pack_rgba(c[0], c[1], c[2], static_cast<uint8_t>(alpha)), false,
                      selection_clip(app));
    }
    mark_revision_without_edit(app, WhyNoEdit::StepAtGestureEnd);
    // Set after the saving step, which may commit an older stroke and thereby clear this clock.
    last = t;
  }
  // Asked for even when this frame came too early to deposit, since a motionless pointer may bring
  // no other frame.
  request_repaint_after(kAirbrushInterval);
}

}  // namespace morv
