// Rows of "label, then control" in the narrow layers panel: the units of a
// row share one line when they fit at their least widths, otherwise each
// takes a line of its own, its control filling what the label leaves (or the
// next line when even that is too narrow). So no slider is ever squeezed
// below a readable width, whatever the panel's width.
#pragma once

#include <functional>
#include <initializer_list>
#include <string_view>
#include <vector>

namespace morv {

class App;

inline constexpr float kMinSliderWidth = 72.0f;
inline constexpr float kMinDragWidth = 44.0f;

struct RowUnit {
  std::string_view label;  // drawn before the control; none when empty
  float min_width = kMinSliderWidth;
  // The control draws itself `width` points wide (SetNextItemWidth before a
  // slider); a control of fixed size (a colour button) sets min_width to its
  // size and ignores the width.
  std::function<void(float width)> draw;
  bool fixed = false;
};

// A combo box `width` points wide, traced as `trace` and as "<trace>:<face>"
// in the current window (before its list opens and becomes the current
// window). Returns whether the list is open; then EndCombo must follow.
// The least width at which a combo box shows this face text whole.
float combo_width_for(std::string_view face);
bool traced_combo(App& app, const char* id, std::string_view face, float width,
                  std::string_view trace, int flags = 0);

// Labels are traced by their text.
void labelled_row(App& app, const std::vector<RowUnit>& units);
inline void labelled_row(App& app, std::initializer_list<RowUnit> units) {
  labelled_row(app, std::vector<RowUnit>(units));
}

}  // namespace morv
