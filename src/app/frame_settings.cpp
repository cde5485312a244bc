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

void persist_layers_panel_width(App& app, bool after_command) {
  const float width = app.layers_panel_width;
  const Status saved = update_settings(
      *app.env, [width](Settings& settings) { settings.layers_panel_width = width; });
  if (after_command) {
    report_settings_save_after_command(app, saved);
  } else {
    report_settings_save(app, saved);
  }
}

}  // namespace morv
