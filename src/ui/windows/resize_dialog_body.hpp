// The body of the Resize image / Canvas size window: the two side fields with
// their proportional link, the scale buttons or the anchor grid, and the
// Cancel and Apply buttons. What it decides is left in the fields it is given.
#pragma once

#include <cstdint>
#include <optional>

#include "app/commands/document/resize_dialog.hpp"

namespace morv {

class App;

// One frame of the body; `app` only records the widgets.
void resize_canvas_dialog(App& app, ResizeDialogFields& fields);

// Its rows, top to bottom.
void resize_dialog_size_row(App& app, ResizeDialogFields& fields);
void resize_dialog_scale_row(App& app, ResizeDialogFields& fields);
// The column clicked in this row, if any: the caller moves the anchor once
// the whole grid is drawn, so that every frame shows exactly one mark.
std::optional<uint8_t> resize_dialog_anchor_row(App& app, const ResizeDialogFields& fields,
                                                uint8_t row);
void resize_dialog_buttons(App& app, ResizeDialogFields& fields);

}  // namespace morv
