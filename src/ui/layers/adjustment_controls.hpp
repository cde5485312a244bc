// The controls of an adjustment layer (the kind row and its list, the
// parameter rows of the working copy's kind, the free curves' channel row)
// and of a fill layer (its kind, its colour or its gradient stop colours).
// They change the panel's working copy in place and nothing else.
//
// Traced as: the row labels and list entries by their texts; the kind combo
// "adjustment_kind" (and "adjustment_kind:<face text>"); parameter controls "param:<field>" (the field's index in
// its kind); the channel labels by their texts; the fill colour
// "fill_color"; gradient stops "stop:<i>".
#pragma once

#include <cstdint>

#include "model/document.hpp"

namespace morv {

class App;

void show_adjustment_kind_row(App& app, Adjustment& copy);
// The rows of the copy's kind, from the parameter table (none for Preset
// and CurvesFree).
void show_adjustment_params(App& app, Adjustment& copy);
// Four selectable labels; a click makes that channel current.
void show_curve_channel_row(App& app, uint8_t& channel);

// The fill's kind row, then its colour (Solid) or its stop colours.
void show_fill_controls(App& app, LayerFill& copy);

}  // namespace morv
