// Which commands one frame's keys ask for, decided without an App.
#include "app/shortcut_table.hpp"

#include <gtest/gtest.h>

namespace morv {
namespace {

// One frame's keyboard: the keys pressed (each with the frame's Shift) and
// the modifiers held.
struct Frame {
  std::vector<Key> keys;
  bool ctrl = false;
  bool command = false;
  bool alt = false;
  bool shift = false;
  bool focus = false;   // a text field owns the keyboard
  bool repeat = false;  // every press is an auto-repeat

  KeyInput input() const {
    KeyInput in;
    for (Key k : keys) in.presses.push_back({k, repeat, shift});
    in.ctrl = ctrl;
    in.command = command;
    in.alt = alt;
    in.shift = shift;
    return in;
  }
};

KeyCommand run(KeyAction action) { return KeyCommand{.action = action}; }
KeyCommand tool(Tool t) { return KeyCommand{.action = KeyAction::ChooseTool, .tool = t}; }
KeyCommand move(float dx, float dy) {
  return KeyCommand{.action = KeyAction::MoveSelection, .delta = {dx, dy}};
}
KeyCommand reorder(ReorderRequest r) { return KeyCommand{.action = KeyAction::Reorder, .reorder = r}; }

DeferredCommands later(bool n, bool o, bool s, bool v, bool e, bool p) { return {n, o, s, v, e, p}; }

struct Case {
  const char* name;
  Frame frame;
  std::vector<KeyCommand> immediate;
  DeferredCommands deferred{};
  bool anchors = false;
  bool selection = true;
  bool escape_deselects = false;
};

void check(const Case& c, const Keybindings& bindings) {
  SCOPED_TRACE(c.name);
  const KeyDecision d = decide_key_commands(
      c.frame.input(), {.bindings = bindings, .pen_anchors = c.anchors, .selection = c.selection,
                          .escape_deselects = c.escape_deselects, .text_field = c.frame.focus});
  EXPECT_EQ(d.immediate, c.immediate);
  EXPECT_EQ(d.deferred, c.deferred);
}

TEST(ShortcutTable, EveryRowWithItsModifiersAndFocus) {
  using K = Key;
  using A = KeyAction;
  const Case cases[] = {
      // 1: undo and redo; a focused text field undoes its own typing.
      {"ctrl z", {.keys = {K::Z}, .ctrl = true}, {run(A::Undo)}},
      {"cmd z", {.keys = {K::Z}, .command = true}, {run(A::Undo)}},
      {"ctrl z focused", {.keys = {K::Z}, .ctrl = true, .focus = true}, {}},
      {"ctrl shift z", {.keys = {K::Z}, .ctrl = true, .shift = true}, {run(A::Redo)}},
      {"ctrl y is no redo", {.keys = {K::Y}, .ctrl = true}, {}},
      {"z alone", {{K::Z}}, {}},
      // 2: the duplicate binding; Shift must match it.
      {"ctrl d", {.keys = {K::D}, .ctrl = true}, {run(A::Duplicate)}},
      {"ctrl d focused", {.keys = {K::D}, .ctrl = true, .focus = true}, {}},
      {"ctrl shift d", {.keys = {K::D}, .ctrl = true, .shift = true}, {}},
      // 3 and 4: the style copy takes the place of the element copy.
      {"ctrl alt c", {.keys = {K::C}, .ctrl = true, .alt = true}, {run(A::CopyStyle)}},
      {"ctrl c", {.keys = {K::C}, .ctrl = true}, {run(A::Copy)}},
      {"cmd shift c", {.keys = {K::C}, .command = true, .shift = true}, {run(A::Copy)}},
      // 5, 6 and 14.
      {"ctrl alt v", {.keys = {K::V}, .ctrl = true, .alt = true}, {run(A::PasteStyle)}},
      {"ctrl v", {.keys = {K::V}, .ctrl = true}, {}, later(0, 0, 0, 1, 0, 0)},
      {"ctrl x", {.keys = {K::X}, .ctrl = true}, {run(A::Cut)}},
      // The clipboard keys belong to a focused text field.
      {"ctrl c focused", {.keys = {K::C}, .ctrl = true, .focus = true}, {}},
      {"ctrl alt c focused", {.keys = {K::C}, .ctrl = true, .alt = true, .focus = true}, {}},
      {"ctrl x focused", {.keys = {K::X}, .ctrl = true, .focus = true}, {}},
      {"ctrl v focused", {.keys = {K::V}, .ctrl = true, .focus = true}, {}},
      {"ctrl alt v focused", {.keys = {K::V}, .ctrl = true, .alt = true, .focus = true}, {}},
      // 7: any modifiers, never while focused, once for both keys.
      {"delete", {{K::Delete}}, {run(A::Delete)}},
      {"ctrl backspace", {.keys = {K::Backspace}, .ctrl = true}, {run(A::Delete)}},
      {"delete and backspace", {{K::Delete, K::Backspace}}, {run(A::Delete)}},
      {"delete focused", {.keys = {K::Delete, K::Backspace}, .focus = true}, {}},
      // 8: the invert binding (Ctrl + Shift + I); I alone is the Eyedropper.
      {"ctrl shift i", {.keys = {K::I}, .ctrl = true, .shift = true}, {run(A::InvertSelection)}},
      {"ctrl i", {.keys = {K::I}, .ctrl = true}, {}},
      // Deselect: Ctrl + Shift + A, not from a text field; A alone is the Arrow.
      {"ctrl shift a", {.keys = {K::A}, .ctrl = true, .shift = true}, {run(A::Deselect)}},
      {"ctrl shift a focused", {.keys = {K::A}, .ctrl = true, .shift = true, .focus = true}, {}},
      {"ctrl a", {.keys = {K::A}, .ctrl = true}, {}},
      {"ctrl alt shift a", {.keys = {K::A}, .ctrl = true, .alt = true, .shift = true}, {}},
      // 9 to 13, deferred; not from a text field either.
      {"ctrl n", {.keys = {K::N}, .ctrl = true}, {}, later(1, 0, 0, 0, 0, 0)},
      {"ctrl o", {.keys = {K::O}, .ctrl = true}, {}, later(0, 1, 0, 0, 0, 0)},
      {"ctrl s", {.keys = {K::S}, .command = true}, {}, later(0, 0, 1, 0, 0, 0)},
      {"ctrl e", {.keys = {K::E}, .ctrl = true}, {}, later(0, 0, 0, 0, 1, 0)},
      {"ctrl p", {.keys = {K::P}, .ctrl = true}, {}, later(0, 0, 0, 0, 0, 1)},
      {"ctrl n focused", {.keys = {K::N}, .ctrl = true, .focus = true}, {}},
      {"ctrl s focused", {.keys = {K::S}, .ctrl = true, .focus = true}, {}},
      {"ctrl = focused", {.keys = {K::Equals}, .ctrl = true, .focus = true}, {}},
      // 15 and 16.
      {"ctrl ]", {.keys = {K::CloseBracket}, .ctrl = true}, {reorder(ReorderRequest::Forward)}},
      {"ctrl shift ]",
       {.keys = {K::CloseBracket}, .ctrl = true, .shift = true},
       {reorder(ReorderRequest::ToFront)}},
      {"ctrl [", {.keys = {K::OpenBracket}, .ctrl = true}, {reorder(ReorderRequest::Backward)}},
      {"ctrl shift [",
       {.keys = {K::OpenBracket}, .ctrl = true, .shift = true},
       {reorder(ReorderRequest::ToBack)}},
      // 17 to 19: Equals stands for Plus.
      {"ctrl 0", {.keys = {K::Num0}, .ctrl = true}, {run(A::ZoomReset)}},
      {"ctrl plus", {.keys = {K::Plus}, .ctrl = true, .shift = true}, {run(A::ZoomIn)}},
      {"ctrl equals", {.keys = {K::Equals}, .ctrl = true}, {run(A::ZoomIn)}},
      {"ctrl minus", {.keys = {K::Minus}, .ctrl = true}, {run(A::ZoomOut)}},
      // 20: tool keys, with Shift or Alt but not Ctrl/⌘ or focus; the last wins.
      {"b", {{K::B}}, {tool(Tool::Brush)}},
      {"shift b", {.keys = {K::B}, .shift = true}, {tool(Tool::Brush)}},
      {"alt b", {.keys = {K::B}, .alt = true}, {tool(Tool::Brush)}},
      {"ctrl b", {.keys = {K::B}, .ctrl = true}, {}},
      {"cmd b", {.keys = {K::B}, .command = true}, {}},
      {"b focused", {.keys = {K::B}, .focus = true}, {}},
      {"b then v", {{K::B, K::V}}, {tool(Tool::Brush)}},
      {"g and h", {{K::G, K::H}}, {tool(Tool::Hand)}},
      {"g", {{K::G}}, {tool(Tool::PaintBucket)}},
      // 21 and 22: only with anchors, and Escape sees them as Enter found them.
      {"enter", {{K::Enter}}, {run(A::CommitPenPath)}, {}, true},
      {"enter without anchors", {{K::Enter}}, {}},
      {"escape", {{K::Escape}}, {run(A::ClearPenAnchors)}, {}, true},
      {"enter and escape",
       {{K::Escape, K::Enter}},
       {run(A::CommitPenPath), run(A::ClearPenAnchors)},
       {},
       true},
      {"escape focused", {.keys = {K::Escape}, .focus = true}, {}, {}, true},
      // Escape drops the selection only when nothing else takes it first.
      {"escape deselects", {{K::Escape}}, {run(A::Deselect)}, {}, false, true, true},
      {"escape with nothing to drop", {{K::Escape}}, {}, {}, false, true, false},
      {"escape ends the pen path only", {{K::Escape}}, {run(A::ClearPenAnchors)}, {}, true, true,
       true},
      {"escape focused keeps the selection", {.keys = {K::Escape}, .focus = true}, {}, {}, false,
       true, true},
      // 23: nudges; opposite arrows cancel; nothing without a selection.
      {"right", {{K::Right}}, {move(1, 0)}},
      {"shift right", {.keys = {K::Right}, .shift = true}, {move(10, 0)}},
      {"up and left", {{K::Up, K::Left}}, {move(-1, -1)}},
      {"left and right", {{K::Left, K::Right}}, {}},
      {"right, nothing selected", {{K::Right}}, {}, {}, false, false},
      {"ctrl right", {.keys = {K::Right}, .ctrl = true}, {}},
      // 24 and 25: down before up.
      {"[", {{K::OpenBracket}}, {run(A::SizeDown)}},
      {"alt ]", {.keys = {K::CloseBracket}, .alt = true}, {run(A::SizeUp)}},
      {"] and [", {{K::CloseBracket, K::OpenBracket}}, {run(A::SizeDown), run(A::SizeUp)}},
      // Rows run in table order, whatever order the keys came in.
      {"a busy frame",
       {.keys = {K::S, K::X, K::D, K::Z, K::Num0}, .ctrl = true},
       {run(A::Undo), run(A::Duplicate), run(A::Cut), run(A::ZoomReset)},
       later(0, 0, 1, 0, 0, 0)},
  };
  const Keybindings defaults = Keybindings::defaults();
  for (const Case& c : cases) check(c, defaults);
}

// Presses that one frame took in together each run their command, in the
// rows' order within each round of presses; different keys of one round
// still decide together.
TEST(ShortcutTable, EveryPressOfAFrameRunsItsCommand) {
  using K = Key;
  using A = KeyAction;
  const Case cases[] = {
      {"four ctrl z", {.keys = {K::Z, K::Z, K::Z, K::Z}, .ctrl = true},
       {run(A::Undo), run(A::Undo), run(A::Undo), run(A::Undo)}},
      {"two rights", {{K::Right, K::Right}}, {move(1, 0), move(1, 0)}},
      {"left, right, right", {{K::Left, K::Right, K::Right}}, {move(1, 0)}},
      {"b, v, b", {{K::B, K::V, K::B}}, {tool(Tool::Brush), tool(Tool::Brush)}},
      {"z, x, z", {.keys = {K::Z, K::X, K::Z}, .ctrl = true},
       {run(A::Undo), run(A::Cut), run(A::Undo)}},
      {"two ctrl s save once", {.keys = {K::S, K::S}, .ctrl = true}, {}, later(0, 0, 1, 0, 0, 0)},
  };
  const Keybindings defaults = Keybindings::defaults();
  for (const Case& c : cases) check(c, defaults);
}

// A held key's auto-repeats: the steps go on, what acts once does not.
TEST(ShortcutTable, OnlyStepsRepeatWhileTheirKeyIsHeld) {
  using K = Key;
  using A = KeyAction;
  struct Chord {
    const char* name;
    Frame frame;
    std::vector<KeyCommand> repeated;
    DeferredCommands deferred{};
  };
  const Chord chords[] = {
      {"undo", {.keys = {K::Z}, .ctrl = true}, {run(A::Undo)}},
      {"redo", {.keys = {K::Z}, .ctrl = true, .shift = true}, {run(A::Redo)}},
      {"zoom in", {.keys = {K::Equals}, .ctrl = true}, {run(A::ZoomIn)}},
      {"zoom out", {.keys = {K::Minus}, .ctrl = true}, {run(A::ZoomOut)}},
      {"nudge", {{K::Left}}, {move(-1, 0)}},
      {"size step", {{K::CloseBracket}}, {run(A::SizeUp)}},
      {"new", {.keys = {K::N}, .ctrl = true}, {}, later(1, 0, 0, 0, 0, 0)},
      {"open", {.keys = {K::O}, .ctrl = true}, {}, later(0, 1, 0, 0, 0, 0)},
      {"save", {.keys = {K::S}, .ctrl = true}, {}, later(0, 0, 1, 0, 0, 0)},
      {"save as", {.keys = {K::S}, .ctrl = true, .shift = true}, {}, later(0, 0, 1, 0, 0, 0)},
      {"export", {.keys = {K::E}, .ctrl = true}, {}, later(0, 0, 0, 0, 1, 0)},
      {"print", {.keys = {K::P}, .ctrl = true}, {}, later(0, 0, 0, 0, 0, 1)},
      {"paste", {.keys = {K::V}, .ctrl = true}, {}, later(0, 0, 0, 1, 0, 0)},
      {"duplicate", {.keys = {K::D}, .ctrl = true}, {}},
      {"copy", {.keys = {K::C}, .ctrl = true}, {}},
      {"cut", {.keys = {K::X}, .ctrl = true}, {}},
      {"delete", {{K::Delete}}, {}},
      {"invert", {.keys = {K::I}, .ctrl = true, .shift = true}, {}},
      {"bring forward", {.keys = {K::CloseBracket}, .ctrl = true}, {}},
      {"zoom 100 %", {.keys = {K::Num0}, .ctrl = true}, {}},
      {"a tool letter", {{K::B}}, {}},
  };
  const Keybindings defaults = Keybindings::defaults();
  for (const Chord& c : chords) {
    SCOPED_TRACE(c.name);
    const KeyContext context{.bindings = defaults, .selection = true};
    Frame held = c.frame;
    held.repeat = true;
    const KeyDecision repeat = decide_key_commands(held.input(), context);
    EXPECT_EQ(repeat.immediate, c.repeated);
    EXPECT_EQ(repeat.deferred, DeferredCommands{});
    // The first press acts, whether the chord repeats or not.
    const KeyDecision first = decide_key_commands(c.frame.input(), context);
    EXPECT_FALSE(first.immediate.empty() && first.deferred == DeferredCommands{});
    if (!c.repeated.empty()) {
      EXPECT_EQ(first.immediate, c.repeated);
    }
    EXPECT_EQ(first.deferred, c.deferred);
  }
}

TEST(ShortcutTable, BoundKeysComeFromTheBindings) {
  Keybindings bindings = Keybindings::defaults();
  bindings.tool_key(BindableTool::Brush) = Key::N;
  bindings.command(ShortcutCommand::Duplicate) = {Key::K, true};
  bindings.command(ShortcutCommand::Export) = {Key::J, false};
  const Case cases[] = {
      {"n picks the brush", {{Key::N}}, {tool(Tool::Brush)}},
      {"b no longer does", {{Key::B}}, {}},
      {"ctrl shift k duplicates", {.keys = {Key::K}, .ctrl = true, .shift = true}, {run(KeyAction::Duplicate)}},
      {"ctrl d does not", {.keys = {Key::D}, .ctrl = true}, {}},
      {"ctrl j exports", {.keys = {Key::J}, .ctrl = true}, {}, later(0, 0, 0, 0, 1, 0)},
      {"ctrl e does not", {.keys = {Key::E}, .ctrl = true}, {}},
  };
  for (const Case& c : cases) check(c, bindings);
}

}  // namespace
}  // namespace morv
