// The canvas's direct path: a plain document drawn element by element from
// cached stroke meshes (or device chunks, or textures of each layer's
// strokes) and picture textures, its texts laid out on the text atlas in
// the frame. No pixel of the page is composed.
#pragma once

#include "render/painter.hpp"
#include "render/view_transform.hpp"

namespace morv {

class App;

// Whether the document is drawn element by element this frame: a plain
// document whose meshes and glyph quads the memory budget allows (every
// stroke's mesh is held on the device too, and every text's glyph quads are
// built in the frame), and that did not run out of memory at this canvas key.
bool draws_directly(App& app);

// Where strokes are kept in textures: what redrawing one of the canvas's
// size in batches takes, made ahead (once the canvas has a size).
void prepare_stroke_textures(App& app);

// Every visible layer element by element.
void draw_document_directly(App& app, Painter& content, const ViewTransform& view);

}  // namespace morv
