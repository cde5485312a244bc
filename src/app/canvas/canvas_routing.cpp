// Sections: input queries and the refusal test · dispatch · Select tool (crop,
// retouch rectangle, ordinary selection) · freehand tools · bucket, cutout,
// eyedropper, hand.
#include "app/canvas/canvas_routing.hpp"

#include <algorithm>
#include <cmath>
#include <optional>
#include <utility>
#include <vector>

#include "app/app.hpp"
#include "app/canvas/background_composite.hpp"
#include "app/commands/command_rules.hpp"
#include "app/document_text.hpp"
#include "app/gestures/area_selection.hpp"
#include "app/gestures/clone_retouch.hpp"
#include "app/gestures/drag_tools.hpp"
#include "app/gestures/eraser.hpp"
#include "app/gestures/image_crop_retouch.hpp"
#include "app/gestures/magic_wand.hpp"
#include "app/gestures/pen_tool.hpp"
#include "app/gestures/raster_painting.hpp"
#include "app/gestures/stroke_capture.hpp"
#include "app/gestures/text_tool.hpp"
#include "app/gestures/transform_handles.hpp"
#include "base/i18n.hpp"
#include "render/compositor.hpp"
#include "render/over_page.hpp"
#include "editing/bucket.hpp"
#include "editing/hit.hpp"

namespace morv {
namespace {

// A click this close to the first point of a polygon lasso closes it, in
// screen points (divided by the zoom to test in document units).
constexpr float kPolygonCloseTolerance = 8.0f;

// The document point of this frame's pointer. The first frame of a drag
// stands for the press, but a drag is recognised only some points after the
// button went down: that frame takes the press's own position, or strokes,
// marquees and picked elements would start where the threshold was crossed.
std::optional<Vec2> doc_point(const CanvasResponse& response, const ViewTransform& view) {
  const std::optional<Vec2>& screen = response.drag_started && response.press_origin
                                          ? response.press_origin
                                          : response.interact_pos;
  if (!screen) return std::nullopt;
  return view.screen_to_doc(*screen);
}

float distance(Vec2 a, Vec2 b) {
  const Vec2 d = a - b;
  return std::sqrt(d.x * d.x + d.y * d.y);
}

// --- Select tool ---

// The end corner of a crop rectangle from `start` towards `p`: with a ratio
// k > 0 the rectangle keeps width / height = k and still covers the pointer.
Vec2 crop_end_corner(Vec2 start, Vec2 p, std::optional<float> ratio) {
  if (!ratio || !(*ratio > 0.0f)) return p;
  const float k = *ratio;
  const Vec2 d = p - start;
  const float h = std::max(std::fabs(d.x) / k, std::fabs(d.y));
  const float w = k * h;
  return {start.x + (d.x >= 0.0f ? w : -w), start.y + (d.y >= 0.0f ? h : -h)};
}

void route_crop(App& app, const CanvasResponse& r, const FrameInput& input, std::optional<Vec2> p) {
  if (r.drag_started) {
    if (p) app.gesture.crop_rect = PointSpan{*p, *p};
  } else if (r.dragged && p && app.gesture.crop_rect) {
    app.gesture.crop_rect->end = crop_end_corner(app.gesture.crop_rect->start, *p, app.crop_ratio);
  }
  if (r.drag_stopped) crop_selected_image(app);
  if (input_escape_pressed(input)) {
    app.crop_mode = false;
    app.gesture.crop_rect.reset();
  }
}

void route_retouch_rect(App& app, const CanvasResponse& r, const FrameInput& input,
                        std::optional<Vec2> p) {
  if (r.drag_started) {
    if (p) app.gesture.retouch_rect = PointSpan{*p, *p};
  } else if (r.dragged && p && app.gesture.retouch_rect) {
    app.gesture.retouch_rect->end = *p;
  }
  if (r.drag_stopped) apply_retouch_rect(app);
  if (input_escape_pressed(input)) {
    app.retouch_mode.reset();
    app.gesture.retouch_rect.reset();
  }
}

// Whether `id` names a page backdrop of the active layer.
bool is_active_page_backdrop(const Document& doc, uint64_t id) {
  const Layer* layer = active_layer_or_none(doc);
  if (!layer) return false;
  const auto stroke = std::find_if(layer->strokes.begin(), layer->strokes.end(),
                                   [id](const Stroke& s) { return s.id == id; });
  return stroke != layer->strokes.end() && is_page_backdrop(*stroke, doc.size);
}

void select_press(App& app, Vec2 p, bool shift) {
  std::optional<uint64_t> hit = hit_test_active_layer(app.document, p);
  // On a page that a backdrop covers, a drag that grabbed it could never
  // start a marquee: it draws one, as on an empty page, until the backdrop
  // is selected (a click selects it).
  if (hit && !app.selection.contains(*hit) && is_active_page_backdrop(app.document, *hit)) {
    hit.reset();
  }
  if (!hit) {
    switch (app.selection_shape) {
      case SelectionShape::Lasso:
        app.gesture.lasso_points = {p};
        break;
      case SelectionShape::PolygonLasso:
        break;  // its points come from clicks
      case SelectionShape::Rectangle:
      case SelectionShape::Ellipse:
      case SelectionShape::Wand:
        app.gesture.marquee = PointSpan{p, p};
        break;
    }
    return;
  }
  // A press on a selected element keeps the selection, so that a group moves.
  if (!app.selection.contains(*hit)) {
    if (!shift) app.selection.clear();
    app.selection.insert(*hit);
  }
  app.gesture.selection_drag = p;
  app.gesture.pending_move_offset = Vec2{};
}

void select_drag(App& app, Vec2 p) {
  if (app.gesture.marquee) {
    app.gesture.marquee->end = p;
  } else if (!app.gesture.lasso_points.empty() && app.selection_shape == SelectionShape::Lasso) {
    app.gesture.lasso_points.push_back(p);
  }
}

void select_drag_handle_or_move(App& app, Vec2 p) {
  if (app.gesture.marquee ||
      (!app.gesture.lasso_points.empty() && app.selection_shape == SelectionShape::Lasso)) {
    select_drag(app, p);
  } else if (app.gesture.selection_drag) {
    snap_selection_drag(app, *app.gesture.selection_drag, p);
  }
}

void select_release(App& app, SelectionMode mode) {
  if (app.gesture.transform_drag) {
    commit_transform_drag(app);
  } else if (app.gesture.marquee) {
    const PointSpan m = *app.gesture.marquee;
    app.gesture.marquee.reset();
    if (app.selection_shape == SelectionShape::Ellipse) {
      select_ellipse(app, m.start, m.end, mode);
    } else {
      select_rectangle(app, m.start, m.end, mode);
    }
  } else if (!app.gesture.lasso_points.empty() &&
             app.selection_shape != SelectionShape::PolygonLasso) {
    select_lasso(app, std::exchange(app.gesture.lasso_points, {}), mode);
  } else {
    commit_selection_drag(app);
  }
  app.gesture.selection_drag.reset();
}

void select_click(App& app, Vec2 p, bool shift, float zoom, SelectionMode mode) {
  switch (app.selection_shape) {
    case SelectionShape::PolygonLasso: {
      const float tolerance = kPolygonCloseTolerance / std::max(zoom, 0.01f);
      const bool closes = app.gesture.lasso_points.size() >= 3 &&
                          distance(p, app.gesture.lasso_points.front()) < tolerance;
      if (closes) {
        select_lasso(app, std::exchange(app.gesture.lasso_points, {}), mode);
      } else {
        app.gesture.lasso_points.push_back(p);
      }
      return;
    }
    case SelectionShape::Wand:
      magic_wand_select(app, p, mode);
      return;
    case SelectionShape::Rectangle:
    case SelectionShape::Ellipse:
    case SelectionShape::Lasso:
      break;
  }
  const std::optional<uint64_t> hit = hit_test_active_layer(app.document, p);
  if (!hit) {
    // A click beside everything drops the selection, the area's mask too.
    if (!shift) {
      app.selection.clear();
      app.pixel_selection_mask.reset();
    }
    return;
  }
  if (!shift) {
    app.selection.clear();
    app.selection.insert(*hit);
  } else if (!app.selection.remove(*hit)) {
    app.selection.insert(*hit);
  }
}

}  // namespace

// --- Input queries and the refusal test ---

bool input_escape_pressed(const FrameInput& input) { return input.keys.pressed(Key::Escape); }

bool canvas_edit_refused(const App& app, const CanvasResponse& response) {
  if (!command_refusal(app, canvas_command(app))) return false;
  if (app.tool == Tool::Eyedropper || app.tool == Tool::Hand || app.tool == Tool::Measure) {
    return false;
  }
  return response.clicked || response.drag_started || response.dragged ||
         (app.tool == Tool::Airbrush && response.pointer_down);
}

// --- Dispatch ---

void route_canvas_pointer(App& app, const CanvasResponse& response, const FrameInput& input,
                          const ViewTransform& view) {
  if (canvas_edit_refused(app, response)) {
    refuse_command(app, canvas_command(app));
    return;
  }
  if (brush_paints_mask(app)) {
    handle_pixel_brush(app, response, input, view, app.tool == Tool::Eraser);
    return;
  }
  switch (app.tool) {
    case Tool::Select:
      route_select_tool(app, response, input, view);
      return;
    case Tool::Brush:
    case Tool::Pencil:
    case Tool::Symmetry:
      route_freehand_tool(app, response, input, view);
      return;
    case Tool::Eraser:
      route_eraser_tool(app, response, view);
      return;
    case Tool::PaintBucket:
      request_bucket_fill(app, response, view);
      return;
    case Tool::Cutout:
      request_cutout(app, response, input, view);
      return;
    case Tool::Eyedropper:
      pick_color_with_eyedropper(app, response, view);
      return;
    case Tool::Hand:
      pan_with_hand(app, response);
      return;
    case Tool::PixelBrush:
    case Tool::PixelEraser:
      handle_pixel_brush(app, response, input, view, app.tool == Tool::PixelEraser);
      return;
    case Tool::Airbrush:
      handle_airbrush(app, response, input, view);
      return;
    case Tool::CloneStamp:
    case Tool::HealingBrush:
      handle_clone_tool(app, response, input, view, app.tool == Tool::HealingBrush);
      return;
    case Tool::Line:
    case Tool::Arrow:
    case Tool::Rectangle:
    case Tool::Ellipse:
    case Tool::Polygon:
    case Tool::Star:
      handle_shape_tool(
          app, response, input, view,
          static_cast<ShapeKind>(static_cast<int>(app.tool) - static_cast<int>(Tool::Line)));
      return;
    case Tool::Dodge:
    case Tool::Burn:
    case Tool::SpongeSaturate:
    case Tool::SpongeDesaturate:
    case Tool::LocalBlur:
    case Tool::LocalSharpen:
      handle_retouch_brush(
          app, response, input, view,
          static_cast<LocalEffect>(static_cast<int>(app.tool) - static_cast<int>(Tool::Dodge)));
      return;
    case Tool::Smudge:
      handle_smudge_tool(app, response, input, view);
      return;
    case Tool::Measure:
      handle_measure_tool(app, response, input, view);
      return;
    case Tool::Gradient:
      handle_gradient_tool(app, response, input, view);
      return;
    case Tool::Pen:
      handle_pen_tool(app, response, view);
      return;
    case Tool::Text:
      if (input_primary_clicked(response)) {
        if (const std::optional<Vec2> p = doc_point(response, view)) text_tool_click(app, *p);
      }
      return;
  }
}

// --- Select tool ---

void route_select_tool(App& app, const CanvasResponse& r, const FrameInput& input,
                       const ViewTransform& view) {
  const bool shift = input.keys.shift;
  const SelectionMode mode = selection_mode_from_keys(shift, input_alt_held(input));
  // Path editing takes the whole frame.
  if (app.gesture.path_edit) {
    handle_path_edit(app, r, input, view);
    return;
  }
  const std::optional<Vec2> p = doc_point(r, view);

  if (input_primary_clicked(r) && input_primary_double_clicked(r) &&
      app.selection_shape == SelectionShape::PolygonLasso && !app.gesture.lasso_points.empty()) {
    std::vector<Vec2> points = std::exchange(app.gesture.lasso_points, {});
    if (points.size() >= 3) select_lasso(app, std::move(points), mode);
    return;
  }
  if (input_primary_clicked(r) && input_primary_double_clicked(r) && p) {
    const std::optional<uint64_t> hit = hit_test_active_layer(app.document, *p);
    if (hit && begin_path_edit(app, *hit)) return;
  }

  if (app.crop_mode) {
    route_crop(app, r, input, p);
    return;
  }
  if (app.retouch_mode) {
    route_retouch_rect(app, r, input, p);
    return;
  }

  if (input_escape_pressed(input) && (app.gesture.marquee || !app.gesture.lasso_points.empty())) {
    app.gesture.marquee.reset();
    app.gesture.lasso_points.clear();
  }
  // The first drag frame is the press; the drag proper starts with the next.
  if (r.drag_started) {
    // The press origin first: the drag is recognised only some points away
    // from it, which may already lie outside the handle.
    const bool grabbed =
        (r.press_origin && grab_transform_handle(app, *r.press_origin, view)) ||
        (r.interact_pos && grab_transform_handle(app, *r.interact_pos, view));
    if (!grabbed && p) select_press(app, *p, shift);
  } else if (r.dragged) {
    if (app.gesture.transform_drag) {
      if (r.interact_pos) drag_transform_handle(app, *r.interact_pos, view, shift);
    } else if (p) {
      select_drag_handle_or_move(app, *p);
    }
  }
  if (r.drag_stopped) select_release(app, mode);
  if (input_primary_clicked(r) && p) select_click(app, *p, shift, view.zoom, mode);
}

// --- Freehand tools ---

void route_freehand_tool(App& app, const CanvasResponse& r, const FrameInput& input,
                         const ViewTransform& view) {
  const std::optional<Vec2> p = doc_point(r, view);
  // The first frame of a drag is a press (at the press point) and a drag (to
  // where the pointer is now): a slow frame may have taken in the whole
  // movement, and a release may follow at once.
  if (r.drag_started && p) press_freehand_stroke(app, *p, input);
  if (r.dragged && r.interact_pos) {
    sample_stroke_point(app, view.screen_to_doc(*r.interact_pos), input);
  }
  if (r.drag_stopped) commit_freehand_stroke(app);
}

// --- Bucket, cutout, eyedropper, hand ---

void request_bucket_fill(App& app, const CanvasResponse& r, const ViewTransform& view) {
  if (!input_primary_clicked(r)) return;
  if (view.rotation != 0.0f) {
    app.set_status(tr("Remets la rotation de la vue à 0° pour le pot de peinture (menu Vue).",
                      "Reset the view rotation to 0° to use the paint bucket (View menu)."));
    return;
  }
  if (!r.interact_pos) return;
  // The fill is taken from what the canvas shows: a photo of the layer
  // under the click becomes its pixels first, or the fill would lie under it.
  const Vec2 p = view.screen_to_doc(*r.interact_pos);
  if (prepare_pixel_press(app, p, PixelPress::PaintsLayer)) return;
  app.gesture.pending_bucket_fill = *r.interact_pos;
  app.frame_output.screenshot_wanted = true;
}

void request_cutout(App& app, const CanvasResponse& r, const FrameInput& input,
                    const ViewTransform& view) {
  if (!input_primary_clicked(r)) return;
  if (view.rotation != 0.0f) {
    app.set_status(tr("Remets la rotation de la vue à 0° pour le détourage (menu Vue).",
                      "Reset the view rotation to 0° to use cutout (View menu)."));
    return;
  }
  if (!r.interact_pos) return;
  app.gesture.pending_cutout = PendingCutout{*r.interact_pos, input_alt_held(input)};
  app.frame_output.screenshot_wanted = true;
}

namespace {

// The colour the canvas shows at a document point: the composite laid over
// the page colour as the canvas lays it (premultiplied, in stored bytes).
std::optional<Rgb> composite_color_at(App& app, Vec2 p) {
  const Size2u size = app.document.size;
  if (!(p.x >= 0.0f && p.y >= 0.0f && p.x < static_cast<float>(size.width) &&
        p.y < static_cast<float>(size.height))) {
    return std::nullopt;
  }
  // A composite being made in the background holds the cache's pictures.
  settle_composite_job(app);
  const auto composite = compose_document(app.compositor_cache, document_text(app), app.document,
                                          app.gesture.text_edit.text_id, std::nullopt);
  if (!composite || !composite->image) return std::nullopt;
  const auto x = static_cast<size_t>(p.x), y = static_cast<size_t>(p.y);
  if (x >= composite->width || y >= composite->height) return std::nullopt;
  const Rgba& page = app.document_background;
  return over_page(composite->image->pixels[y * composite->width + x],
                   Rgb{page[0], page[1], page[2]});
}

}  // namespace

void pick_color_with_eyedropper(App& app, const CanvasResponse& r, const ViewTransform& view) {
  if (!input_primary_clicked(r)) return;
  const std::optional<Vec2> p = doc_point(r, view);
  if (!p) return;
  std::optional<Rgb> picked = pick_stroke_color_at(app.document.layers, *p);
  if (!picked) picked = composite_color_at(app, *p);
  if (!picked) {
    app.set_status(tr("Pas de trait ici (fond).", "No stroke here (background)."));
    return;
  }
  app.current_color = {(*picked)[0], (*picked)[1], (*picked)[2], app.current_color[3]};
  app.set_status(tr("Couleur prélevée.", "Color picked."));
}

void pan_with_hand(App& app, const CanvasResponse& r) {
  if (r.dragged) app.view.pan = app.view.pan + r.drag_delta;
}

}  // namespace morv
