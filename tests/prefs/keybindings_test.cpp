/*
 * Checks key names, the reading and writing of stored shortcuts, and the test for a pressed
 * command. Stored text becomes a Keybindings value through keybindings_from_settings, and
 * shortcuts_to_map turns it back into text. command_shortcut_pressed compares such a value with
 * one frame's key input.
 */
#include "prefs/keybindings.hpp"

#include <gtest/gtest.h>

namespace morv {
namespace {

TEST(Keybindings, EveryKeyNameReadsBack) {
  // Key values must run from 0 to kKeyCount without gaps, since each index is cast to a Key.
  for (size_t i = 0; i < kKeyCount; ++i) {
    const Key key = static_cast<Key>(i);
    EXPECT_EQ(parse_key_name(key_name(key)), key) << key_name(key);
  }
  EXPECT_EQ(key_name(Key::Num0), "0");
  EXPECT_EQ(key_name(Key::F35), "F35");
  // Names are matched exactly: a lower-case letter is no key, and a modifier prefix is not part of
  // a name.
  EXPECT_FALSE(parse_key_name("a"));
  EXPECT_FALSE(parse_key_name("Shift+B"));
}

TEST(Keybindings, FromSettings) {
  const auto defaults = Keybindings::defaults();
  EXPECT_EQ(keybindings_from_settings({}), defaults);
  // One letter for each tool, in the order of defaults.tools.
  const std::string tool_keys = "VBELAROTGPIH";
  for (size_t i = 0; i < kBindableToolCount; ++i) {
    EXPECT_EQ(key_name(defaults.tools[i]), std::string(1, tool_keys[i]));
  }
  EXPECT_EQ(defaults.command(ShortcutCommand::InvertSelection), (CommandBinding{Key::I, true}));
  EXPECT_EQ(defaults.command(ShortcutCommand::ZoomReset), (CommandBinding{Key::Num0, false}));

  struct Case {
    const char* id;
    const char* stored;
    CommandBinding want;
  };
  // Text that yields no key restores the whole default: "Shift+" leaves export on plain E, without
  // the Shift flag.
  const Case cases[] = {
      {"cmd_export", "shift+E", {Key::E, false}},  // the prefix is case-exact
      {"cmd_export", "Shift+Q", {Key::Q, true}},        {"cmd_export", "Shift+", {Key::E, false}},
      {"cmd_invert_selection", "Nope", {Key::I, true}},  // a bad name resets the Shift flag too
      {"cmd_zoom_in", "Equals", {Key::Equals, false}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.stored);
    const auto b = keybindings_from_settings({{c.id, c.stored}, {"other", "X"}});
    ShortcutCommand cmd{};
    for (size_t i = 0; i < kShortcutCommandCount; ++i) {
      // An id that matches no command would leave cmd at its zero value and test the wrong
      // binding.
      if (shortcut_command_id(static_cast<ShortcutCommand>(i)) == c.id) cmd = ShortcutCommand(i);
    }
    EXPECT_EQ(b.command(cmd), c.want);
  }
  EXPECT_EQ(keybindings_from_settings({{"brush", "Shift+B"}}).tool_key(BindableTool::Brush),
            Key::B);
  EXPECT_EQ(keybindings_from_settings({{"pen", "F3"}}).tool_key(BindableTool::Pen), Key::F3);

  const ShortcutMap saved = shortcuts_to_map(defaults);
  EXPECT_EQ(saved.size(), 18u);
  EXPECT_EQ(saved.at("select"), "V");
  EXPECT_EQ(saved.at("cmd_zoom_in"), "Plus");
  EXPECT_EQ(saved.at("cmd_invert_selection"), "Shift+I");
  EXPECT_EQ(keybindings_from_settings(saved), defaults);
}

TEST(Keybindings, CommandShortcutPressed) {
  auto input = [](std::vector<Key> keys, bool ctrl, bool shift) {
    KeyInput in;
    // Each press carries its own Shift state besides the frame-wide one; both are set alike here.
    for (Key k : keys) in.presses.push_back({k, false, shift});
    in.ctrl = ctrl;
    in.shift = shift;
    return in;
  };
  auto b = Keybindings::defaults();
  using C = ShortcutCommand;
  EXPECT_TRUE(command_shortcut_pressed(b, C::InvertSelection, input({Key::I}, true, true)));
  EXPECT_FALSE(command_shortcut_pressed(b, C::InvertSelection, input({Key::I}, true, false)));
  EXPECT_FALSE(command_shortcut_pressed(b, C::Export, input({Key::E}, false, false)));
  KeyInput cmd = input({Key::E}, false, false);
  cmd.command = true;
  EXPECT_TRUE(command_shortcut_pressed(b, C::Export, cmd));
  // The default Plus binding also answers to the Equals key, with or without Shift.
  for (bool shift : {false, true}) {
    EXPECT_TRUE(command_shortcut_pressed(b, C::ZoomIn, input({Key::Plus}, true, shift)));
    EXPECT_TRUE(command_shortcut_pressed(b, C::ZoomIn, input({Key::Equals}, true, shift)));
  }
  // Once rebound, the match is exact: Shift or the Plus key no longer triggers the command.
  b.command(C::ZoomIn) = {Key::Equals, false};
  EXPECT_TRUE(command_shortcut_pressed(b, C::ZoomIn, input({Key::Equals}, true, false)));
  EXPECT_FALSE(command_shortcut_pressed(b, C::ZoomIn, input({Key::Equals}, true, true)));
  EXPECT_FALSE(command_shortcut_pressed(b, C::ZoomIn, input({Key::Plus}, true, false)));
}

}  // namespace
}  // namespace morv
