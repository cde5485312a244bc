// Sections: grid · rulers · guides (drawing) · guide step.
#include "app/canvas/rulers_guides.hpp"

#include <cmath>
#include <string>
#include <string_view>
#include <utility>

#include "app/app.hpp"
#include "app/commands/command_rules.hpp"
#include "app/canvas/overlay_emit.hpp"
#include "history/history.hpp"
#include "base/i18n.hpp"
#include "base/num.hpp"
#include "render/ribbon.hpp"

namespace morv {
namespace {

constexpr float kMinTickSpacing = 80.0f;
constexpr float kTickTop = 8.1f;
constexpr float kLabelSize = 9.0f;
// A grid of more lines than this per direction is no use on any screen;
// the cap keeps a tiny step from stalling the frame.
constexpr int kMaxGridLines = 65536;

// 0, step, 2·step … by repeated f32 addition while the value is at most
// `end`, as the line counts are defined; a step that no longer advances the
// value ends the walk.
template <class F>
void walk_steps(float step, float end, F&& each) {
  int n = 0;
  for (float v = 0.0f; v <= end && n < kMaxGridLines; ++n) {
    each(v);
    const float next = v + step;
    if (!(next > v)) break;
    v = next;
  }
}

}  // namespace

Rgba stored_guide_color() { return premultiply_in_linear_light({0, 170, 230, 170}); }

// --- Grid ---

void add_grid(const App& app, const OverlayFrame& frame, OverlayList& out) {
  const float g = app.grid_step;
  if (!app.show_grid || !(g > 0.0f)) return;
  OverlayEmit emit(out, OverlayStep::Grid, intersect_rects(frame.canvas_rect, frame.document_box));
  const ViewTransform& view = frame.view;
  const float w = static_cast<float>(app.document.size.width);
  const float h = static_cast<float>(app.document.size.height);
  walk_steps(g, w, [&](float x) {
    emit.segment(view.doc_to_screen({x, 0.0f}), view.doc_to_screen({x, h}), 1.0f, kGridLine);
  });
  walk_steps(g, h, [&](float y) {
    emit.segment(view.doc_to_screen({0.0f, y}), view.doc_to_screen({w, y}), 1.0f, kGridLine);
  });
}

// --- Rulers ---

float ruler_tick_step(float zoom) {
  const float raw = kMinTickSpacing / std::fmax(zoom, 0.01f);
  const float base = std::pow(10.0f, std::floor(std::log10(raw)));
  const float ratio = raw / base;
  const float step = base * (ratio < 2.0f ? 2.0f : ratio < 5.0f ? 5.0f : 10.0f);
  return std::fmax(step, 1.0f);
}

void add_rulers(const App& app, const OverlayFrame& frame, OverlayList& out) {
  const ViewTransform& view = frame.view;
  if (!app.show_rulers || view.rotation != 0.0f) return;
  const ScreenRect& r = frame.canvas_rect;
  const float b = kRulerBand;
  const Rgba band = frame.dark_theme ? kRulerBandDark : kRulerBandLight;
  const Rgba label = frame.dark_theme ? kRulerLabelDark : kRulerLabelLight;
  OverlayEmit emit(out, OverlayStep::Rulers, r);
  emit.rect(r.min, {r.max.x, r.min.y + b}, 0.0f, 0.0f, band, band);
  emit.rect(r.min, {r.min.x + b, r.max.y}, 0.0f, 0.0f, band, band);
  const float step = ruler_tick_step(view.zoom);
  const auto label_of = [](float v) { return std::to_string(sat_cast<int64_t>(v)); };
  walk_steps(step, static_cast<float>(app.document.size.width), [&](float v) {
    const float x = view.origin.x + view.zoom * v;
    if (!(r.min.x + b <= x && x <= r.max.x)) return;
    emit.segment({x, r.min.y + kTickTop}, {x, r.min.y + b}, 1.0f, kRulerLine);
    emit.text({x + 2.0f, r.min.y + 1.0f}, TextCorner::TopLeft, kLabelSize, label, label_of(v));
  });
  walk_steps(step, static_cast<float>(app.document.size.height), [&](float v) {
    const float y = view.origin.y + view.zoom * v;
    if (!(r.min.y + b <= y && y <= r.max.y)) return;
    emit.segment({r.min.x + kTickTop, y}, {r.min.x + b, y}, 1.0f, kRulerLine);
    emit.text({r.min.x + 1.0f, y + 1.0f}, TextCorner::TopLeft, kLabelSize, label, label_of(v));
  });
  emit.rect(r.min, r.min + Vec2{b, b}, 0.0f, 0.0f, band, band);
  emit.segment({r.min.x, r.min.y + b}, {r.max.x, r.min.y + b}, 1.0f, kRulerLine);
  emit.segment({r.min.x + b, r.min.y}, {r.min.x + b, r.max.y}, 1.0f, kRulerLine);
}

// --- Guides (drawing) ---

void guide_line_on_screen(const ViewTransform& view, float doc_width, float doc_height,
                          OverlayEmit& emit, bool vertical, float position, float width,
                          Rgba color) {
  const Vec2 a = vertical ? Vec2{position, 0.0f} : Vec2{0.0f, position};
  const Vec2 b = vertical ? Vec2{position, doc_height} : Vec2{doc_width, position};
  emit.segment(view.doc_to_screen(a), view.doc_to_screen(b), width, color);
}

void add_guides(const App& app, const OverlayFrame& frame, OverlayList& out) {
  const std::vector<ManualGuide>& guides = app.document.guides;
  if (guides.empty() && !app.gesture.guide_drag.active()) return;
  OverlayEmit emit(out, OverlayStep::Guides, frame.canvas_rect);
  const float w = static_cast<float>(app.document.size.width);
  const float h = static_cast<float>(app.document.size.height);
  const Rgba stored = stored_guide_color();
  for (const ManualGuide& g : guides) {
    guide_line_on_screen(frame.view, w, h, emit, g.vertical, g.pos, 1.0f, stored);
  }
  if (app.gesture.guide_drag.active()) {
    guide_line_on_screen(frame.view, w, h, emit, app.gesture.guide_drag.vertical,
                         app.gesture.guide_drag.position, 1.5f, kDraggedGuide);
  }
}

// --- Guide step ---

namespace {

// A drag starting at screen point p: a new guide from a ruler band (not the
// corner square), or with the Select tool the first guide near p.
bool start_guide_drag(App& app, Vec2 p, const ViewTransform& view) {
  const ScreenRect& r = app.canvas_rect;
  const bool in_top = r.min.y <= p.y && p.y <= r.min.y + kRulerBand;
  const Vec2 q = view.screen_to_doc(p);
  if (in_top && p.x > r.min.x + kRulerBand) {
    app.gesture.guide_drag = {GuideDrag::Kind::New, 0, q.y, false};
    return true;
  }
  if (r.min.x <= p.x && p.x <= r.min.x + kRulerBand && !in_top) {
    app.gesture.guide_drag = {GuideDrag::Kind::New, 0, q.x, true};
    return true;
  }
  if (app.tool != Tool::Select) return false;
  const float tolerance = kGuideGrabTolerance / std::fmax(view.zoom, 0.01f);
  const std::vector<ManualGuide>& guides = app.document.guides;
  for (size_t i = 0; i < guides.size(); ++i) {
    const ManualGuide& g = guides[i];
    if (std::fabs(g.pos - (g.vertical ? q.x : q.y)) <= tolerance) {
      app.gesture.guide_drag = {GuideDrag::Kind::Move, i, g.pos, g.vertical};
      return true;
    }
  }
  return false;
}

void end_guide_drag(App& app) {
  const GuideDrag d = std::exchange(app.gesture.guide_drag, GuideDrag{});
  std::vector<ManualGuide>& guides = app.document.guides;
  const float extent = static_cast<float>(d.vertical ? app.document.size.width
                                                     : app.document.size.height);
  const bool inside = 0.0f <= d.position && d.position <= extent;
  const bool move = d.kind == GuideDrag::Kind::Move;
  // A new guide let go beyond the page is dropped without a word.
  if (!move && (d.kind != GuideDrag::Kind::New || !inside)) return;
  // The guide may be gone with the document it belonged to.
  if (move && d.index >= guides.size()) return;
  // Let go where it was taken: nothing to undo.
  if (move && inside && guides[d.index].pos == d.position) return;
  // A job that began during the drag would land on the document as it was
  // before the guide changed.
  if (refuse_command_on(app, CommandId::Guides, nullptr)) return;
  // One step each, so that taking back another step (a flip, a canvas size)
  // never carries a guide off, and redo brings it back.
  // The step holds the guide list, not a copy of the document.
  ChangeGuides step{guides, guides};
  std::vector<ManualGuide>& after = step.after;
  std::string_view status;
  if (!move) {
    after.push_back({d.vertical, d.position});
    status = tr("Guide ajouté (glisser sur une règle pour le retirer).",
                "Guide added (drag onto a ruler to remove it).");
  } else if (inside) {
    after[d.index].pos = d.position;
  } else {
    after.erase(after.begin() + static_cast<std::ptrdiff_t>(d.index));
    status = tr("Guide supprimé.", "Guide removed.");
  }
  app.history.push_edit(app.document, std::move(step));
  if (!status.empty()) app.set_status(status);
}

}  // namespace

bool run_guide_step(App& app, const CanvasResponse& r, const ViewTransform& view) {
  if (!app.show_rulers || view.rotation != 0.0f) return false;
  if (r.drag_started && !app.gesture.guide_drag.active()) {
    // The drag shows only some points after the press: where the press was
    // decides which band it began in.
    const std::optional<Vec2>& p = r.press_origin ? r.press_origin : r.interact_pos;
    if (!p || !start_guide_drag(app, *p, view)) return false;
    // Refused from the start, so that no guide shows that the release would
    // not keep; the drag's frames are spent here all the same.
    if (refuse_command_on(app, CommandId::Guides, nullptr)) {
      app.gesture.guide_drag = GuideDrag{};
      return true;
    }
  }
  if (!app.gesture.guide_drag.active()) return false;
  if (r.dragged && r.interact_pos) {
    const Vec2 q = view.screen_to_doc(*r.interact_pos);
    app.gesture.guide_drag.position = app.gesture.guide_drag.vertical ? q.x : q.y;
  }
  if (r.drag_stopped) end_guide_drag(app);
  return true;
}

}  // namespace morv
