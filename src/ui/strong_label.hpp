// A label in the interface's strong style (the bold face of the text family),
// for names and headings inside menus and windows.
#pragma once

#include <string_view>

namespace morv {

class App;

// `text` on one line in the strong face (icon characters allowed), recorded
// for the widget trace. Not clickable.
void strong_label(App& app, std::string_view text);

}  // namespace morv
