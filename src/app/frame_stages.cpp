// Stages whose work is not part of the editor yet: each does nothing, so the
// step keeps its order and the frame runs.
#include "app/frame_stages.hpp"

#include "app/app.hpp"

namespace morv {

void run_screen_capture_requests(App&, const FrameInput&) {}
void show_resize_dialog(App&) {}

}  // namespace morv
