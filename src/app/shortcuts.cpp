// The keyboard commands of a frame: decided first from the frame's keys and
// the editor's state as the frame found it (app/shortcut_table.cpp), then
// run here in order. The commands that replace or write the document run
// last, so nothing decided this frame refers to a document already gone.
#include <algorithm>

#include "app/app.hpp"
#include "app/brush_size_range.hpp"
#include "app/commands/document/document_actions.hpp"
#include "app/commands/elements/edit_commands.hpp"
#include "app/commands/elements/element_clipboard.hpp"
#include "app/files/document_replacement.hpp"
#include "app/files/export_png.hpp"
#include "app/files/project_commands.hpp"
#include "app/frame_stages.hpp"
#include "app/gestures/area_selection.hpp"
#include "app/gestures/gesture_end.hpp"
#include "app/shortcut_table.hpp"
#include "app/text_field_focus.hpp"
#include "app/tool_actions.hpp"
#include "app/view_actions.hpp"

namespace morv {
namespace {

// The eraser moves by 2 a step and every other tool changes the brush width by 1; at either end of
// the range a further step does nothing. The tool is read when the step runs, so with the eraser's
// key and ] pressed in one frame, ChooseTool runs first and ] already enlarges the eraser.
void step_size(App& app, float direction) {
  if (app.tool == Tool::Eraser) {
    app.eraser_size = std::clamp(app.eraser_size + 2.0f * direction, kEraserSizeMin, kEraserSizeMax);
  } else {
    app.brush_width = std::clamp(app.brush_width + direction, kBrushWidthMin, kBrushWidthMax);
  }
}

// A dialog layer that is not there: every question counts as cancelled.
class NoFileDialogs final : public FileDialogs {
 public:
  std::optional<std::string> open_file(const std::vector<FileFilter>&) override { return {}; }
  std::optional<std::string> save_file(const std::string&, const std::vector<FileFilter>&) override {
    return {};
  }
  std::optional<std::string> pick_folder() override { return {}; }
};

// Reads the reorder, tool and delta fields only under their own action, as they hold defaults
// otherwise. The switch has no default case, so an action added without a case here would do
// nothing.
void run_command(App& app, const KeyCommand& command) {
  CommandHooks& hooks = app.command_hooks;
  switch (command.action) {
    case KeyAction::Undo:
      app.undo();
      break;
    case KeyAction::Redo:
      app.redo();
      break;
    case KeyAction::Duplicate:
      duplicate_selection(app);
      break;
    case KeyAction::CopyStyle:
      copy_style(app);
      break;
    case KeyAction::Copy:
      copy_selection(app);
      break;
    case KeyAction::PasteStyle:
      paste_style(app);
      break;
    case KeyAction::Cut:
      cut_selection(app);
      break;
    case KeyAction::Delete:
      delete_selection(app);
      break;
    case KeyAction::InvertSelection:
      hooks.invert_selection(app);
      break;
    case KeyAction::Deselect:
      deselect(app);
      break;
    case KeyAction::Reorder:
      hooks.reorder_element(app, command.reorder);
      break;
    case KeyAction::ZoomReset:
      reset_view_zoom(app);
      break;
    case KeyAction::ZoomIn:
      zoom_view_about_center(app, kZoomInFactor);
      break;
    case KeyAction::ZoomOut:
      zoom_view_about_center(app, kZoomOutFactor);
      break;
    case KeyAction::ChooseTool:
      choose_tool(app, command.tool);
      break;
    case KeyAction::CommitPenPath:
      hooks.commit_pen_path(app, false);
      break;
    case KeyAction::ClearPenAnchors:
      // Enter and Escape in the same round queue both pen commands; the commit is queued first, so
      // it still finds the anchors this clears.
      app.gesture.pen_anchors.clear();
      break;
    case KeyAction::MoveSelection:
      // A command earlier in the frame (Delete) may have emptied it.
      if (!app.selection.empty()) hooks.move_selection(app, command.delta);
      break;
    case KeyAction::SizeDown:
      step_size(app, -1.0f);
      break;
    case KeyAction::SizeUp:
      step_size(app, 1.0f);
      break;
  }
}

// Each request is a flag, not a count: three presses of Ctrl+S in one frame save once. The order
// of these tests is the order of execution, whichever key came first.
void run_deferred(App& app, const DeferredCommands& deferred) {
  if (deferred.new_document) {
    request_document_replacement(app, {.kind = DocumentReplacement::Kind::NewSameSize});
  }
  if (deferred.open) request_document_replacement(app, {.kind = DocumentReplacement::Kind::OpenDialog});
  if (deferred.save) save_project(app);
  if (deferred.paste) {
    // Whichever clipboard answers, a stroke still being drawn ends first as
    // its own step.
    end_gestures(app);
    // The image paste is tried only when paste_clipboard returns false, so one Ctrl+V does not
    // paste from both.
    if (!paste_clipboard(app)) app.command_hooks.paste_clipboard_image(app);
  }
  if (deferred.export_png) {
    // export_png takes a reference, so a null app.file_dialogs needs an object to stand in for it.
    NoFileDialogs none;
    export_png(app, app.file_dialogs ? *app.file_dialogs : none, *app.clock);
  }
  if (deferred.print) app.command_hooks.print_via_pdf(app);
}

}  // namespace

// The decision is not made again between commands, so one that depends on state an earlier one can
// change must check it when it runs, as MoveSelection does.
void run_key_decision(App& app, const KeyDecision& decision) {
  for (const KeyCommand& command : decision.immediate) run_command(app, command);
  run_deferred(app, decision.deferred);
}

void handle_shortcuts(App& app, const FrameInput& input) {
  // Wider than the context's selection flag, which counts elements only: with just a pixel area
  // selected, Escape deselects it but the arrow keys move nothing.
  const bool selected = !app.selection.empty() || app.pixel_selection_mask.has_value();
  // While any of these holds, Escape leaves the selection alone.
  const bool escape_busy = gesture_in_progress(app) || app.crop_mode || app.retouch_mode;
  // All the flags are taken before any command runs. The context refers to the App's own
  // keybindings, but the decision holds plain values, so it does not depend on the context
  // afterwards.
  const KeyDecision decision = decide_key_commands(
      input.keys, KeyContext{.bindings = app.keybindings,
                             .pen_anchors = !app.gesture.pen_anchors.empty(),
                             .selection = !app.selection.empty(),
                             .escape_deselects = selected && !escape_busy,
                             .text_field = text_field_has_keyboard(app, input)});
  run_key_decision(app, decision);
}

}  // namespace morv
