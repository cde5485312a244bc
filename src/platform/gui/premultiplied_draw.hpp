// The toolkit's renderer blends straight alpha. Canvas textures, meshes and the
// document text atlas are premultiplied: their draws sit between
// begin_premultiplied_draws and end_premultiplied_draws on the draw list, one
// bracket per run of such draws. Interface text (straight) stays outside.
#pragma once

#include "imgui.h"

namespace morv {

void begin_premultiplied_draws(ImDrawList* list);
void end_premultiplied_draws(ImDrawList* list);

// The callback begin_premultiplied_draws adds, for tests that look for the
// bracket in a draw list.
ImDrawCallback premultiplied_blend_callback();

}  // namespace morv
