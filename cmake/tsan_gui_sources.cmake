# The sources of the GUI library that the ThreadSanitizer build's tables
# (MORV_TSAN_APP_TESTS) link, and no more: each costs the slow sanitizer
# compile on every CI run. A link error in that build ("undefined reference")
# names the file to add here; the release build's linker map lists what a
# test executable pulls in:
#   g++ -o /dev/null <the tables' objects> <test_app's libraries> -Wl,-Map,map.txt
set(MORV_TSAN_GUI_SOURCES
    src/app/app.cpp
    src/app/canvas/canvas_document.cpp
    src/app/canvas/canvas_overlay.cpp
    src/app/canvas/canvas_overlays.cpp
    src/app/canvas/canvas_paint.cpp
    src/app/canvas/canvas_routing.cpp
    src/app/canvas/canvas_selection.cpp
    src/app/canvas/canvas_view.cpp
    src/app/canvas/onion_skin.cpp
    src/app/canvas/pointer_tracker.cpp
    src/app/canvas/rulers_guides.cpp
    src/app/command_hooks.cpp
    src/app/commands/brush_actions.cpp
    src/app/commands/direct_change_steps.cpp
    src/app/commands/document/animation_frames.cpp
    src/app/commands/document/document_actions.cpp
    src/app/commands/document/document_commands.cpp
    src/app/commands/document/history_jump.cpp
    src/app/commands/document/history_steps.cpp
    src/app/commands/elements/edit_commands.cpp
    src/app/commands/elements/element_clipboard.cpp
    src/app/commands/elements/element_commands.cpp
    src/app/commands/elements/named_selections.cpp
    src/app/commands/elements/selection_commands.cpp
    src/app/commands/elements/selection_image_commands.cpp
    src/app/commands/elements/selection_rects.cpp
    src/app/commands/elements/style_preset_actions.cpp
    src/app/commands/elements/text_style.cpp
    src/app/commands/layers/adjustment_controls.cpp
    src/app/commands/layers/layer_commands.cpp
    src/app/commands/layers/layer_group_commands.cpp
    src/app/commands/layers/layer_lock.cpp
    src/app/commands/layers/layer_properties_ops.cpp
    src/app/commands/layers/layer_thumbnails.cpp
    src/app/commands/layers/layers_panel_ops.cpp
    src/app/commands/layers/mask_edit_mode.cpp
    src/app/document_text.cpp
    src/app/files/autosave.cpp
    src/app/files/background_saves.cpp
    src/app/files/clipboard_paste.cpp
    src/app/files/image_import_actions.cpp
    src/app/files/vector_exports.cpp
    src/app/gestures/area_selection.cpp
    src/app/gestures/clone_retouch.cpp
    src/app/gestures/drag_tools.cpp
    src/app/gestures/eraser.cpp
    src/app/gestures/gesture_end.cpp
    src/app/gestures/image_crop_retouch.cpp
    src/app/gestures/magic_wand.cpp
    src/app/gestures/pen_tool.cpp
    src/app/gestures/raster_painting.cpp
    src/app/gestures/stroke_capture.cpp
    src/app/gestures/text_tool.cpp
    src/app/gestures/transform_handles.cpp
    src/app/settings_report.cpp
    src/app/tool_actions.cpp
    src/app/view_actions.cpp
    src/platform/gui/repaint.cpp
)
