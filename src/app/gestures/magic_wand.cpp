/*
 * Selects elements by colour from a click: it finds the element hit and a seed colour, then
 * gathers strokes and texts whose colour is close enough. Global scope scans the whole layer,
 * while Contiguous scope spreads from the hit element through touching boxes. The gathered set
 * first changes the element selection, then its boxes update the pixel mask under the same mode.
 */
#include "app/gestures/magic_wand.hpp"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <optional>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "app/app.hpp"
#include "app/commands/elements/selection_rects.hpp"
#include "app/gestures/area_selection.hpp"
#include "base/i18n.hpp"
#include "model/text_geometry.hpp"
#include "editing/hit.hpp"
#include "editing/touching_boxes.hpp"

namespace morv {
namespace {

// The colour under the point: the topmost text item by its unrotated box,
// else the topmost stroke under the point (inside a filled shape too).
std::optional<Rgba> seed_color(const Layer& layer, Vec2 p) {
  // Walked from the back because later items lie on top.
  for (auto it = layer.texts.rbegin(); it != layer.texts.rend(); ++it) {
    const TextBox b = text_item_size(*it);
    if (p.x >= b.x0 && p.x <= b.x1 && p.y >= b.y0 && p.y <= b.y1) return it->color;
  }
  for (auto it = layer.strokes.rbegin(); it != layer.strokes.rend(); ++it) {
    if (stroke_hits(*it, p, 0.0f)) return it->color;
  }
  return std::nullopt;
}

// Each of the four channels is compared on its own and the tolerance is inclusive: with 10, a
// channel of 210 matches 200 but 211 does not.
bool matches(const Rgba& c, const Rgba& seed, int32_t tolerance) {
  for (size_t i = 0; i < 4; ++i) {
    if (std::abs(static_cast<int>(c[i]) - static_cast<int>(seed[i])) > tolerance) return false;
  }
  return true;
}

// The start element joins whatever its colour; the others only when theirs
// is close to the seed.
std::unordered_set<uint64_t> grow_contiguous(const App& app, const Layer& layer, uint64_t start,
                                             const Rgba& seed) {
  // Only strokes and texts have an entry, so an image can join only as the start element.
  std::unordered_map<uint64_t, Rgba> colors;
  for (const Stroke& s : layer.strokes) colors.emplace(s.id, s.color);
  for (const TextItem& t : layer.texts) colors.emplace(t.id, t.color);
  const std::vector<ElementBox> boxes = collect_element_boxes(app);
  const auto own = std::find_if(boxes.begin(), boxes.end(),
                                [&](const ElementBox& b) { return b.id == start; });
  if (own == boxes.end()) return {start};  // an element without a box reaches nothing
  // `candidates` and `ids` run in parallel, with the start at index 0; the indices that come back
  // are looked up in `ids`.
  std::vector<ReachBox> candidates{{own->min, own->max}};
  std::vector<uint64_t> ids{start};
  for (const ElementBox& b : boxes) {
    if (b.id == start) continue;
    auto c = colors.find(b.id);
    // Filtered before the spread, so an element of another colour cannot serve as a bridge between
    // two matching ones.
    if (c == colors.end() || !matches(c->second, seed, app.wand_tolerance)) continue;
    candidates.push_back({b.min, b.max});
    ids.push_back(b.id);
  }
  std::unordered_set<uint64_t> reached;
  for (size_t i : boxes_reached(candidates, 0)) reached.insert(ids[i]);
  return reached;
}

}  // namespace

void magic_wand_select(App& app, Vec2 point, SelectionMode mode) {
  const Layer* layer = active_layer_or_none(app.document);
  const std::optional<uint64_t> start =
      layer ? hit_test_active_layer(app.document, point) : std::nullopt;
  // seed_color is not told which element was hit, so the colour can come from a different one.
  const std::optional<Rgba> seed = start ? seed_color(*layer, point) : std::nullopt;
  if (!seed) {
    app.set_status(tr("Baguette : aucun élément coloré ici.", "Wand: no colored element here."));
    return;
  }
  std::unordered_set<uint64_t> result;
  if (app.wand_scope == WandScope::Contiguous) {
    result = grow_contiguous(app, *layer, *start, *seed);
  } else {
    for (const Stroke& s : layer->strokes) {
      if (matches(s.color, *seed, app.wand_tolerance)) result.insert(s.id);
    }
    for (const TextItem& t : layer->texts) {
      if (matches(t.color, *seed, app.wand_tolerance)) result.insert(t.id);
    }
  }
  combine_selection(app, mode, result);

  std::vector<BoxUnionCoverage::Box> boxes;
  Vec2 min, max;
  // Uses the wand's own picks, not the combined selection, since the mask applies `mode` itself.
  for (const ElementBox& b : collect_element_boxes(app)) {
    if (!result.contains(b.id)) continue;
    // The first box sets the bounds, so the starting values of min and max never widen them.
    if (boxes.empty()) {
      min = b.min;
      max = b.max;
    } else {
      min = {std::fmin(min.x, b.min.x), std::fmin(min.y, b.min.y)};
      max = {std::fmax(max.x, b.max.x), std::fmax(max.y, b.max.y)};
    }
    boxes.push_back({b.min, b.max});
  }
  // Picks without a box leave the mask as it was, although the element selection has already
  // changed.
  if (boxes.empty()) return;
  update_app_selection_mask(app, min, max, BoxUnionCoverage{boxes}, mode);
}

}  // namespace morv
