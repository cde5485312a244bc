// The layers panel's scroll region: everything below the command rows
// scrolls up and down in it, by the mouse wheel, the scroll bar or a finger
// dragged across it; it never scrolls sideways.
#pragma once

namespace morv {

class App;

// Opens the region, filling the rest of the panel but `below` points. Its
// widgets are traced under the panel's own window name, the region itself as
// "layers_scroll".
void begin_panel_scroll(App& app, float below = 0.0f);
// Scrolls by a touch drag, pins the sideways scroll and closes the region.
void end_panel_scroll(App& app);

// Called after a clickable row of the region (a name, an element, a history
// step): a finger pressed on it and dragged scrolls the region instead of
// clicking. Widgets that use a drag themselves (sliders, the drag handle,
// the curve editor) never call it and keep their drags.
void let_touch_drag_scroll_through(App& app);

}  // namespace morv
