// Composition commands and the gradient of the Select tool's selection.
#include "app/selection_commands.hpp"

#include <algorithm>
#include <limits>
#include <string>

#include "app/app.hpp"
#include "i18n.hpp"

namespace morv {
namespace {

struct Bounds {
  float minx = std::numeric_limits<float>::infinity();
  float miny = std::numeric_limits<float>::infinity();
  float maxx = -std::numeric_limits<float>::infinity();
  float maxy = -std::numeric_limits<float>::infinity();
};

// The shape's extent with half of each point's width around it: the outline a
// filled shape paints reaches that far.
Bounds stroke_bounds(const Stroke& stroke) {
  Bounds b;
  for (const StrokePoint& p : stroke.points) {
    const float half = p.width * 0.5f;
    b.minx = std::min(b.minx, p.pos.x - half);
    b.miny = std::min(b.miny, p.pos.y - half);
    b.maxx = std::max(b.maxx, p.pos.x + half);
    b.maxy = std::max(b.maxy, p.pos.y + half);
  }
  return b;
}

Gradient gradient_over(const Bounds& b, GradientKind kind, Rgba color) {
  const float cx = (b.minx + b.maxx) * 0.5f;
  const float cy = (b.miny + b.maxy) * 0.5f;
  Gradient g;
  g.kind = kind;
  g.from = kind == GradientKind::Linear ? Vec2{b.minx, cy} : Vec2{cx, cy};
  g.to = {b.maxx, cy};
  g.stops = {GradientStop{0.0f, color}, GradientStop{1.0f, Rgba{255, 255, 255, color[3]}}};
  return g;
}

}  // namespace

void apply_gradient_to_selection(App& app, GradientKind kind) {
  size_t count = 0;
  if (Layer* layer = active_layer_or_none(app.document); layer && !app.selection.empty()) {
    for (Stroke& stroke : layer->strokes) {
      if (!stroke.fill || stroke.points.empty() || !app.selection.contains(stroke.id)) continue;
      stroke.gradient = gradient_over(stroke_bounds(stroke), kind, app.current_color);
      ++count;
    }
  }
  if (count == 0) {
    app.set_status(tr("Sélectionne au moins une forme pleine (Rempli).",
                      "Select at least one filled shape (Filled)."));
    return;
  }
  // A style change is not an undo step, but the autosave and the
  // unsaved-changes test must still see it.
  ++app.history.revision;
  app.stroke_mesh_cache.clear();
  app.set_status(std::string(tr("Dégradé appliqué à", "Gradient applied to")) + " " +
                 std::to_string(count) + " " + std::string(tr("forme(s).", "shape(s).")));
}

}  // namespace morv
