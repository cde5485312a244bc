// The commands behind the Perspective, LUT and Histogram windows: warping or
// re-colouring the selected images as undoable edits, importing a .cube
// table, the histogram of the selection or the canvas, and the Before (hold)
// preview of the state before the last action.
#pragma once

#include <string>

#include "editing/histogram.hpp"

namespace morv {

class App;

void reset_perspective(App& app);
// Warps the one selected image of the active layer to the corner offsets.
void apply_perspective(App& app);

// The table's name for a file path: the file name without its last extension.
std::string lut_name_from_path(const std::string& path);
// Reads and loads the table at `path` as a long job (progress and Cancel;
// a cancel keeps the table loaded before), reporting in the status line.
void import_lut(App& app, const std::string& path);
// The file dialog, then import_lut; a cancelled dialog does nothing.
void import_lut_from_dialog(App& app);
// One edit per selected image of the active layer, recorded when its long
// job (named "LUT") ends.
void apply_loaded_lut(App& app);

// The histogram source and its counts, recounted only when the source changed.
struct HistogramView {
  const ChannelHistogram* counts = nullptr;  // null: the canvas could not be rendered
  bool whole_canvas = false;
};
HistogramView current_histogram(App& app);

// The Before (hold) button's state in a frame where the window is drawn.
void before_button_frame(App& app, bool held);
// At the start of every frame: gives back the held-back action when the
// button was not held in the previous frame (also when the window was closed).
void settle_before_preview(App& app);

}  // namespace morv
