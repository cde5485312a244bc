// The colour button of the bars and panels and the picker it opens: the
// toolkit's picker, with its side preview labelled in the interface's
// language, and with the frames its hex field needs while it is typed into.
#pragma once

#include "app/ui_text.hpp"

namespace morv {

inline constexpr UiText kPickerCurrentLabel{"Actuelle", "Current"};
inline constexpr UiText kPickerOriginalLabel{"Originale", "Original"};

// A square button showing `color` (straight floats, 4 values with `alpha`,
// else 3) that opens the picker in the popup "picker" of the id scope `id`.
// A click on the original colour in the picker puts it back. Returns whether
// the colour changed in this frame.
bool color_picker_button(const char* id, float* color, bool alpha);

}  // namespace morv
