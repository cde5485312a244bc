// The body of the Animation window: the frame list with its delays, order
// and deletion, onion skinning, and the two animation exports.
#pragma once

#include <cstddef>

namespace morv {

class App;
struct FrameRequests;

// Draws the body for one frame and carries out what the user did in it.
void animation_window(App& app);

// One row per frame, in list order; the rows' requests go to `requests`.
void animation_frame_strip(App& app, FrameRequests& requests);

// "Frame N" (selected for the current frame), the delay field, "▲", "▼" and
// "🗑". The delay is written straight into the document, held to 20…5000 ms
// (an out-of-range stored value is brought in as the row is drawn).
void animation_frame_row(App& app, size_t index, bool current, size_t count,
                         FrameRequests& requests);

}  // namespace morv
