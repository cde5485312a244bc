/*
 * Drives the capture of a new shortcut key: a test marks a command or a tool as pending on the
 * App, feeds one frame of key input to handle_key_capture, then checks the bindings, the status
 * line and the settings file. A captured key ends the pending state, and a key already held by
 * another binding of the same kind is swapped with it. Saving goes through the App's environment,
 * which points at a temporary home, and flush_settings has to run before the file or a save error
 * is checked. The interface language is shared by the whole process, so tests that switch to
 * English put French back.
 */
#include "app/key_capture.hpp"

#include <gtest/gtest.h>

#include <filesystem>

#include "app/app.hpp"
#include "base/i18n.hpp"
#include "platform/os/file_io.hpp"
#include "prefs/settings_store.hpp"
#include "support/temp_folder.hpp"
#include "support/written_settings.hpp"

namespace morv {
namespace {

using C = ShortcutCommand;
using T = BindableTool;

// Shift is set both on the press and on the frame, while Ctrl exists only on the frame. The second
// field of the press is its auto-repeat flag, false here.
KeyInput press(Key key, bool shift = false, bool ctrl = false) {
  KeyInput in;
  in.presses.push_back({key, false, shift});
  in.shift = shift;
  in.ctrl = ctrl;
  return in;
}

// The App keeps a pointer to `env`, so `env` is declared before `app` and outlives it. A copied
// Fixture would still point at the first one's environment.
struct Fixture {
  testing::TempFolder home;
  FakeEnv env = home.home_env();
  App app;
  Fixture() { app.env = &env; }
  bool file_written() {
    // Flushed first, so that a false result means nothing was saved, not that a save is still
    // waiting.
    flush_settings(app);
    return settings_path(env) && file_exists(*settings_path(env));
  }
  Keybindings saved() {
    return keybindings_from_settings(testing::written_settings(app).shortcuts);
  }
};

TEST(KeyCapture, CommandCapture) {
  struct Case {
    const char* name;
    C command;
    KeyInput input;
    Keybindings want;
  };
  // Starts from the full defaults, so comparing with the result also catches a change to a binding
  // the case doesn't name.
  auto with = [](std::initializer_list<std::pair<C, CommandBinding>> changes) {
    Keybindings b = Keybindings::defaults();
    for (const auto& [c, binding] : changes) b.command(c) = binding;
    return b;
  };
  const Case cases[] = {
      {"Shift+Z is free", C::Export, press(Key::Z, true, true),
       with({{C::Export, {Key::Z, true}}})},
      {"swap with Duplicate", C::Export, press(Key::D, false, true),
       with({{C::Export, {Key::D, false}}, {C::Duplicate, {Key::E, false}}})},
      {"Shift state must match to swap", C::Export, press(Key::I, false, true),
       with({{C::Export, {Key::I, false}}})},
      {"swap keeps the Shift flag", C::InvertSelection, press(Key::Minus),
       with({{C::InvertSelection, {Key::Minus, false}}, {C::ZoomOut, {Key::I, true}}})},
      {"a reserved key with Shift", C::ZoomReset, press(Key::OpenBracket, true),
       with({{C::ZoomReset, {Key::OpenBracket, true}}})},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Fixture f;
    f.app.rebinding_command = c.command;
    handle_key_capture(f.app, c.input);
    EXPECT_FALSE(f.app.rebinding_command);
    EXPECT_EQ(f.app.keybindings, c.want);
    EXPECT_EQ(f.saved(), c.want);
    // One changed binding still writes the whole set of 18 shortcuts, not just the difference.
    EXPECT_EQ(testing::written_settings(f.app).shortcuts.size(), 18u);
    EXPECT_FALSE(f.app.status.message);
  }
}

// A refused key ends the capture just as Escape does, and neither writes the settings.
TEST(KeyCapture, ReservedKeysEscapeAndNoPress) {
  struct LanguageGuard {
    ~LanguageGuard() { set_current_language(Language::Fr); }
  } guard;
  for (const Key key : {Key::Z, Key::C, Key::V, Key::X, Key::S, Key::O, Key::N, Key::P,
                        Key::OpenBracket, Key::CloseBracket}) {
    SCOPED_TRACE(key_name(key));
    Fixture f;
    f.app.rebinding_command = C::Export;
    handle_key_capture(f.app, press(key, false, true));
    EXPECT_FALSE(f.app.rebinding_command);
    EXPECT_EQ(f.app.keybindings, Keybindings::defaults());
    EXPECT_EQ(f.app.status.message,
              "Touche réservée à une convention du système "
              "(Ctrl+Z/Ctrl+C/Ctrl+V/Ctrl+X/Ctrl+S/Ctrl+O/Ctrl+N/Ctrl+[/Ctrl+]).");
    EXPECT_FALSE(f.app.status.error);
    EXPECT_FALSE(f.file_written());
  }
  {
    set_current_language(Language::En);
    Fixture f;
    f.app.rebinding_command = C::Duplicate;
    // Pressed without Ctrl: the key is refused for a command whatever the state of Ctrl.
    handle_key_capture(f.app, press(Key::Z));
    EXPECT_EQ(f.app.status.message,
              "Key reserved by a system convention "
              "(Ctrl+Z/Ctrl+C/Ctrl+V/Ctrl+X/Ctrl+S/Ctrl+O/Ctrl+N/Ctrl+[/Ctrl+]).");
  }
  for (const bool tool : {false, true}) {
    SCOPED_TRACE(tool ? "tool" : "command");
    Fixture f;
    if (tool) {
      f.app.rebinding_tool = T::Pen;
    } else {
      f.app.rebinding_command = C::Export;
    }
    // A frame with no press must leave the capture waiting for a later one.
    handle_key_capture(f.app, KeyInput{});
    EXPECT_TRUE(f.app.rebinding_tool || f.app.rebinding_command) << "still pending";
    // Shift held with Escape still cancels instead of binding Shift+Escape.
    handle_key_capture(f.app, press(Key::Escape, true));
    EXPECT_FALSE(f.app.rebinding_tool || f.app.rebinding_command);
    EXPECT_EQ(f.app.keybindings, Keybindings::defaults());
    EXPECT_FALSE(f.file_written());
  }
}

TEST(KeyCapture, ToolCapture) {
  Fixture f;
  f.app.rebinding_tool = T::Pen;
  handle_key_capture(f.app, press(Key::V));
  EXPECT_FALSE(f.app.rebinding_tool);
  Keybindings want = Keybindings::defaults();
  // V belonged to Select, so the two tools trade keys and Select gets Pen's P.
  want.tool_key(T::Pen) = Key::V;
  want.tool_key(T::Select) = Key::P;
  EXPECT_EQ(f.app.keybindings, want);
  EXPECT_EQ(f.saved(), want);

  // No key is reserved for tools and modifiers are ignored: Ctrl+Shift+Z
  // binds Z and runs nothing else (the undo list stays as it was).
  f.app.rebinding_tool = T::Brush;
  const size_t undo_entries = f.app.history.undo_list.size();
  handle_key_capture(f.app, press(Key::Z, true, true));
  want.tool_key(T::Brush) = Key::Z;
  EXPECT_EQ(f.app.keybindings, want);
  EXPECT_EQ(f.app.history.undo_list.size(), undo_entries);

  // The first press of the frame decides, auto-repeats included, with its
  // own Shift state; a pending command capture comes before a tool capture.
  f.app.rebinding_tool = T::Text;
  f.app.rebinding_command = C::ZoomOut;
  KeyInput two;
  // The frame's own Shift stays false here, so the true in the expected {K, true} can only come
  // from the first press.
  two.presses = {{Key::K, true, true}, {Key::J, false, false}};
  handle_key_capture(f.app, two);
  want.command(C::ZoomOut) = {Key::K, true};
  EXPECT_EQ(f.app.keybindings, want);
  // One press serves one capture: the tool's stays pending for the next.
  EXPECT_TRUE(f.app.rebinding_tool);
  EXPECT_FALSE(f.app.rebinding_command);
}

TEST(KeyCapture, ResetToDefaultsSaves) {
  Fixture f;
  f.app.keybindings.tool_key(T::Pan) = Key::F1;
  f.app.keybindings.command(C::Export) = {Key::Q, true};
  reset_shortcuts_to_defaults(f.app);
  EXPECT_EQ(f.app.keybindings, Keybindings::defaults());
  EXPECT_EQ(testing::written_settings(f.app).shortcuts, shortcuts_to_map(Keybindings::defaults()));
}

TEST(KeyCapture, FailedSaveIsReportedAndTheBindingKept) {
  struct LanguageGuard {
    // Runs on early exit too, such as when the ASSERT below fails, so later tests still find
    // French.
    ~LanguageGuard() { set_current_language(Language::Fr); }
  } guard;
  testing::TempFolder home;
  // A plain file where the settings need a folder makes the save fail with "Not a directory".
  ASSERT_TRUE(write_file_atomically(home / ".config", "x"));
  const FakeEnv env = home.home_env();
  App app;
  app.rebinding_command = C::Export;
  app.env = &env;
  handle_key_capture(app, press(Key::F5));
  flush_settings(app);
  // The new binding stays in use in memory even though it couldn't be saved.
  EXPECT_EQ(app.keybindings.command(C::Export), (CommandBinding{Key::F5, false}));
  EXPECT_EQ(app.status.message, "Impossible d'enregistrer les réglages : Not a directory");
  EXPECT_TRUE(app.status.error);

  set_current_language(Language::En);
  // Cleared so that the English message can only come from the reset's own failed save.
  app.status = {};
  reset_shortcuts_to_defaults(app);
  flush_settings(app);
  EXPECT_EQ(app.status.message, "Couldn't save the settings : Not a directory");
  EXPECT_TRUE(app.status.error);
}

}  // namespace
}  // namespace morv
