// The one owner of the gestures held in the App: a drag of any tool, path
// editing and the Pen's anchors, in-place text editing and the pixel stroke
// waiting for its commit. Whatever makes them meaningless (another document,
// another tool, layer or frame, an undo, the window losing focus, Escape)
// ends them here, so that none outlives what it was about.
#pragma once

namespace morv {

class App;

// Ends every gesture: the typed text is recorded as ending the edit records
// it; a drag in progress ends as the release of the pointer would end it,
// through the current tool's own handler, so it commits exactly what that
// release commits (a stroke, a shape, a move, a transform, an erase, a path
// drag, a pixel stroke, a crop or retouch, a guide). Everything else is
// dropped: an unfinished area selection (its mode comes with the release's
// modifiers), the Pen's anchors, path editing, the measurement, the requests
// waiting for a screen capture. The rest of the pointer press reports
// nothing. Call it before the change that ends the gestures: a commit goes
// to the tool, layer and document the gesture was made on.
void end_gestures(App& app);

// Whether any gesture state is held (what end_gestures leaves none of).
bool gesture_in_progress(const App& app);

}  // namespace morv
