/*
 * Turns one key press into a new binding and keeps bindings distinct by exchange.
 * handle_key_capture picks the pending command or tool and hands it the frame's first press; the
 * capture functions clear the pending state, edit app.keybindings in memory, then save the whole
 * set.
 */
#include "app/key_capture.hpp"

#include <algorithm>
#include <array>

#include "app/app.hpp"
#include "app/app_settings.hpp"
#include "base/i18n.hpp"
#include "prefs/settings_store.hpp"

namespace morv {
namespace {

// Without Shift these stay with their usual commands (undo, copy, paste, …).
constexpr std::array kReservedKeys{Key::OpenBracket, Key::CloseBracket,
                                   Key::C,           Key::N,
                                   Key::O,           Key::P,
                                   Key::S,           Key::V,
                                   Key::X,           Key::Z};

bool is_reserved(const KeyPress& press) {
  return !press.shift &&
         std::find(kReservedKeys.begin(), kReservedKeys.end(), press.key) != kReservedKeys.end();
}

void capture_command(App& app, ShortcutCommand command, const KeyPress& press) {
  // Cleared before any return, so Escape and a reserved key end the capture too. The command was
  // passed by value and outlives the reset.
  app.rebinding_command.reset();
  if (press.key == Key::Escape) return;
  if (is_reserved(press)) {
    app.set_status(platform_shortcut_text(
        tr("Touche réservée à une convention du système (⌘Z/⌘C/⌘V/⌘X/⌘S/⌘O/⌘N/⌘[/⌘]).",
           "Key reserved by a system convention (⌘Z/⌘C/⌘V/⌘X/⌘S/⌘O/⌘N/⌘[/⌘]).")));
    return;
  }
  auto& commands = app.keybindings.commands;
  const size_t index = static_cast<size_t>(command);
  const CommandBinding wanted{press.key, press.shift};
  // The exchange must run before the slot is overwritten, while commands[index] still holds the
  // old binding. With A on K and B on L, giving L to A moves B to K. Pressing A's own key changes
  // nothing.
  for (size_t i = 0; i < commands.size(); ++i) {
    if (i != index && commands[i] == wanted) {
      commands[i] = commands[index];
      break;
    }
  }
  commands[index] = wanted;
  save_shortcuts(app, app.keybindings);
}

void capture_tool(App& app, BindableTool tool, const KeyPress& press) {
  app.rebinding_tool.reset();
  if (press.key == Key::Escape) return;
  auto& tools = app.keybindings.tools;
  const size_t index = static_cast<size_t>(tool);
  // Tools compare and store the key alone: Shift+B binds B.
  for (size_t i = 0; i < tools.size(); ++i) {
    if (i != index && tools[i] == press.key) {
      tools[i] = tools[index];
      break;
    }
  }
  tools[index] = press.key;
  save_shortcuts(app, app.keybindings);
}

}  // namespace

void handle_key_capture(App& app, const KeyInput& input) {
  if (input.presses.empty()) return;
  const KeyPress& press = input.presses.front();
  if (app.rebinding_command) {
    capture_command(app, *app.rebinding_command, press);
  } else if (app.rebinding_tool) {
    capture_tool(app, *app.rebinding_tool, press);
  }
}

void reset_shortcuts_to_defaults(App& app) {
  app.keybindings = Keybindings::defaults();
  save_shortcuts(app, app.keybindings);
}

}  // namespace morv
