// The Perspective window's body: four corner rows, Reset and Apply.
#pragma once

#include <string_view>

namespace morv {

class App;

// The corner's name, then its "X" and "Y" sliders (−0.5…0.5), recorded as
// "<name> X" and "<name> Y".
void show_perspective_corner_row(App& app, std::string_view label, int corner);
// "Réinitialiser" / "Reset" and "Appliquer" / "Apply", acting in the frame of
// the click.
void perspective_apply_row(App& app);
void perspective_window(App& app);

}  // namespace morv
