// A large page's composite made in the background after a stroke: the frame
// that ends the stroke shows it over the picture the texture holds, as the
// stroke was shown while drawn, and the picture composed off the interface
// thread replaces both once it lands. Composing a long stroke over ten
// photo layers takes tens of milliseconds of every core; the frame takes
// none of it.
#pragma once

#include <optional>

#include "render/laid_strokes.hpp"
#include "render/painter.hpp"
#include "render/view_transform.hpp"

namespace morv {

class App;

// What the canvas's composite texture and its background composite were
// made from, kept only for a page where composing a stroke could hold a
// frame (none otherwise).
struct CompositeBehind {
  // The picture the texture holds whole, and the one still being written
  // into it in bands.
  std::optional<PictureStamp> shown;
  std::optional<PictureStamp> writing;
  // What the last background composite started from; `for_strokes` when it
  // was started for strokes laid on the shown picture, whose result is shown
  // only while the document still holds it (a whole-page adjustment's
  // shows whatever lands, as it always did).
  std::optional<PictureStamp> job;
  bool job_for_strokes = false;
};

// The stamp of the document as the canvas composes it now; none for a page
// too small to need one.
std::optional<PictureStamp> canvas_picture_stamp(const App& app);

// Starts composing the document in the background when it differs from the
// texture's picture by strokes laid on top alone and bringing the composite
// up to date would take more than a frame should: the texture's picture
// with the strokes over it is shown meanwhile. False when the frame is to
// compose it itself.
bool compose_behind(App& app, uint64_t key);

// Notes a background composite started for another reason (a whole-page
// adjustment), so that what it lands is known.
void note_composite_job_started(App& app);

// What the composite that just landed was made from, and whether it may be
// shown: a stroke composite is not once the document no longer holds what
// it was made from (an undo while it ran); the frame then composes anew
// from the state it gave back.
struct LandedPicture {
  bool show = true;
  std::optional<PictureStamp> from;
};
LandedPicture landed_picture(App& app);

// The texture now holds (or is being written with) the picture of `from`;
// none when that is not known.
void note_picture_written(App& app, std::optional<PictureStamp> from);
// Once the texture holds the picture being written whole.
void note_writing_done(App& app);
// The texture went or holds something unknown.
void forget_composite_pictures(App& app);

// While the texture lags behind the document: the strokes laid on its
// picture since, painted over it.
void draw_laid_strokes(App& app, Painter& content, const ViewTransform& view);

}  // namespace morv
