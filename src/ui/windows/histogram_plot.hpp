// The 256 × 100 plot of a colour histogram: translucent red, green and blue
// bars over a dark background. It only draws.
#pragma once

#include "editing/histogram.hpp"

namespace morv {

class App;

// Takes exactly 256 × 100 points of the layout, with no click sensing; the
// area is recorded as "histogram plot".
void histogram_plot(App& app, const ChannelHistogram& histogram);

}  // namespace morv
