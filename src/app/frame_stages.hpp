// The stages of the per-frame step that other parts of the editor carry out.
// The step calls them in this order; each reads and changes the App.
#pragma once

#include <string>
#include <vector>

#include "app/canvas/canvas_response.hpp"
#include "platform/gui/frame_input.hpp"
#include "platform/gui/native_menu.hpp"

namespace morv {

class App;

// Stage 2 (app/files/autosave.cpp): at most every 30 s, the document goes to
// this editor's recovery copy when the history changed since the last write.
void autosave_recovery_file(App& app);
// Stage 4, while left recovery copies wait (ui/windows/recovery_prompt.cpp):
// the "Session recovery" window and its answers.
void restore_from_recovery(App& app);
// Stage 5: a pending bucket fill or cutout on the arrived screen capture.
void run_screen_capture_requests(App& app, const FrameInput& input);
// Stage 6 (app/native_menu_commands.cpp): Undo, Redo, Cut, Copy, Paste from
// the native menu, every activation waiting in the queue. An App without
// native menu ids leaves the queue unread.
void drain_menu_events(App& app,
                       platform::NativeMenuQueue& queue = platform::NativeMenuQueue::instance());
// Stage 7 when no key is being rebound: the keyboard shortcuts (app/shortcuts.cpp).
void handle_shortcuts(App& app, const FrameInput& input);
// Stage 7 while a key is being rebound: the capture of the next key.
void capture_rebound_key(App& app, const FrameInput& input);
// Stage 8 (app/files/dropped_files.cpp): files dropped on the window, opened by extension.
void open_dropped_files(App& app, const std::vector<std::string>& paths);
// Stage 9, while open: the Resize image / Canvas size dialog.
void show_resize_dialog(App& app);
// Stage 9, while a replacement waits (ui/windows/unsaved_prompt.cpp): the
// unsaved-changes question and its answer; Escape answers Cancel.
void ask_about_unsaved_changes(App& app, const FrameInput& input);

// Stage 11: stores the layers panel width in the settings (written in the
// background; a failure is reported when the write ends).
void persist_layers_panel_width(App& app);

// Stage 11 panel bodies: the top area (ui/toolbar/top_area.cpp), the layers
// panel (ui/layers/layers_panel.cpp), the status bar (ui/footer.cpp) and the
// canvas (app/canvas/canvas_input.cpp), which reads the frame's gestures.
void run_top_area_closure(App& app);
void run_layers_panel_closure(App& app);
void show_footer(App& app);
void run_canvas_panel_closure(App& app, const FrameInput& input);
// Step 14 of the canvas panel (ui/menus/canvas_context_menu.cpp), after its
// selection step: opens the canvas's context menu at the pointer on a
// secondary click or a long touch with the Select tool, draws it while open,
// and closes it on Escape or once the tool is no longer Select.
void show_canvas_context_menu(App& app, const CanvasResponse& response);

}  // namespace morv
