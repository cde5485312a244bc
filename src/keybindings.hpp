// The rebindable keyboard shortcuts: a single key for twelve tools and Ctrl
// (or ⌘) plus a key, optionally with Shift, for six commands. Keys are held by
// their names ("V", "Plus", "F1"), which is also how the settings store them.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

namespace morv {

// In the order of the shortcuts window's rows.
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

struct CommandKey {
  std::string key;
  bool shift = false;
};

// One entry for every tool and every command, indexed by their values.
struct Keybindings {
  std::array<std::string, kBindableToolCount> tool_keys;
  std::array<CommandKey, kShortcutCommandCount> command_keys;
};

}  // namespace morv
