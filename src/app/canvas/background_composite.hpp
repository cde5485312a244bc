// The canvas's composites made away from the frame: the background
// composite of the document as it is (after a stroke on a large page, or for
// an adjustment that reads the whole page), and the page composed by a long
// job for the document it is about to install.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>

#include "model/document.hpp"
#include "render/composite_job.hpp"
#include "render/compositor.hpp"

namespace morv {

class App;

// Composing the page for `key` failed (out of memory, or the work failed
// otherwise): what the cache held is let go, and the failure is reported
// once for that key.
void composite_failed(App& app, uint64_t key, const JobFailure& why);

// The background composite that ended, its state back in the cache; none
// while it runs, after a failure (reported), and when it was made for a
// document since replaced. `wait` waits for a running one.
std::optional<CompositeJob::Result> landed_composite(App& app, bool wait);

// Waits for the canvas's background composite, if one runs, and gives its
// compositor state back to the cache: for the rare users of the cache that
// need the composite at once (its colour under the pointer).
void settle_composite_job(App& app);

// Starts the canvas's background composite of the document as it is now
// (made on first use); false when it could not start and the frame is to
// compose the page itself.
bool start_composite_job(App& app, uint64_t key);

// The canvas's composite of `document` made in a long job from a fresh
// cache, with text services of the job's own: the compositor state to hand
// to adopt_composed_page once the document is installed, or none when
// there is no page or memory ran out (the canvas then composes it itself).
std::shared_ptr<CompositorCache> compose_page_in_job(const Document& document);
// Takes the pictures of the installed document composed by a job in place
// of the cache's, so that the next frame finds the page made; nothing while
// the canvas's background composite holds the cache's state.
void adopt_composed_page(App& app, CompositorCache&& state);

}  // namespace morv
