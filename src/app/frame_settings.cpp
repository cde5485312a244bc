// The stages of the per-frame step that read or write the settings.
#include "app/app.hpp"
#include "app/app_settings.hpp"
#include "app/frame_stages.hpp"
#include "app/key_capture.hpp"

namespace morv {

void capture_rebound_key(App& app, const FrameInput& input) { handle_key_capture(app, input.keys); }

void persist_layers_panel_width(App& app) {
  set_layers_panel_width(app, app.layers_panel_width);
}

}  // namespace morv
