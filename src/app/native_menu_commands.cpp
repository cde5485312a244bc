// The native Edit menu's five items, taken from the process-wide queue once
// per frame. Every waiting activation runs (two Undo clicks before a frame
// undo twice), and every one is consumed, matched or not.
#include <string>
#include <vector>

#include "app/app.hpp"
#include "app/commands/elements/edit_commands.hpp"
#include "app/commands/elements/element_clipboard.hpp"
#include "app/frame_stages.hpp"

namespace morv {
namespace {

// An item the layer left without an identifier must not match an event that
// carries none.
bool same_item(const std::string& event, const std::string& id) {
  return !id.empty() && event == id;
}

void run_menu_item(App& app, const NativeMenuIds& ids, const std::string& event) {
  if (same_item(event, ids.undo)) {
    app.undo();
  } else if (same_item(event, ids.redo)) {
    app.redo();
  } else if (same_item(event, ids.cut)) {
    cut_selection(app);
  } else if (same_item(event, ids.copy)) {
    copy_selection(app);
  } else if (same_item(event, ids.paste)) {
    if (!paste_clipboard(app)) app.command_hooks.paste_clipboard_image(app);
  }
}

}  // namespace

void drain_menu_events(App& app, platform::NativeMenuQueue& queue) {
  if (!app.native_menu_ids) return;
  // A copy: the commands below may change the App.
  const NativeMenuIds ids = *app.native_menu_ids;
  std::vector<std::string> events;
  while (auto event = queue.try_pop()) events.push_back(std::move(*event));
  for (const std::string& event : events) run_menu_item(app, ids, event);
}

}  // namespace morv
