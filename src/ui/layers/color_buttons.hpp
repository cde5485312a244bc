// The colour buttons of the layers panel: a swatch that opens the toolkit's
// colour picker. The bytes are shown through floats made afresh every frame
// and written back only in a frame in which the picker reports an edit, so a
// colour nobody touches never changes (no byte → float → byte drift).
#pragma once

#include <array>
#include <cstdint>

#include "model/types.hpp"

namespace morv {

class App;

// Straight RGBA with an alpha bar in the picker. `trace` names the button in
// the widget trace, its open picker "<trace>:picker". Returns whether the bytes changed.
bool rgba_button(App& app, const char* id, const char* trace, Rgba& color);
// Three bytes; anything beside them (a stop's alpha) is left alone.
bool rgb_button(App& app, const char* id, const char* trace, uint8_t* rgb);

// The swatch's side: one frame height.
float color_button_side();

}  // namespace morv
