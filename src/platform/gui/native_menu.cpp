/*
 * Records menus as plain data, and passes activated identifiers through a mutex-guarded queue,
 * oldest first, from the pushing thread to the popping one.
 */
#include "platform/gui/native_menu.hpp"

#include <atomic>

#include "platform/gui/repaint.hpp"

namespace morv::platform {

NativeSubmenu& NativeMenu::add_submenu(std::string title) {
  submenus_.push_back({std::move(title), {}});
  return submenus_.back();
}

std::string NativeMenu::add_item(NativeSubmenu& submenu, std::string label, bool enabled) {
  static std::atomic<unsigned> counter{0};
  // fetch_add returns the old value, so the first identifier is menu-item-1; all menus share the
  // counter.
  std::string id = "menu-item-" + std::to_string(counter.fetch_add(1) + 1);
  submenu.items.push_back({id, std::move(label), std::nullopt, enabled});
  return id;
}

void NativeMenu::add_predefined(NativeSubmenu& submenu, PredefinedItem item) {
  submenu.items.push_back({"", "", item, true});
}

NativeMenuQueue& NativeMenuQueue::instance() {
  static NativeMenuQueue queue;
  return queue;
}

void NativeMenuQueue::push(std::string id) {
  {
    std::lock_guard lock(mutex_);
    ids_.push_back(std::move(id));
  }
  // Asked for after the push and outside the lock, so a woken loop finds the identifier queued.
  request_repaint();
}

std::optional<std::string> NativeMenuQueue::try_pop() {
  std::lock_guard lock(mutex_);
  if (ids_.empty()) return std::nullopt;
  std::string id = std::move(ids_.front());
  ids_.erase(ids_.begin());
  return id;
}

}  // namespace morv::platform
