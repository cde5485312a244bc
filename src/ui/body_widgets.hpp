// Plain pieces of window, dialog and menu bodies, each recorded for the
// widget trace: a line of text, a button that may hold icon characters, and a
// hover text for a whole row of widgets.
#pragma once

#include <string_view>

namespace morv {

class App;

// The text as one line, aligned with the framed widgets of its row.
void body_text(App& app, std::string_view text);

// `label` as shown (icon characters allowed); `record` names it in the
// widget trace. The toolkit id comes from the label, so rows that repeat one
// push their own id around it.
bool body_button(App& app, std::string_view label, std::string_view record);
// `text` as shown and recorded; `id` ("##…") keeps equal texts apart.
bool body_button_with_id(App& app, std::string_view text, const char* id);

// After EndGroup: the hover text while the pointer is anywhere over the
// group, its own widgets included (a plain item hover test fails there,
// because the widget under the pointer is not the group).
void show_row_hover_text(App& app, std::string_view text);

}  // namespace morv
