#include "app/shortcut_table.hpp"

#include <algorithm>
#include <array>
#include <utility>

namespace morv {
namespace {

// In the order they are examined: with several bound keys in one frame the
// last one wins.
constexpr std::array<std::pair<BindableTool, Tool>, kBindableToolCount> kToolKeys{{
    {BindableTool::Select, Tool::Select},
    {BindableTool::Brush, Tool::Brush},
    {BindableTool::Eraser, Tool::Eraser},
    {BindableTool::Line, Tool::Line},
    {BindableTool::Arrow, Tool::Arrow},
    {BindableTool::Rectangle, Tool::Rectangle},
    {BindableTool::Ellipse, Tool::Ellipse},
    {BindableTool::Text, Tool::Text},
    {BindableTool::Bucket, Tool::PaintBucket},
    {BindableTool::Pen, Tool::Pen},
    {BindableTool::Eyedropper, Tool::Eyedropper},
    {BindableTool::Pan, Tool::Hand},
}};

// Nudge steps in document pixels.
constexpr float kNudge = 1.0f;
constexpr float kShiftNudge = 10.0f;

KeyCommand command(KeyAction action) { return KeyCommand{.action = action}; }

// Rows 1 to 19: Ctrl/⌘ chords and the bound commands, and Delete. Only
// undo and redo repeat while their keys are held (the bound zoom steps say
// so of themselves); the others act once a press.
void decide_chords(const KeyInput& keys, const KeyContext& context, KeyDecision& out) {
  const bool ctrl = keys.ctrl || keys.command;
  const auto chord = [&](Key key) { return ctrl && keys.pressed(key); };
  const auto bound = [&](ShortcutCommand c) {
    return command_shortcut_pressed(context.bindings, c, keys);
  };
  auto& run = out.immediate;

  if (ctrl && keys.pressed(Key::Z, true)) {
    run.push_back(command(keys.shift ? KeyAction::Redo : KeyAction::Undo));
  }
  if (bound(ShortcutCommand::Duplicate)) run.push_back(command(KeyAction::Duplicate));
  const bool copy_style = keys.alt && chord(Key::C);
  if (copy_style) run.push_back(command(KeyAction::CopyStyle));
  if (!copy_style && chord(Key::C)) run.push_back(command(KeyAction::Copy));
  if (keys.alt && chord(Key::V)) run.push_back(command(KeyAction::PasteStyle));
  if (chord(Key::X)) run.push_back(command(KeyAction::Cut));
  if (keys.pressed(Key::Delete) || keys.pressed(Key::Backspace)) {
    run.push_back(command(KeyAction::Delete));
  }
  if (bound(ShortcutCommand::InvertSelection)) run.push_back(command(KeyAction::InvertSelection));
  if (keys.shift && !keys.alt && chord(Key::A)) run.push_back(command(KeyAction::Deselect));

  DeferredCommands& later = out.deferred;
  later.new_document = later.new_document || chord(Key::N);
  later.open = later.open || chord(Key::O);
  later.save = later.save || chord(Key::S);
  later.export_png = later.export_png || bound(ShortcutCommand::Export);
  later.print = later.print || chord(Key::P);
  later.paste = later.paste || (!keys.alt && chord(Key::V));

  if (chord(Key::CloseBracket)) {
    run.push_back(KeyCommand{.action = KeyAction::Reorder,
                             .reorder = keys.shift ? ReorderRequest::ToFront
                                                   : ReorderRequest::Forward});
  }
  if (chord(Key::OpenBracket)) {
    run.push_back(KeyCommand{.action = KeyAction::Reorder,
                             .reorder = keys.shift ? ReorderRequest::ToBack
                                                   : ReorderRequest::Backward});
  }
  if (bound(ShortcutCommand::ZoomReset)) run.push_back(command(KeyAction::ZoomReset));
  if (bound(ShortcutCommand::ZoomIn)) run.push_back(command(KeyAction::ZoomIn));
  if (bound(ShortcutCommand::ZoomOut)) run.push_back(command(KeyAction::ZoomOut));
}

// Rows 20 to 25: plain keys, which Shift and Alt do not stop. The nudges and
// the size steps repeat while their keys are held; a tool is chosen once.
void decide_plain_keys(const KeyInput& keys, const KeyContext& context, KeyDecision& out) {
  if (keys.ctrl || keys.command) return;
  auto& run = out.immediate;
  const auto held = [&](Key key) { return keys.pressed(key, true); };

  const Tool* chosen = nullptr;
  for (const auto& [bindable, tool] : kToolKeys) {
    if (keys.pressed(context.bindings.tool_key(bindable))) chosen = &tool;
  }
  if (chosen) run.push_back(KeyCommand{.action = KeyAction::ChooseTool, .tool = *chosen});

  // Both read the anchors as they were before Enter acted on them.
  if (context.pen_anchors && keys.pressed(Key::Enter)) run.push_back(command(KeyAction::CommitPenPath));
  if (context.pen_anchors && keys.pressed(Key::Escape)) {
    run.push_back(command(KeyAction::ClearPenAnchors));
  }
  if (context.escape_deselects && !context.pen_anchors && keys.pressed(Key::Escape)) {
    run.push_back(command(KeyAction::Deselect));
  }

  if (context.selection) {
    const float step = keys.shift ? kShiftNudge : kNudge;
    const auto axis = [&](Key minus, Key plus) {
      return (held(minus) ? -step : 0.0f) + (held(plus) ? step : 0.0f);
    };
    const Vec2 delta{axis(Key::Left, Key::Right), axis(Key::Up, Key::Down)};
    if (delta.x != 0.0f || delta.y != 0.0f) {
      run.push_back(KeyCommand{.action = KeyAction::MoveSelection, .delta = delta});
    }
  }

  if (held(Key::OpenBracket)) run.push_back(command(KeyAction::SizeDown));
  if (held(Key::CloseBracket)) run.push_back(command(KeyAction::SizeUp));
}

// The frame's presses in rounds: the n-th round holds the n-th press of each
// key, in event order, with the frame's modifiers. A round is decided as one
// press of each of its keys (opposite arrows cancel, the last tool key in
// table order wins); every further press of a key makes a round of its own,
// so that presses a slow frame took in together still each run their command.
std::vector<KeyInput> press_rounds(const KeyInput& keys) {
  std::vector<KeyInput> rounds;
  for (auto p = keys.presses.begin(); p != keys.presses.end(); ++p) {
    const auto same_key = [&](const KeyPress& earlier) { return earlier.key == p->key; };
    const auto n = static_cast<size_t>(std::count_if(keys.presses.begin(), p, same_key));
    if (n == rounds.size()) {
      KeyInput round = keys;
      round.presses.clear();
      rounds.push_back(std::move(round));
    }
    rounds[n].presses.push_back(*p);
  }
  return rounds;
}

}  // namespace

KeyDecision decide_key_commands(const KeyInput& keys, const KeyContext& context) {
  KeyDecision decision;
  if (context.text_field) return decision;
  for (const KeyInput& round : press_rounds(keys)) {
    decide_chords(round, context, decision);
    decide_plain_keys(round, context, decision);
  }
  return decision;
}

std::optional<CommandId> key_command_id(KeyAction action) {
  switch (action) {
    case KeyAction::Undo:
      return CommandId::Undo;
    case KeyAction::Redo:
      return CommandId::Redo;
    case KeyAction::Duplicate:
      return CommandId::Duplicate;
    case KeyAction::PasteStyle:
      return CommandId::PasteStyle;
    case KeyAction::Cut:
      return CommandId::Cut;
    case KeyAction::Delete:
      return CommandId::Delete;
    case KeyAction::Reorder:
      return CommandId::Reorder;
    case KeyAction::CommitPenPath:
      return CommandId::CommitPenPath;
    case KeyAction::MoveSelection:
      return CommandId::MoveSelection;
    case KeyAction::CopyStyle:
    case KeyAction::Copy:
    case KeyAction::InvertSelection:
    case KeyAction::Deselect:
    case KeyAction::ZoomReset:
    case KeyAction::ZoomIn:
    case KeyAction::ZoomOut:
    case KeyAction::ChooseTool:
    case KeyAction::ClearPenAnchors:
    case KeyAction::SizeDown:
    case KeyAction::SizeUp:
      return std::nullopt;
  }
  return std::nullopt;
}

}  // namespace morv
