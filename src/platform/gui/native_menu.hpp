// The native menu bar as a small layer of our own: the structure is recorded
// and every item gets a stable text identifier. Linux has no global menu bar,
// so nothing is attached; activations reach the editor through a process-wide
// queue, fed by a platform layer where one exists, and by tests.
#pragma once

#include <deque>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace morv::platform {

enum class PredefinedItem { About, Services, Hide, HideOthers, ShowAll, Quit, Separator };

struct NativeMenuItem {
  std::string id;     // empty for predefined items and separators
  std::string label;  // plain items only
  std::optional<PredefinedItem> predefined;
  bool enabled = true;
};

struct NativeSubmenu {
  std::string title;
  std::vector<NativeMenuItem> items;
};

class NativeMenu {
 public:
  NativeSubmenu& add_submenu(std::string title);
  // Appends a plain item and returns its identifier (unique in the process).
  std::string add_item(NativeSubmenu& submenu, std::string label, bool enabled = true);
  void add_predefined(NativeSubmenu& submenu, PredefinedItem item);
  const std::deque<NativeSubmenu>& submenus() const { return submenus_; }

 private:
  std::deque<NativeSubmenu> submenus_;  // stable references while building
};

// Process-wide FIFO of activated item identifiers.
class NativeMenuQueue {
 public:
  static NativeMenuQueue& instance();
  // From any thread; wakes the event loop.
  void push(std::string id);
  // Never blocks.
  std::optional<std::string> try_pop();

 private:
  std::mutex mutex_;
  std::vector<std::string> ids_;
};

}  // namespace morv::platform
