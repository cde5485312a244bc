// The body of the selection refine window (feather, dilate or contract): the
// radius slider, then Apply and Cancel. The host refines the mask after it.
#pragma once

#include "ui/windows/window_bodies.hpp"

namespace morv {

class App;

void refine_selection_window(App& app, RefineResults& results);

}  // namespace morv
