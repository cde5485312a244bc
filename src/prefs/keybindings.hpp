// Keyboard shortcut bindings: the logical keys with their stored names, the
// single-key shortcuts of twelve tools and the Ctrl/⌘ shortcuts of six
// commands, their stored form and the test of a command shortcut.
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace morv {

// Logical keys in the order of their names' list (the order is not stored).
enum class Key : uint8_t {
  Down,
  Left,
  Right,
  Up,
  Escape,
  Tab,
  Backspace,
  Enter,
  Space,
  Insert,
  Delete,
  Home,
  End,
  PageUp,
  PageDown,
  Copy,
  Cut,
  Paste,
  Colon,
  Comma,
  Backslash,
  Slash,
  Pipe,
  Questionmark,
  OpenBracket,
  CloseBracket,
  Backtick,
  Minus,
  Period,
  Plus,
  Equals,
  Semicolon,
  Quote,
  Num0,
  Num1,
  Num2,
  Num3,
  Num4,
  Num5,
  Num6,
  Num7,
  Num8,
  Num9,
  A,
  B,
  C,
  D,
  E,
  F,
  G,
  H,
  I,
  J,
  K,
  L,
  M,
  N,
  O,
  P,
  Q,
  R,
  S,
  T,
  U,
  V,
  W,
  X,
  Y,
  Z,
  F1,
  F2,
  F3,
  F4,
  F5,
  F6,
  F7,
  F8,
  F9,
  F10,
  F11,
  F12,
  F13,
  F14,
  F15,
  F16,
  F17,
  F18,
  F19,
  F20,
  F21,
  F22,
  F23,
  F24,
  F25,
  F26,
  F27,
  F28,
  F29,
  F30,
  F31,
  F32,
  F33,
  F34,
  F35,
};
inline constexpr size_t kKeyCount = static_cast<size_t>(Key::F35) + 1;

// The stored and displayed name: "Plus", "0", "A", "F12", ...
std::string_view key_name(Key key);
// Exactly the names of key_name; anything else is none.
std::optional<Key> parse_key_name(std::string_view name);

enum class BindableTool : uint8_t {
  Select,
  Brush,
  Eraser,
  Line,
  Arrow,
  Rectangle,
  Ellipse,
  Text,
  Bucket,
  Pen,
  Eyedropper,
  Pan,
};
inline constexpr size_t kBindableToolCount = 12;

enum class ShortcutCommand : uint8_t {
  Export,
  Duplicate,
  InvertSelection,
  ZoomIn,
  ZoomOut,
  ZoomReset,
};
inline constexpr size_t kShortcutCommandCount = 6;

std::string_view bindable_tool_id(BindableTool tool);           // "select", ...
std::string_view shortcut_command_id(ShortcutCommand command);  // "cmd_export", ...

struct CommandBinding {
  Key key = Key::A;
  bool shift = false;
  friend bool operator==(const CommandBinding&, const CommandBinding&) = default;
};

// Both maps hold every tool and every command by construction (fixed arrays
// indexed by the enums); two entries may share a key when a file says so.
struct Keybindings {
  std::array<Key, kBindableToolCount> tools{};
  std::array<CommandBinding, kShortcutCommandCount> commands{};

  Key& tool_key(BindableTool t) { return tools[static_cast<size_t>(t)]; }
  Key tool_key(BindableTool t) const { return tools[static_cast<size_t>(t)]; }
  CommandBinding& command(ShortcutCommand c) { return commands[static_cast<size_t>(c)]; }
  const CommandBinding& command(ShortcutCommand c) const {
    return commands[static_cast<size_t>(c)];
  }

  static Keybindings defaults();
  friend bool operator==(const Keybindings&, const Keybindings&) = default;
};

// The stored form: stored id → key name ("Shift+" before a command's key
// when Shift is part of it).
using ShortcutMap = std::map<std::string, std::string>;

Keybindings keybindings_from_settings(const ShortcutMap& shortcuts);
// Exactly the 18 ids.
ShortcutMap shortcuts_to_map(const Keybindings& bindings);

// One key press of the frame, with Shift as held for that event.
struct KeyPress {
  Key key = Key::A;
  bool repeat = false;
  bool shift = false;
};

// The keyboard of one frame: presses in event order and the modifier state.
struct KeyInput {
  std::vector<KeyPress> presses;
  bool ctrl = false;
  bool command = false;  // ⌘ / Super
  bool alt = false;
  bool shift = false;
  bool focus = false;  // a widget has the keyboard focus

  // A press of the key in this frame. The auto-repeats of a held key count
  // only with `repeats`: what acts once (a dialog, a tool, a paste) must not
  // act again for as long as its key stays down.
  bool pressed(Key key, bool repeats = false) const {
    for (const auto& p : presses) {
      if (p.key == key && (repeats || !p.repeat)) return true;
    }
    return false;
  }
};

// The zoom steps go on while their keys are held; the other commands act
// once a press.
bool shortcut_command_repeats(ShortcutCommand command);

bool command_shortcut_pressed(const Keybindings& bindings, ShortcutCommand command,
                              const KeyInput& input);

}  // namespace morv
