// Commands that the keyboard and the native menu reach but that other parts
// of the editor carry out. Each entry below is the one place where its
// command is connected; an entry not connected yet does nothing. The App
// holds one table, so tests can put recorders in its place and see what
// reaches each command.
#pragma once

#include <cstdint>
#include <functional>

#include "model/types.hpp"

namespace morv {

class App;

// The z-order step asked for by Ctrl/⌘ + ] and [, numbered as the reorder
// command numbers its modes.
enum class ReorderRequest : uint8_t { ToFront = 0, Forward = 1, Backward = 2, ToBack = 3 };

struct CommandHooks {
  // Moves the selected element one step or all the way up or down.
  std::function<void(App&, ReorderRequest)> reorder_element;
  // Turns the Pen tool's anchors into a stroke (closed or open) and empties
  // them; fewer than two anchors make no stroke.
  std::function<void(App&, bool closed)> commit_pen_path;
  // Swaps the selected and unselected pixels of the pixel selection.
  std::function<void(App&)> invert_selection;
  // Moves the selected elements by a document offset as one edit.
  std::function<void(App&, Vec2 delta)> move_selection;
  // Pastes the picture on the system clipboard as an image element.
  std::function<void(App&)> paste_clipboard_image;
  // Prints the document through a PDF.
  std::function<void(App&)> print_via_pdf;
};

// The table of the running editor (app/command_hooks.cpp).
CommandHooks default_command_hooks();

}  // namespace morv
