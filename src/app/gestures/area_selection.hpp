// Area selections of the Select tool: a rectangle, an ellipse or a lasso
// selects the elements of the active layer and writes the same area into the
// pixel selection mask, both combined with the current selection by the mode
// of the modifiers. Also the selection's inversion and bounds.
#pragma once

#include <optional>
#include <unordered_set>
#include <vector>

#include "model/types.hpp"
#include "editing/selection_mask.hpp"

namespace morv {

class App;

// Each takes the elements whose box the area meets (the rectangle) or whose
// box centre it holds (the ellipse, the lasso); a page backdrop that is not
// selected yet only when the area holds its whole box. Each takes its two
// corners in any order.
void select_rectangle(App& app, Vec2 start, Vec2 current, SelectionMode mode);
void select_ellipse(App& app, Vec2 start, Vec2 current, SelectionMode mode);
// The closed polygon through the points; with 2 points or fewer it covers
// nothing (Replace then empties both the selection and the mask).
void select_lasso(App& app, std::vector<Vec2> points, SelectionMode mode);

// Merges `ids` into the element selection by `mode`, then reports the count.
void combine_selection(App& app, SelectionMode mode, const std::unordered_set<uint64_t>& ids);

// Drops the selection, the area's pixel mask with the elements, and reports
// it when there was one. Selections are not undo steps.
void deselect(App& app);

// Selects exactly the active layer's elements (those with a box) that were
// not selected, then reports the count; the pixel mask stays as it is.
void invert_selection(App& app);

struct SelectionBounds {
  Vec2 min;
  Vec2 max;
  friend bool operator==(const SelectionBounds&, const SelectionBounds&) = default;
};
// The union of the boxes of the selected elements of the active layer.
std::optional<SelectionBounds> compute_selection_bounds(const App& app);

// Runs the mask update on the App's mask (created when absent), for the
// area [min, max].
void update_app_selection_mask(App& app, Vec2 min, Vec2 max, const MaskCoverage& coverage,
                               SelectionMode mode);

}  // namespace morv
