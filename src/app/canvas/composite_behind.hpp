// A large page's composite made in the background after a stroke: the frame
// that ends the stroke shows it over the picture the texture holds, as the
// stroke was shown while drawn, and the picture composed off the interface
// thread replaces both once it lands. Composing a long stroke over ten
// photo layers takes tens of milliseconds of every core; the frame takes
// none of it. What each picture was made from is kept in CompositeStamps.
#pragma once

#include <cstdint>
#include <optional>

#include "render/laid_strokes.hpp"
#include "render/painter.hpp"
#include "render/view_transform.hpp"

namespace morv {

class App;

// The stamp of the document as the canvas composes it now; none for a page
// too small to need one.
std::optional<PictureStamp> canvas_picture_stamp(const App& app);

// Starts composing the document in the background when it differs from the
// texture's picture by strokes laid on top alone and bringing the composite
// up to date would take more than a frame should: the texture's picture
// with the strokes over it is shown meanwhile. False when the frame is to
// compose it itself.
bool compose_behind(App& app, uint64_t key);

// While the texture lags behind the document: the strokes laid on its
// picture since, painted over it.
void draw_laid_strokes(App& app, Painter& content, const ViewTransform& view);

}  // namespace morv
