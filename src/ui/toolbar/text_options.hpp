// The Text tool's options: the style of new text, which also restyles the
// text being edited or the one selected text item, and the font picker with
// the installed families.
#pragma once

#include <string_view>
#include <vector>

namespace morv {

class App;
class BarRow;

void show_text_options(BarRow& row);

// The body of the font combo box: the built-in entry, then the filtered
// family list. A pick is carried out at once (app/commands/elements/text_style.hpp).
void font_picker_popup(App& app);
// The rows of the family list (at most kMaxFontRows, already filtered);
// true when one was picked.
bool show_font_list(App& app, const std::vector<std::string_view>& rows);

inline constexpr float kFontFilterWidth = 100.0f;
inline constexpr float kFontComboWidth = 170.0f;
inline constexpr float kFontListMaxHeight = 220.0f;

}  // namespace morv
