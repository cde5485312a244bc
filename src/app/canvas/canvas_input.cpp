// The canvas panel's frame. Steps that other parts of the editor fill in
// are named where they run: 8 onion skin (with the document, 15), 9 grid
// (after the document), 12 guides, 14 the Select tool's context click and
// menu, 16 the overlays (with the guides and rulers).
#include "app/canvas/canvas_input.hpp"

#include <algorithm>
#include <array>
#include <cfloat>
#include <cmath>
#include <optional>

#include "app/app.hpp"
#include "app/canvas/canvas_document.hpp"
#include "app/canvas/canvas_overlays.hpp"
#include "app/canvas/canvas_routing.hpp"
#include "app/canvas/canvas_text_editor.hpp"
#include "app/canvas/canvas_view.hpp"
#include "app/canvas/imgui_painter.hpp"
#include "app/canvas/overlay_drawing.hpp"
#include "app/canvas/page_surround.hpp"
#include "app/canvas/rulers_guides.hpp"
#include "app/frame_stages.hpp"
#include "app/gestures/drag_tools.hpp"
#include "app/gestures/gesture_end.hpp"
#include "app/text_field_focus.hpp"
#include "app/view_actions.hpp"
#include "imgui.h"
#include "platform/gui/repaint.hpp"

namespace morv {
namespace {

ImU32 packed(const Rgba& c) { return IM_COL32(c[0], c[1], c[2], c[3]); }
ImVec2 im(Vec2 v) { return ImVec2(v.x, v.y); }

// Step 1: the canvas as one interactive area for all three buttons, and its
// pointer signals.
CanvasResponse allocate_canvas(App& app, const FrameInput& input) {
  const ImVec2 min = ImGui::GetCursorScreenPos();
  const ImVec2 avail = ImGui::GetContentRegionAvail();
  const ImVec2 size(std::max(avail.x, 1.0f), std::max(avail.y, 1.0f));
  ImGui::InvisibleButton("##canvas", size,
                         ImGuiButtonFlags_MouseButtonLeft | ImGuiButtonFlags_MouseButtonRight |
                             ImGuiButtonFlags_MouseButtonMiddle);
  app.canvas_rect = {{min.x, min.y}, {min.x + size.x, min.y + size.y}};
  // Window tests find the canvas by this name.
  app.widget_trace.record_item("canvas");
  const ImGuiIO& io = ImGui::GetIO();
  PointerSample sample;
  if (io.MousePos.x > -FLT_MAX && io.MousePos.y > -FLT_MAX) {
    sample.pos = Vec2{io.MousePos.x, io.MousePos.y};
  }
  for (size_t b = 0; b < 3; ++b) sample.down[b] = io.MouseDown[b];
  // The toolkit's own hover test knows the windows that cover the canvas.
  sample.hovered = ImGui::IsItemHovered();
  sample.primary_click_count = io.MouseClickedCount[0];
  sample.touch = input.touch_pointer;
  sample.time = input.time;
  return app.canvas_pointer.update(sample);
}

// Steps 3, 5, 6 and 7: backdrop, document box, shadow and page.
void paint_backdrop_and_page(App& app, const ViewTransform& view) {
  app.document_screen_box = document_box(view, app.document.size);
  paint_backdrop_and_page(ImGui::GetWindowDrawList(), app.canvas_rect,
                          document_corners(view, app.document.size), app.document_background);
}

// The page's box widened to whole points: the renderer's scissor drops a
// row or column the box covers only in part, and the page's edge row would
// then show without the strokes that cross it (the paint bucket, reading
// the screen, flowed round a stroke through that row).
ScreenRect content_clip(const App& app) {
  const ScreenRect& a = app.document_screen_box;
  const ScreenRect& b = app.canvas_rect;
  return {{std::max(std::floor(a.min.x), b.min.x), std::max(std::floor(a.min.y), b.min.y)},
          {std::min(std::ceil(a.max.x), b.max.x), std::min(std::ceil(a.max.y), b.max.y)}};
}

// The release of a drag and nothing that could begin or extend a gesture.
CanvasResponse gesture_end_only(const CanvasResponse& response) {
  CanvasResponse end;
  end.hovered = response.hovered;
  end.drag_stopped = true;
  end.interact_pos = response.interact_pos;
  end.hover_pos = response.hover_pos;
  end.press_origin = response.press_origin;
  return end;
}

// The overlays' view of the frame. The theme is the one the interface shows
// now (the stored choice may follow the system).
OverlayFrame overlay_frame(const App& app, const CanvasFrame& frame) {
  OverlayFrame out;
  out.view = frame.view;
  out.canvas_rect = app.canvas_rect;
  out.document_box = app.document_screen_box;
  out.hover_pos = frame.response.hover_pos;
  const ImGuiIO& io = ImGui::GetIO();
  if (io.MousePos.x > -FLT_MAX && io.MousePos.y > -FLT_MAX) {
    out.pointer_pos = Vec2{io.MousePos.x, io.MousePos.y};
  }
  const ImVec4 bg = ImGui::GetStyle().Colors[ImGuiCol_WindowBg];
  out.dark_theme = 0.299f * bg.x + 0.587f * bg.y + 0.114f * bg.z < 0.5f;
  return out;
}

// The frame as the canvas's tools see it: a text field that owns the keyboard
// keeps its keys (Escape, Space) from them. Only a frame with keys to hide
// is copied.
const FrameInput& keys_for_tools(const App& app, const FrameInput& input, FrameInput& copy) {
  if (input.keys.presses.empty() && !input.space_down) return input;
  if (!text_field_has_keyboard(app, input)) return input;
  copy = input;
  copy.keys.focus = true;
  copy.keys.presses.clear();
  return copy;
}

}  // namespace

void paint_backdrop_and_page(ImDrawList* list, const ScreenRect& canvas,
                             const std::array<Vec2, 4>& corners, Rgba background,
                             bool leave_hidden) {
  std::array<ImVec2, 4> page;
  for (size_t i = 0; i < 4; ++i) page[i] = im(corners[i]);
  std::array<ImVec2, 4> shadow = page;
  for (ImVec2& p : shadow) p = ImVec2(p.x + kPageShadowOffset, p.y + kPageShadowOffset);
  // The shadow is cut by clip rectangles, which the renderer truncates to
  // whole pixels: exact only where points are pixels.
  const ImVec2 scale = ImGui::GetIO().DisplayFramebufferScale;
  const std::optional<ScreenRect> hole = leave_hidden && scale.x == 1.0f && scale.y == 1.0f
                                             ? hidden_under_page(canvas, corners, background)
                                             : std::nullopt;
  if (!hole) {
    list->AddRectFilled(im(canvas.min), im(canvas.max), packed(kCanvasBackdrop));
    list->AddConvexPolyFilled(shadow.data(), 4, packed(kPageShadow));
    list->AddConvexPolyFilled(page.data(), 4, packed(background));
    return;
  }
  // The backdrop as four bands round the hole; the shadow, offset down and
  // right, shows beside the hole and below it alone.
  const auto band = [&](Vec2 a, Vec2 b) {
    if (a.x < b.x && a.y < b.y) list->AddRectFilled(im(a), im(b), packed(kCanvasBackdrop));
  };
  band(canvas.min, {canvas.max.x, hole->min.y});
  band({canvas.min.x, hole->max.y}, canvas.max);
  band({canvas.min.x, hole->min.y}, {hole->min.x, hole->max.y});
  band({hole->max.x, hole->min.y}, {canvas.max.x, hole->max.y});
  const auto shadow_within = [&](Vec2 a, Vec2 b) {
    if (!(a.x < b.x && a.y < b.y)) return;
    list->PushClipRect(im(a), im(b), true);
    list->AddConvexPolyFilled(shadow.data(), 4, packed(kPageShadow));
    list->PopClipRect();
  };
  shadow_within({hole->max.x, canvas.min.y}, canvas.max);
  shadow_within({canvas.min.x, hole->max.y}, {hole->max.x, canvas.max.y});
  list->AddConvexPolyFilled(page.data(), 4, packed(background));
}

std::optional<ScreenRect> hidden_under_page(const ScreenRect& canvas,
                                            const std::array<Vec2, 4>& corners, Rgba background) {
  // Whole pixels, or the renderer's truncation of the cut shadow's clip
  // would move its edge.
  const auto whole = [](float v) { return v == std::floor(v); };
  if (background[3] != 255 || !whole(canvas.min.x) || !whole(canvas.min.y) ||
      !whole(canvas.max.x) || !whole(canvas.max.y)) {
    return std::nullopt;
  }
  Vec2 lo = corners[0], hi = corners[0];
  for (const Vec2& c : corners) {
    lo = {std::min(lo.x, c.x), std::min(lo.y, c.y)};
    hi = {std::max(hi.x, c.x), std::max(hi.y, c.y)};
  }
  // Upright: every corner on the box's edges.
  for (const Vec2& c : corners) {
    if ((c.x != lo.x && c.x != hi.x) || (c.y != lo.y && c.y != hi.y)) return std::nullopt;
  }
  // The page's smoothed edge reaches half a point in; a whole point in, on
  // whole points (the renderer's scissor keeps whole pixels), the page's
  // colour alone shows.
  const ScreenRect hole{{std::max(std::ceil(lo.x + 1.0f), canvas.min.x),
                         std::max(std::ceil(lo.y + 1.0f), canvas.min.y)},
                        {std::min(std::floor(hi.x - 1.0f), canvas.max.x),
                         std::min(std::floor(hi.y - 1.0f), canvas.max.y)}};
  if (!(hole.min.x < hole.max.x && hole.min.y < hole.max.y)) return std::nullopt;
  return hole;
}

bool space_pan_requested(const FrameInput& input) {
  // A text field with the keyboard takes the Space itself.
  return input.space_down && !input.keys.focus;
}

void show_canvas_panel(App& app, const FrameInput& frame_input) {
  FrameInput copy;
  const FrameInput& input = keys_for_tools(app, frame_input, copy);
  CanvasFrame frame;
  frame.response = allocate_canvas(app, input);
  // Step 2: once the window has been laid out, the page shown whole, the
  // start-up page as much as an installed one: at 100 % a page larger than
  // the window would run off it.
  const ScreenRect& rect = app.canvas_rect;
  bool refit = false;
  if (app.view_centred && app.auto_fit_open) {
    const bool same_size =
        rect.width() == app.auto_fit_rect.width() && rect.height() == app.auto_fit_rect.height();
    if (!(app.view == app.auto_fit_view) || (same_size && ++app.auto_fit_steady_frames >= 2)) {
      app.auto_fit_open = false;
    } else {
      refit = !same_size;
    }
  }
  if ((!app.view_centred || refit) && rect.width() > 1.0f) {
    fit_view_to_canvas(app);
    app.view_centred = true;
    app.auto_fit_rect = rect;
    app.auto_fit_view = app.view;
    app.auto_fit_steady_frames = 0;
  }
  // An idle editor draws no frame: without this, the layout would count as
  // still settling until the next input, and a resize then would refit.
  if (app.view_centred && app.auto_fit_open) request_repaint();
  // Step 4: one mapping for the whole frame.
  frame.view = view_transform_of(app.view, app.canvas_rect);
  paint_backdrop_and_page(app, frame.view);

  // Step 10: the gestures change the view for the next frame.
  if (frame.response.hovered) {
    apply_scroll_and_zoom(app.view, app.canvas_rect.min, input.scroll_delta, input.zoom_factor,
                          frame.response.hover_pos);
  }
  // Step 11.
  frame.pan_frame = space_pan_requested(input);
  if (frame.pan_frame) {
    app.frame_output.cursor = PointerCursor::Grabbing;
    if (frame.response.dragged) app.view.pan = app.view.pan + frame.response.drag_delta;
  }
  // Steps 12 (guides) and 13 run only outside a pan frame, but for the end of
  // a gesture: a stroke drawn before Space went down and released while it
  // is held must still be committed, not lost.
  if (!frame.pan_frame) {
    if (!run_guide_step(app, frame.response, frame.view)) {
      route_canvas_pointer(app, frame.response, input, frame.view);
    }
  } else if (frame.response.drag_stopped) {
    route_canvas_pointer(app, gesture_end_only(frame.response), input, frame.view);
  }
  // After the tool's own answer to Escape (which drops what it cancels):
  // what is left ends as its release would. A text field keeps its Escape.
  if (input_escape_pressed(input) && !input.keys.focus) end_gestures(app);
  // Step 14: a right click first selects what is under it, so that the
  // context menu acts on it (in pan frames too).
  select_under_pointer_on_context_click(app, frame.response, frame.view);
  show_canvas_context_menu(app, frame.response);

  // Step 15, with step 8's ghosts over the current frame.
  ImGuiPainter painter(ImGui::GetWindowDrawList(), app.stroke_drawer);
  const ScreenRect clip = content_clip(app);
  ImGuiClippedPainter content(painter, clip.min, clip.max);
  draw_document_content(app, painter, content, frame.view, input.time, input.last_input_time);
  // The clip above is upright: a rotated page's leaning edges are drawn
  // again over what crossed them.
  painter.close_bracket();
  cover_pasteboard_beside_page(app, document_corners(frame.view, app.document.size));
  // Step 9: the grid over the document, so that an opaque page (every
  // template's background) does not hide it.
  {
    OverlayList grid;
    add_grid(app, overlay_frame(app, frame), grid);
    draw_overlay_shapes(painter, grid);
  }
  // Step 16.
  draw_overlay_shapes(painter, build_canvas_overlays(app, overlay_frame(app, frame)));
  painter.close_bracket();
  // Last: the text editor floats above everything the canvas drew.
  // The field's own keys: its Escape ends the edit.
  show_canvas_text_editor(app, frame_input, frame.view);
}

void run_canvas_panel_closure(App& app, const FrameInput& input) { show_canvas_panel(app, input); }

}  // namespace morv
