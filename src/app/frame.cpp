// The per-frame step, App::update: housekeeping first (theme, autosave, the
// wake-up timer), then the answers that arrive asynchronously (recovery,
// screen captures), then the frame's input (native menu, keyboard, dropped
// files, the resize dialog), the tool-leave step, and last the panels.
#include <cmath>
#include <cstdio>
#include <vector>

#include "app/app.hpp"
#include "app/app_settings.hpp"
#include "app/commands/document/history_limit.hpp"
#include "app/commands/layers/mask_edit_mode.hpp"
#include "app/commands/pixels/image_look_commands.hpp"
#include "app/document_text.hpp"
#include "app/files/autosave.hpp"
#include "app/files/export_preview.hpp"
#include "app/frame_stages.hpp"
#include "app/gestures/gesture_end.hpp"
#include "app/gestures/raster_painting.hpp"
#include "app/gestures/text_tool.hpp"
#include "app/menu_escape.hpp"
#include "app/settings_report.hpp"
#include "app/text_field_focus.hpp"
#include "imgui.h"
#include "platform/gui/repaint.hpp"
#include "platform/gui/theme.hpp"

namespace morv {
namespace {

// An idle window still runs the step this often, so a pending change reaches
// the recovery file without any input.
constexpr double kIdleRepaintSeconds = 30.0;

void apply_theme(App& app) {
  if (app.applied_theme == app.theme_choice) return;
  bool dark = true;
  switch (app.theme_choice) {
    case ThemeChoice::Dark:
      dark = true;
      break;
    case ThemeChoice::Light:
      dark = false;
      break;
    case ThemeChoice::System:
      dark = platform::system_theme() == platform::SystemTheme::Dark;
      break;
  }
  if (dark) {
    ImGui::StyleColorsDark();
  } else {
    ImGui::StyleColorsLight();
  }
  app.applied_theme = app.theme_choice;
}

void leave_tools(App& app) {
  if (app.tool != Tool::Text && app.gesture.text_edit.active()) end_text_edit(app);
  if (app.tool != Tool::Measure) app.gesture.measurement.reset();
  // An Eraser drag cut short by a tool change would keep its marked elements
  // hidden on the canvas.
  if (app.tool != Tool::Eraser) {
    app.gesture.eraser_marks.clear();
    app.gesture.eraser_path.clear();
  }
  // Before the mask mode may end: the stroke commits to the target it painted.
  settle_pending_raster_stroke(app);
  keep_mask_edit_mode_on_its_layer(app);
}

void show_panels_of_frame(App& app, const FrameInput& input) {
  app.tool_options.touch_pointer = input.touch_pointer;
  const float width =
      show_panels(app.panel_layout, app.layers_panel_width,
                  {[&] { run_top_area_closure(app); }, [&] { run_layers_panel_closure(app); },
                   [&] { show_footer(app); }, [&] { run_canvas_panel_closure(app, input); }});
  app.widget_trace.write_trace(*app.env);
  if (std::fabs(width - app.layers_panel_width) > 0.5f) {
    app.layers_panel_width = width;
    app.layers_panel_width_unsaved = true;
  }
  // Never written during a drag of the panel's edge.
  if (app.layers_panel_width_unsaved && !input.any_pointer_down()) {
    persist_layers_panel_width(app);
    app.layers_panel_width_unsaved = false;
  }
}

// Escape goes to the nearest thing the user is in: a focused text field
// keeps it (abandoning a rename must not cancel a filter), then an open menu
// or popup, then the floating window in front, and only then the long job.
// A spent Escape neither ends a gesture nor drops the selection behind it.
bool spend_escape(App& app, const FrameInput& input) {
  if (text_field_has_keyboard(app, input)) return false;
  if (close_menu_or_popup_on_escape()) return true;
  if (close_front_window_on_escape()) return true;
  return cancel_long_job(app);
}

}  // namespace

void App::update(const FrameInput& frame_input) {
  FrameInput without_escape;
  const bool escape_used =
      frame_input.keys.pressed(Key::Escape) && spend_escape(*this, frame_input);
  if (escape_used) {
    without_escape = frame_input;
    std::erase_if(without_escape.keys.presses,
                  [](const KeyPress& press) { return press.key == Key::Escape; });
  }
  const FrameInput& input = escape_used ? without_escape : frame_input;
  // The cursor is asked for anew by every frame; a wanted screenshot stays
  // wanted until it is answered.
  frame_output.cursor.reset();
  // From the first stage on: the recovery window (stage 4) is traced too.
  widget_trace.begin_frame();
  apply_theme(*this);
  // Before anything may change the document: a finished job's edit lands
  // under the frame's other commands, as it would have when it ran at once.
  poll_long_job(*this);
  count_frame_holding_freed(*this);
  if (status.notice_revision && *status.notice_revision != history.revision) status = {};
  poll_export_preview(*this);
  collect_settings_writes(*this);
  settle_before_preview(*this);
  // While Before (hold) keeps the last action undone, nothing may record an
  // edit over it or save the undone state.
  const bool previewing = before_preview_active;
  // The question about unsaved changes is modal: no key acts behind it.
  const bool asking = pending_replacement.has_value();
  if (!previewing) autosave_recovery_file(*this);
  request_repaint_after(kIdleRepaintSeconds);
  if (input.focus_lost) end_gestures(*this);
  if (recovery.pending()) restore_from_recovery(*this);
  run_screen_capture_requests(*this, input);
  if (!previewing && !asking) drain_menu_events(*this);
  // While a text field owns the keyboard no shortcut acts: Ctrl/⌘ + Z undoes
  // the typing, not the document.
  if (rebinding_command || rebinding_tool) {
    capture_rebound_key(*this, input);
  } else if (!previewing && !asking) {
    handle_shortcuts(*this, input);
  }
  if (!input.dropped_files.empty()) open_dropped_files(*this, input.dropped_files);
  if (resize_dialog) show_resize_dialog(*this);
  if (pending_replacement) ask_about_unsaved_changes(*this, input);
  leave_tools(*this);
  show_panels_of_frame(*this, input);
  // After the canvas: drawing the texts is what finds their fonts.
  report_unreadable_fonts(*this);
  report_history_limit(*this);
}

bool App::on_exit() {
  frame_output.close_wanted = false;
  const Status kept = recovery_on_exit(*this);
  if (kept || close_without_copy) {
    // The window goes: the status line is no longer seen.
    if (auto failure = flush_settings(*this)) {
      std::fprintf(stderr, "%s\n", settings_save_failure(*failure).c_str());
    }
    return true;
  }
  close_keep_error = kept.error();
  pending_replacement = DocumentReplacement{.kind = DocumentReplacement::Kind::Close};
  return false;
}

}  // namespace morv
