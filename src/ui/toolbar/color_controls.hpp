// The colour and stroke controls of the tool options bar: the current colour
// (colour button and hexadecimal field), its opacity, the brush kinds, the
// quick, recent and palette colours with extraction from an image, and the
// pressure and stabilization sliders.
#pragma once

#include "model/types.hpp"

namespace morv {

class App;
class BarRow;

// Every control above, in order.
void show_color_and_stroke_controls(BarRow& row);

// The colour button and the hexadecimal field on the current colour.
void hex_color_field(BarRow& row);
float hex_color_field_width();

// One 20 × 20 point swatch of the colour at full opacity, recorded under
// `name`. The caller reads the toolkit's last item (clicks, hover).
struct SwatchResponse {
  bool clicked = false;
  bool secondary_clicked = false;
  bool hovered = false;
};
SwatchResponse color_swatch_button(BarRow& row, const char* name, Rgb color);

// The body of the Style menu: one button per brush kind.
void show_brush_kind_list(App& app);

inline constexpr float kSwatchSize = 20.0f;
inline constexpr float kHexFieldWidth = 78.0f;

}  // namespace morv
