/*
 * Translates key bindings between enum values and the text of a ShortcutMap, and tells whether a
 * command's shortcut is pressed. The constant tables are indexed by the value of a Key,
 * BindableTool or ShortcutCommand, so their order ties names, ids and defaults together.
 * keybindings_from_settings starts from the defaults and lays each readable entry over them;
 * shortcuts_to_map writes the same texts back. command_shortcut_pressed then compares a command's
 * binding with the input. Nothing here keeps state between calls.
 */
#include "prefs/keybindings.hpp"

namespace morv {
namespace {

// A name's position is its Key's value, so the order must follow the enum. The array's size is
// fixed: a name left out would shift those after it and leave an empty one at the end, which
// parse_key_name would match for empty text.
constexpr std::array<std::string_view, kKeyCount> kKeyNames{"Down",        "Left",
                                                            "Right",       "Up",
                                                            "Escape",      "Tab",
                                                            "Backspace",   "Enter",
                                                            "Space",       "Insert",
                                                            "Delete",      "Home",
                                                            "End",         "PageUp",
                                                            "PageDown",    "Copy",
                                                            "Cut",         "Paste",
                                                            "Colon",       "Comma",
                                                            "Backslash",   "Slash",
                                                            "Pipe",        "Questionmark",
                                                            "OpenBracket", "CloseBracket",
                                                            "Backtick",    "Minus",
                                                            "Period",      "Plus",
                                                            "Equals",      "Semicolon",
                                                            "Quote",       "0",
                                                            "1",           "2",
                                                            "3",           "4",
                                                            "5",           "6",
                                                            "7",           "8",
                                                            "9",           "A",
                                                            "B",           "C",
                                                            "D",           "E",
                                                            "F",           "G",
                                                            "H",           "I",
                                                            "J",           "K",
                                                            "L",           "M",
                                                            "N",           "O",
                                                            "P",           "Q",
                                                            "R",           "S",
                                                            "T",           "U",
                                                            "V",           "W",
                                                            "X",           "Y",
                                                            "Z",           "F1",
                                                            "F2",          "F3",
                                                            "F4",          "F5",
                                                            "F6",          "F7",
                                                            "F8",          "F9",
                                                            "F10",         "F11",
                                                            "F12",         "F13",
                                                            "F14",         "F15",
                                                            "F16",         "F17",
                                                            "F18",         "F19",
                                                            "F20",         "F21",
                                                            "F22",         "F23",
                                                            "F24",         "F25",
                                                            "F26",         "F27",
                                                            "F28",         "F29",
                                                            "F30",         "F31",
                                                            "F32",         "F33",
                                                            "F34",         "F35"};

// These ids are the map's keys: if one is renamed, an entry stored under the old id is no longer
// found and the tool falls back to its default.
constexpr std::array<std::string_view, kBindableToolCount> kToolIds{
    "select",  "brush", "eraser", "line", "arrow",      "rectangle",
    "ellipse", "text",  "bucket", "pen",  "eyedropper", "pan"};

// Runs parallel to kToolIds: "bucket" is at index 8, and so is its key, G.
constexpr std::array<Key, kBindableToolCount> kDefaultToolKeys{
    Key::V, Key::B, Key::E, Key::L, Key::A, Key::R, Key::O, Key::T, Key::G, Key::P, Key::I, Key::H};

constexpr std::array<std::string_view, kShortcutCommandCount> kCommandIds{
    "cmd_export",  "cmd_duplicate", "cmd_invert_selection",
    "cmd_zoom_in", "cmd_zoom_out",  "cmd_zoom_reset"};

constexpr std::array<CommandBinding, kShortcutCommandCount> kDefaultCommands{{
    {Key::E, false},
    {Key::D, false},
    {Key::I, true},
    {Key::Plus, false},
    {Key::Minus, false},
    {Key::Num0, false},
}};

constexpr std::string_view kShiftPrefix = "Shift+";

}  // namespace

// The remainder keeps the index inside the table: a value of kKeyCount, one past the last, wraps
// round to "Down" instead of reading beyond the end.
std::string_view key_name(Key key) { return kKeyNames[static_cast<size_t>(key) % kKeyCount]; }

// The match is exact, case included: "A" is found, "a" gives none. Callers take none as a sign to
// leave the binding as it was.
std::optional<Key> parse_key_name(std::string_view name) {
  for (size_t i = 0; i < kKeyCount; ++i) {
    if (kKeyNames[i] == name) return static_cast<Key>(i);
  }
  return std::nullopt;
}

std::string_view bindable_tool_id(BindableTool tool) {
  return kToolIds[static_cast<size_t>(tool) % kBindableToolCount];
}

std::string_view shortcut_command_id(ShortcutCommand command) {
  return kCommandIds[static_cast<size_t>(command) % kShortcutCommandCount];
}

Keybindings Keybindings::defaults() {
  Keybindings b;
  b.tools = kDefaultToolKeys;
  b.commands = kDefaultCommands;
  return b;
}

Keybindings keybindings_from_settings(const ShortcutMap& shortcuts) {
  // Starting from the defaults means that a missing or unreadable entry needs no handling of its
  // own: the default is simply not overwritten.
  Keybindings b = Keybindings::defaults();
  for (size_t i = 0; i < kBindableToolCount; ++i) {
    auto it = shortcuts.find(std::string(kToolIds[i]));
    if (it == shortcuts.end()) continue;
    // Tools take a bare key name only. "Shift+B" is no key name, so a tool with that text keeps
    // its default.
    if (auto key = parse_key_name(it->second)) b.tools[i] = *key;
  }
  for (size_t i = 0; i < kShortcutCommandCount; ++i) {
    auto it = shortcuts.find(std::string(kCommandIds[i]));
    if (it == shortcuts.end()) continue;
    std::string_view text = it->second;
    bool shift = false;
    // The prefix is case-exact; "Shift+" alone (nothing after it) is no key.
    if (text.size() >= kShiftPrefix.size() && text.starts_with(kShiftPrefix)) {
      // For cmd_export, "Shift+E" becomes E with Shift, while plain "E" becomes E without it.
      // "shift+E" keeps its prefix, matches no name and leaves the default.
      shift = true;
      text.remove_prefix(kShiftPrefix.size());
    }
    // A bad name resets both the key and the Shift flag.
    if (auto key = parse_key_name(text)) b.commands[i] = {*key, shift};
  }
  return b;
}

// Every tool and command is written, those still at their defaults too, so the map holds the whole
// set and reads back as the same bindings.
ShortcutMap shortcuts_to_map(const Keybindings& bindings) {
  ShortcutMap map;
  for (size_t i = 0; i < kBindableToolCount; ++i) {
    map[std::string(kToolIds[i])] = std::string(key_name(bindings.tools[i]));
  }
  for (size_t i = 0; i < kShortcutCommandCount; ++i) {
    const auto& c = bindings.commands[i];
    // The prefix goes first, as keybindings_from_settings expects it: the default for
    // cmd_invert_selection is written as "Shift+I".
    std::string text = c.shift ? std::string(kShiftPrefix) : std::string();
    text += key_name(c.key);
    map[std::string(kCommandIds[i])] = std::move(text);
  }
  return map;
}

// True for the two zoom steps only; resetting the zoom is not among them. command_shortcut_pressed
// hands the answer to input.pressed.
bool shortcut_command_repeats(ShortcutCommand command) {
  return command == ShortcutCommand::ZoomIn || command == ShortcutCommand::ZoomOut;
}

bool command_shortcut_pressed(const Keybindings& bindings, ShortcutCommand command,
                              const KeyInput& input) {
  // Either modifier will do, and without one no command matches, whatever its binding.
  if (!input.ctrl && !input.command) return false;
  const CommandBinding& binding = bindings.command(command);
  const bool repeats = shortcut_command_repeats(command);
  // The binding's Shift flag is not looked at here, so Ctrl with Equals zooms in with or without
  // Shift. Once ZoomIn is bound to another key, the general rule below applies.
  if (command == ShortcutCommand::ZoomIn && binding.key == Key::Plus) {
    // Plus is typed with Shift on many layouts, and Equals is its unshifted key.
    return input.pressed(Key::Plus, repeats) || input.pressed(Key::Equals, repeats);
  }
  if (!input.pressed(binding.key, repeats)) return false;
  return input.shift == binding.shift;
}

}  // namespace morv
