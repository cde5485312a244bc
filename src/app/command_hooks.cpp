// The one list of connections from the keyboard and the native menu to the
// commands built elsewhere. An entry that is not connected yet is a no-op.
#include "app/command_hooks.hpp"

namespace morv {

CommandHooks default_command_hooks() {
  CommandHooks hooks;
  hooks.reorder_element = [](App&, ReorderRequest) {};
  hooks.commit_pen_path = [](App&, bool) {};
  hooks.invert_selection = [](App&) {};
  hooks.move_selection = [](App&, Vec2) {};
  hooks.paste_clipboard_image = [](App&) {};
  hooks.print_via_pdf = [](App&) {};
  return hooks;
}

}  // namespace morv
