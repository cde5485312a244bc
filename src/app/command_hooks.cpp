// The one list of connections from the keyboard and the native menu to the
// commands built elsewhere. An entry that is not connected yet is a no-op.
#include "app/command_hooks.hpp"

#include "app/commands/elements/element_commands.hpp"
#include "app/files/clipboard_paste.hpp"
#include "app/files/vector_exports.hpp"
#include "app/gestures/area_selection.hpp"
#include "app/gestures/transform_handles.hpp"

namespace morv {

CommandHooks default_command_hooks() {
  CommandHooks hooks;
  // The keyboard numbers its requests as the command numbers its modes.
  static_assert(static_cast<int>(ReorderRequest::ToFront) == static_cast<int>(ReorderMode::BringToFront) &&
                static_cast<int>(ReorderRequest::Forward) == static_cast<int>(ReorderMode::BringForward) &&
                static_cast<int>(ReorderRequest::Backward) == static_cast<int>(ReorderMode::SendBackward) &&
                static_cast<int>(ReorderRequest::ToBack) == static_cast<int>(ReorderMode::SendToBack));
  hooks.reorder_element = [](App& app, ReorderRequest r) {
    reorder_element(app, static_cast<ReorderMode>(static_cast<uint8_t>(r)));
  };
  hooks.commit_pen_path = [](App& app, bool closed) { commit_pen_path(app, closed); };
  hooks.invert_selection = [](App& app) { invert_selection(app); };
  hooks.move_selection = [](App& app, Vec2 d) { move_selection(app, d.x, d.y); };
  hooks.paste_clipboard_image = [](App& app) { paste_clipboard_image(app); };
  hooks.print_via_pdf = [](App& app) { print_via_pdf(app); };
  return hooks;
}

}  // namespace morv
