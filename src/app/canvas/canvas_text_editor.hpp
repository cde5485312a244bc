// The text field floating over the canvas while a text item is edited: it is
// bound to the item's text, so each keystroke changes the document at once,
// and it is the last thing the canvas panel draws.
#pragma once

#include <string_view>

#include "platform/gui/frame_input.hpp"
#include "render/view_transform.hpp"

namespace morv {

class App;
struct TextItem;

inline constexpr float kTextEditorWidth = 260.0f;

// The field's point size: the item's size held to 12…48, whatever the zoom.
float text_editor_font_size(const TextItem& item);
// Rows of the field: 4 at first, one per line beyond.
int text_editor_rows(std::string_view text);

// One frame of the editor (runs inside the canvas window). Escape is taken
// from the frame's own key presses before the field is drawn: the field
// would otherwise revert to its text at activation and lose the typing.
void show_canvas_text_editor(App& app, const FrameInput& input, const ViewTransform& view);

}  // namespace morv
