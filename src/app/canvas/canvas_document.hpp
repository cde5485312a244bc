// Step 15 of the canvas frame: the document over the page, then the onion
// skin's ghosts, the moving preview with its snap lines, the stroke and the
// shape being drawn, the frame line and the pixel selection. Textures go
// through the App's TextureStore; nothing here touches the toolkit, so
// tests draw with recording painters.
//
// The drawing reads down from this file, and no file calls back up:
//   canvas_document         the frame: which path draws the page, what goes over it
//   ├ direct_drawing        a plain document element by element
//   │ ├ moving_preview      the dragged selection at its offset
//   │ ├ canvas_text_atlas   the text engine's atlas as a texture
//   │ └ image_textures      placed pictures' textures (image_uploads: over frames)
//   └ canvas_composite      any other document as one composed texture
//     ├ composite_behind    a stroke shown over the lagging texture meanwhile
//     ├ background_composite  the composite made off the frame
//     ├ composite_texture   the composite written whole or in bands
//     └ composite_stamps    what each of those pictures was made from
// The core pieces below them are in render/: canvas_draw (the painter's
// meshes), stroke_textures, compositor, composite_job, raster_ahead and
// laid_strokes.
#pragma once

#include "render/painter.hpp"
#include "render/view_transform.hpp"

namespace morv {

class App;

// `canvas` draws on the whole canvas (the frame line); `content` is the same
// surface clipped to the document's screen box within the canvas. The input
// clock moves the selection's ants; the time of the latest input tells them
// when to rest.
void draw_document_content(App& app, Painter& canvas, Painter& content, const ViewTransform& view,
                           double input_clock_seconds, double last_input_seconds);

// Drops every picture made of the document being replaced: the image
// textures, the composite with what it was composed from, and the onion
// skin's frames.
void drop_document_pictures(App& app);

}  // namespace morv
