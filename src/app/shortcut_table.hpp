// What one frame's key presses ask of the editor, decided without touching
// it: the commands to run at once, in the order they are examined, and the
// commands that replace or write the document, run after all of them.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "app/command_hooks.hpp"
#include "app/commands/command_rules.hpp"
#include "app/tool.hpp"
#include "prefs/keybindings.hpp"
#include "model/types.hpp"

namespace morv {

enum class KeyAction : uint8_t {
  Undo,
  Redo,
  Duplicate,
  CopyStyle,
  Copy,
  PasteStyle,
  Cut,
  Delete,
  InvertSelection,
  Deselect,
  Reorder,
  ZoomReset,
  ZoomIn,
  ZoomOut,
  ChooseTool,
  CommitPenPath,
  ClearPenAnchors,
  MoveSelection,
  SizeDown,
  SizeUp,  // keep last: the rules' tests go through every action up to it
};

// The rule a key action's command runs under; none for the actions that
// change nothing in the document (the view, the tool, the element and pixel
// selections, copying, the Pen's working anchors, the brush size).
std::optional<CommandId> key_command_id(KeyAction action);

// One command; only the field of its action is meaningful.
struct KeyCommand {
  KeyAction action = KeyAction::Undo;
  ReorderRequest reorder = ReorderRequest::Forward;  // Reorder
  Tool tool = Tool::Select;                          // ChooseTool
  Vec2 delta;                                        // MoveSelection, document pixels
  friend bool operator==(const KeyCommand&, const KeyCommand&) = default;
};

// The commands that run after the table, always in this order.
struct DeferredCommands {
  bool new_document = false;
  bool open = false;
  bool save = false;
  bool paste = false;
  bool export_png = false;
  bool print = false;
  friend bool operator==(const DeferredCommands&, const DeferredCommands&) = default;
};

struct KeyDecision {
  std::vector<KeyCommand> immediate;
  DeferredCommands deferred;
};

// The editor state the decision depends on, as it was when the frame began.
// The size steps need the tool as the frame's own tool key left it, so they
// read it when they run.
struct KeyContext {
  const Keybindings& bindings;
  bool pen_anchors = false;  // the Pen tool has a path in progress
  bool selection = false;    // some element is selected
  // Something is selected (elements or an area) and nothing is in progress
  // that Escape ends or cancels first.
  bool escape_deselects = false;
  // A text field owns the keyboard (app/text_field_focus.hpp).
  bool text_field = false;
};

// Every press runs its command: N presses of a key give N commands, in the
// rows' order within each round of presses. The auto-repeats of a held key
// run only undo, redo, the zoom steps, the nudges and the size steps. Ctrl
// and ⌘ count alike. While a text field owns the keyboard nothing runs: its
// letters, clipboard keys, undo, Escape and Enter are the field's own.
// The deferred commands run at most once a frame.
KeyDecision decide_key_commands(const KeyInput& keys, const KeyContext& context);

// Runs what was decided: the immediate commands in order, then the deferred
// ones (app/shortcuts.cpp).
void run_key_decision(App& app, const KeyDecision& decision);

}  // namespace morv
