// The onion skin of the canvas frame: the animation frames before and after
// the current one, each composed without its page backdrop over nothing and
// tinted red or green at a low alpha, drawn over the current frame, so that
// a frame that covers the page (a template's background, a photo) does not
// hide them and the page around their drawings stays as it is.
#pragma once

#include <cstdint>
#include <string>

#include "model/document.hpp"
#include "render/painter.hpp"
#include "render/view_transform.hpp"

namespace morv {

class App;

// The neighbours' tints, premultiplied in linear light: (255, 140, 140, 90)
// for the previous frame and (140, 255, 140, 70) for the next one.
Rgba onion_previous_tint();
Rgba onion_next_tint();

// "onion_" and the frame index.
std::string onion_texture_name(uint64_t frame_index);

// The fingerprint of what frame `index`'s picture shows: the document size
// and every layer of the frame as the compositor sees it (content, place in
// the stack, clipping, adjustment). Reads no pixel.
uint64_t onion_frame_fingerprint(const Document& document, uint64_t index);

// Pictures of frame indexes the document no longer has are released (all of
// them below two frames); then, with onion_skin set and at least two frames,
// the previous and the next frame are drawn through the view, each from its
// uploaded picture. A picture is rebuilt only when the content of its frame
// changed (its fingerprint) or another document was installed: edits of
// the current frame, a delay being dragged or a held airbrush cost at most
// two fingerprints a frame, and a frame in which the history revision did
// not move costs none. The picture is that frame's layers flattened over
// black with a fresh compositor cache; one that cannot be flattened is
// neither drawn nor kept.
void paint_onion_skin(App& app, Painter& painter, const ViewTransform& view);

// Releases every onion-skin picture.
void drop_onion_pictures(App& app);

}  // namespace morv
