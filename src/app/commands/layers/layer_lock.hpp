// The lock of a whole layer. A locked layer's elements, pixels, mask and
// element order are changed by no command (keys, menus, the canvas's context
// menu, panels, imports, drops); selecting, copying and reading it stay
// allowed. Every command that would change a layer asks here first, so the
// rule and its message live in one place.
#pragma once

#include "model/document.hpp"

namespace morv {

class App;

// Whether commands must leave this layer's content as it is.
bool layer_refuses_changes(const Layer& layer);

// While a long command runs in the background every layer refuses changes
// (app/long_job.hpp says so). When the layer refuses changes, says so on the status line as an ordinary
// message (the error flag cleared: the user asked, nothing failed) and
// returns true; the command then stops before changing anything. No layer
// refuses nothing: the command's own checks deal with it.
bool refuse_locked_layer(App& app, const Layer* layer);

// The same for the active layer, which most commands change.
bool refuse_locked_active_layer(App& app);

}  // namespace morv
