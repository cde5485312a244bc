// The stages of the per-frame step that read or write the settings.
#include "app/app.hpp"
#include "app/frame_stages.hpp"
#include "app/key_capture.hpp"
#include "app/settings_report.hpp"
#include "prefs/settings_store.hpp"

namespace morv {

void capture_rebound_key(App& app, const FrameInput& input) {
  handle_key_capture(app, input.keys, *app.env);
}

void persist_layers_panel_width(App& app) {
  const float width = app.layers_panel_width;
  report_settings_save(app, update_settings(*app.env, [width](Settings& settings) {
                         settings.layers_panel_width = width;
                       }));
}

}  // namespace morv
