// Sections: boolean operations · align and distribute · drawing order · pen commit.
#include "app/commands/elements/element_commands.hpp"

#include <algorithm>
#include <cmath>
#include <compare>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "app/app.hpp"
#include "app/commands/command_rules.hpp"
#include "app/commands/document/document_actions.hpp"
#include "app/commands/elements/selection_rects.hpp"
#include "app/jobs/long_job.hpp"
#include "app/memory_guard.hpp"
#include "base/i18n.hpp"
#include "base/labelled.hpp"
#include "base/num.hpp"
#include "editing/pen_path.hpp"

namespace morv {

// --- Boolean operations ---
namespace {

std::string_view boolean_name(BooleanOp op) {
  switch (op) {
    case BooleanOp::Union:
      return tr("Union", "Union");
    case BooleanOp::Subtract:
      return tr("Soustraction", "Subtract");
    case BooleanOp::Intersection:
      return tr("Intersection", "Intersect");
  }
  return {};
}

std::string_view refusal_reason(BooleanOutcome outcome) {
  switch (outcome) {
    case BooleanOutcome::Empty:
      return tr("résultat vide.", "empty result.");
    case BooleanOutcome::Hole:
      return tr("le résultat contiendrait un trou (non pris en charge).",
                "the result would contain a hole (not supported).");
    case BooleanOutcome::TooComplex:
      return tr("les formes se croisent trop pour être combinées.",
                "the shapes cross too often to be combined.");
    case BooleanOutcome::Failed:
    case BooleanOutcome::Rings:
      break;
  }
  return tr("échec du calcul.", "computation failed.");
}

Stroke piece_of(const Stroke& a, const std::vector<Vec2>& ring, uint64_t id) {
  Stroke s;
  s.id = id;
  s.points.reserve(ring.size());
  for (Vec2 p : ring) s.points.push_back({p, a.base_width});
  s.color = a.color;
  s.base_width = a.base_width;
  s.tool = a.tool;
  s.fill = true;
  s.z = a.z;
  s.smooth = true;
  return s;
}

// The two shapes a boolean is computed on, and where the layer held them.
struct BooleanShapes {
  uint64_t layer_id;
  size_t ia, ib;
  Stroke a;  // the subject
  Stroke b;
};

void apply_boolean_result(App& app, BooleanOp op, const BooleanShapes& shapes,
                          const BooleanResult& result) {
  // An empty result or a refused one leaves both shapes in place: removing
  // them would lose the user's work on a result the model cannot hold.
  if (result.outcome != BooleanOutcome::Rings) {
    app.set_status(labelled(boolean_name(op), refusal_reason(result.outcome)));
    return;
  }
  // The job held the document; a layer that no longer holds both shapes
  // where they were takes nothing.
  const Layer* layer = app.document.find_layer(shapes.layer_id);
  if (!layer || std::max(shapes.ia, shapes.ib) >= layer->strokes.size() ||
      layer->strokes[shapes.ia].id != shapes.a.id || layer->strokes[shapes.ib].id != shapes.b.id) {
    return;
  }
  SplitStrokes edit{shapes.layer_id, {{shapes.ia, shapes.a}, {shapes.ib, shapes.b}}, {}};
  edit.added.reserve(result.rings.size());
  for (const auto& ring : result.rings)
    edit.added.push_back(piece_of(shapes.a, ring, app.next_element_id++));
  app.selection.clear();
  for (const Stroke& s : edit.added) app.selection.insert(s.id);
  app.history.push_edit(app.document, std::move(edit));
  app.stroke_mesh_cache.clear();
  app.set_status(std::string(boolean_name(op)) + " " + std::string(tr("appliquée.", "applied.")));
}

}  // namespace

void apply_shape_boolean(App& app, BooleanOp op) {
  if (app.selection.size() != 2) {
    app.set_status(
        tr("Sélectionne exactement 2 formes pleines.", "Select exactly 2 filled shapes."));
    return;
  }
  Layer* layer = active_layer_or_none(app.document);
  if (refuse_command_on(app, CommandId::ShapeBoolean, layer)) return;
  std::vector<size_t> picked;
  if (layer) {
    for (size_t i = 0; i < layer->strokes.size(); ++i) {
      const Stroke& s = layer->strokes[i];
      if (s.fill && app.selection.contains(s.id)) picked.push_back(i);
    }
  }
  if (picked.size() != 2) {
    app.set_status(tr("Sélectionne exactement 2 formes pleines (option « Rempli »).",
                      "Select exactly 2 filled shapes (\"Filled\" option)."));
    return;
  }
  // The lower shape is the subject; on equal z the earlier one in the list.
  size_t ia = picked[0], ib = picked[1];
  if (std::strong_order(layer->strokes[ib].z, layer->strokes[ia].z) < 0) std::swap(ia, ib);
  // Shapes near the bound on the library's work take it about a second, and
  // nothing stops it once called: the call runs as a job, which holds the
  // document meanwhile.
  const std::string name(boolean_name(op));
  start_long_job(
      app, {name, out_of_memory_error(name),
            [op, shapes = BooleanShapes{layer->id, ia, ib, layer->strokes[ia], layer->strokes[ib]}](
                ProgressSpan progress) mutable -> JobApply {
              BooleanResult result = shape_boolean(shape_to_polygon(shapes.a.points),
                                                   shape_to_polygon(shapes.b.points), op);
              if (progress.stopped()) return nullptr;
              progress.report(1, 1);
              return [op, shapes = std::move(shapes), result = std::move(result)](App& app) {
                apply_boolean_result(app, op, shapes, result);
              };
            }});
}

// --- Align and distribute ---
namespace {

struct Span {
  float lo, hi;
};

Span span_of(const ElementRect& r, bool horizontal) {
  return horizontal ? Span{r.x0, r.x1} : Span{r.y0, r.y1};
}

// The target position of each box's centre along one axis: evenly spaced
// between the outermost centres, in centre order (ties keep box order).
std::vector<float> distribute_deltas(const std::vector<ElementRect>& boxes, bool horizontal) {
  const size_t n = boxes.size();
  std::vector<float> centre(n);
  std::vector<size_t> order(n);
  for (size_t i = 0; i < n; ++i) {
    const Span s = span_of(boxes[i], horizontal);
    centre[i] = (s.lo + s.hi) / 2.0f;
    order[i] = i;
  }
  std::stable_sort(order.begin(), order.end(),
                   [&](size_t x, size_t y) { return std::strong_order(centre[x], centre[y]) < 0; });
  const float c0 = centre[order.front()];
  const float step = (centre[order.back()] - c0) / static_cast<float>(n - 1);
  std::vector<float> delta(n);
  for (size_t i = 0; i < n; ++i) {
    delta[order[i]] = c0 + static_cast<float>(i) * step - centre[order[i]];
  }
  return delta;
}

}  // namespace

void align_elements(App& app, AlignMode mode) {
  if (refuse_command(app, CommandId::AlignElements)) return;
  const std::vector<ElementRect> boxes = selected_element_rects(app);
  if (boxes.size() < 2) {
    app.set_status(tr("Sélectionne au moins 2 éléments.", "Select at least 2 elements."));
    return;
  }
  const bool distribute =
      mode == AlignMode::DistributeHorizontally || mode == AlignMode::DistributeVertically;
  if (distribute && boxes.size() == 2) {
    app.set_status(tr("Répartir : au moins 3 éléments.", "Distribute: at least 3 elements."));
    return;
  }
  // nan_min and nan_max pass over coordinates that are not numbers.
  float left = boxes[0].x0, right = boxes[0].x1, top = boxes[0].y0, bottom = boxes[0].y1;
  for (const ElementRect& r : boxes) {
    left = nan_min(left, r.x0);
    right = nan_max(right, r.x1);
    top = nan_min(top, r.y0);
    bottom = nan_max(bottom, r.y1);
  }
  std::vector<float> spread;
  if (distribute) spread = distribute_deltas(boxes, mode == AlignMode::DistributeHorizontally);
  std::vector<ElementDelta> kept;
  for (size_t i = 0; i < boxes.size(); ++i) {
    const ElementRect& r = boxes[i];
    Vec2 d;
    switch (mode) {
      case AlignMode::Left:
        d.x = left - r.x0;
        break;
      case AlignMode::HorizontalCentres:
        d.x = (left + right) / 2.0f - (r.x0 + r.x1) / 2.0f;
        break;
      case AlignMode::Right:
        d.x = right - r.x1;
        break;
      case AlignMode::Top:
        d.y = top - r.y0;
        break;
      case AlignMode::VerticalCentres:
        d.y = (top + bottom) / 2.0f - (r.y0 + r.y1) / 2.0f;
        break;
      case AlignMode::Bottom:
        d.y = bottom - r.y1;
        break;
      case AlignMode::DistributeHorizontally:
        d.x = spread[i];
        break;
      case AlignMode::DistributeVertically:
        d.y = spread[i];
        break;
    }
    if (std::fabs(d.x) > 0.001f || std::fabs(d.y) > 0.001f) kept.push_back({r.id, d});
  }
  const Layer* layer = active_layer_or_none(app.document);
  if (kept.empty() || !layer) return;
  for (const ElementDelta& e : kept) app.stroke_mesh_cache.erase(e.id);
  app.history.push_edit(app.document, AlignElements{layer->id, std::move(kept)});
  app.set_status(tr("Éléments alignés.", "Elements aligned."));
}

// --- Drawing order ---
namespace {

struct Entry {
  uint64_t id;
  double z;
};

bool z_less(const Entry& a, const Entry& b) { return std::strong_order(a.z, b.z) < 0; }

// Forward: the nearest z above, the first listed on ties. Backward: the
// nearest z below, the last listed on ties.
std::optional<Entry> neighbour(const std::vector<Entry>& all, const Entry& self, bool forward) {
  std::optional<Entry> best;
  for (const Entry& e : all) {
    if (e.id == self.id) continue;
    if (forward && e.z > self.z && (!best || e.z < best->z)) best = e;
    if (!forward && e.z < self.z && (!best || e.z >= best->z)) best = e;
  }
  return best;
}

}  // namespace

void reorder_element(App& app, ReorderMode mode) {
  if (app.selection.empty()) return;
  const Layer* layer = active_layer_or_none(app.document);
  if (!layer || refuse_command_on(app, CommandId::Reorder, layer)) return;
  std::vector<Entry> all, picked;
  double zmax = NAN, zmin = NAN;
  for (const auto& [id, z] : layer->element_ids()) {
    all.push_back({id, z});
    zmax = nan_max(zmax, z);
    zmin = nan_min(zmin, z);
    if (app.selection.contains(id)) picked.push_back({id, z});
  }
  std::vector<ZChange> changes;
  switch (mode) {
    case ReorderMode::BringToFront:
    case ReorderMode::SendToBack: {
      const bool front = mode == ReorderMode::BringToFront;
      if (front) {
        std::stable_sort(picked.begin(), picked.end(), z_less);
      } else {
        std::stable_sort(picked.begin(), picked.end(),
                         [](const Entry& a, const Entry& b) { return z_less(b, a); });
      }
      for (size_t i = 0; i < picked.size(); ++i) {
        const double step = static_cast<double>(i + 1);
        changes.push_back({picked[i].id, picked[i].z, front ? zmax + step : zmin - step});
      }
      break;
    }
    case ReorderMode::BringForward:
    case ReorderMode::SendBackward: {
      if (picked.size() != 1) {
        app.set_status(tr("Avancer/Reculer : sélectionne un seul élément.",
                          "Forward/Backward: select a single element."));
        return;
      }
      const Entry self = picked[0];
      const auto other = neighbour(all, self, mode == ReorderMode::BringForward);
      if (!other) return;
      changes = {{self.id, self.z, other->z}, {other->id, other->z, self.z}};
      break;
    }
  }
  if (changes.empty()) return;
  if (mode == ReorderMode::BringToFront) {
    // New elements take next_z: it must stay above what was just raised, or
    // the next shape would be painted underneath. Undo leaves it, like every
    // counter outside the history.
    app.document.next_z = nan_max(app.document.next_z, changes.back().new_z + 1.0);
  }
  app.history.push_edit(app.document, ReorderElements{layer->id, std::move(changes)});
}

// --- Pen commit ---
void commit_pen_path(App& app, bool closed) {
  // The anchors stay: unlocking the layer and committing again loses nothing.
  if (app.gesture.pen_anchors.size() >= 2 && refuse_command(app, CommandId::CommitPenPath)) return;
  std::vector<Anchor> anchors = std::move(app.gesture.pen_anchors);
  app.gesture.pen_anchors.clear();
  if (anchors.size() < 2) return;
  Stroke stroke;
  for (Vec2 p : flatten_pen_path(anchors, closed)) stroke.points.push_back({p, app.brush_width});
  stroke.color = app.current_color;
  stroke.base_width = app.brush_width;
  stroke.tool = StrokeTool::Brush;
  stroke.fill = closed && app.shape_fill;
  stroke.smooth = false;
  stroke.anchors = PenPath{std::move(anchors), closed};
  add_stroke_element(app, std::move(stroke));
}

}  // namespace morv
