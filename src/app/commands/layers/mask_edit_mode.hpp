// Mask editing (the Pixel brush and eraser paint the active layer's mask
// instead of its pixels) belongs to the layer it was turned on for.
#pragma once

namespace morv {

class App;

// Turns mask editing on for the active layer (recording its id) or off.
void set_mask_edit_mode(App& app, bool on);

// The tool-leave step: mask editing ends when the layer it was turned on for
// is no longer the active one, so a brush on another layer never grows a
// mask there unasked.
void keep_mask_edit_mode_on_its_layer(App& app);

}  // namespace morv
