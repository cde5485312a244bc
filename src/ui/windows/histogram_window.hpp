// The Histogram window's body: the counts of the selected image or of the
// whole canvas, and the Before (hold) button.
#pragma once

namespace morv {

class App;

void histogram_window(App& app);

}  // namespace morv
