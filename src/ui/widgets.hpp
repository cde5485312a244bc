// Small pieces shared by the bars and windows: hover texts that the widget
// recorder sees, the bars' vertical separator, and the widths of plain
// widgets, for rows laid out from their right end.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace morv {

class App;

// The hover text of the last item while the pointer rests on it; also on a
// disabled item when `when_disabled`.
void show_hover_text(App& app, std::string_view text, bool when_disabled = false);
// Shows `text` as this frame's hover text, whatever is under the pointer.
void show_tooltip_text(App& app, std::string_view text);
// A button recorded in the widget trace under its label.
bool recorded_button(App& app, std::string_view label);

// A user's text (a name, a file name): the toolkit would take "##" in a
// label for the start of an id and draw only what comes before it, so the
// text is drawn whole beside a widget whose id is the caller's `id`.
// The width of the text as drawn that way:
float user_text_width(std::string_view text);
// A selectable row `width` × `height` points (0: the toolkit's default) that
// shows `text`; `flags` are the toolkit's selectable flags.
bool user_text_selectable(const char* id, std::string_view text, bool selected, int flags = 0,
                          float width = 0.0f, float height = 0.0f);
// A button that shows `text`, at its natural size.
bool user_text_button(const char* id, std::string_view text);

// The toolkit id of the widget the pointer or the keyboard holds (a slider
// being dragged, a field being typed into), 0 when none: a direct change's
// gesture lasts while its widget is held (app/commands/direct_change_steps.hpp).
uint32_t held_widget();

// Space of kVerticalSeparatorWidth points with a vertical line in its middle,
// as tall as a framed widget.
inline constexpr float kVerticalSeparatorWidth = 6.0f;
void vertical_separator();

// A line across the available width in the middle of 6 points of space:
// between the sections of a panel.
void horizontal_separator();

// Widths of the toolkit's own widgets for a text: a label, and a button or
// small button (the text with the frame padding on both sides).
float text_width(std::string_view text);
float button_width(std::string_view label);

// The zoom as the bars show it: zoom × 100 without decimals (ties to even),
// a space and "%": "150 %".
std::string zoom_percent_label(float zoom);

}  // namespace morv
