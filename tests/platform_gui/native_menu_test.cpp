/*
 * Checks that a menu built piece by piece gives each item its own id, that the command queue keeps
 * its order across threads, and that the earliest repaint request decides the wait. The queue and
 * the repaint deadline outlive a single test, and a push also brings the deadline to now.
 */
#include "platform/gui/native_menu.hpp"

#include <gtest/gtest.h>

#include <set>
#include <thread>

#include "platform/gui/repaint.hpp"

namespace morv::platform {
namespace {

TEST(NativeMenu, ItemsGetDistinctStableIds) {
  NativeMenu menu;
  NativeSubmenu& app = menu.add_submenu("Morvantine");
  menu.add_predefined(app, PredefinedItem::About);
  // The literal is split because a hex escape takes every hex digit after it: unsplit, the d of
  // "dition" would join \x89.
  NativeSubmenu& edit = menu.add_submenu(
      "\xC3\x89"
      "dition");
  std::set<std::string> ids;
  for (const char* label : {"Annuler", "R\xC3\xA9tablir", "Couper", "Copier", "Coller"}) {
    ids.insert(menu.add_item(edit, label));
  }
  EXPECT_EQ(ids.size(), 5u);
  EXPECT_EQ(menu.submenus().size(), 2u);
  EXPECT_EQ(menu.submenus()[0].items.size(), 1u) << "references stay valid while building";
  EXPECT_EQ(menu.submenus()[1].items[1].label, "R\xC3\xA9tablir");
}

TEST(NativeMenuQueue, FifoFromAnyThreadAndRequestsARepaint) {
  auto& queue = NativeMenuQueue::instance();
  EXPECT_FALSE(queue.try_pop());
  std::thread producer([&] {
    queue.push("a");
    queue.push("b");
  });
  producer.join();
  EXPECT_LE(seconds_until_repaint(), 0.0);
  EXPECT_EQ(queue.try_pop(), "a");
  EXPECT_EQ(queue.try_pop(), "b");
  EXPECT_FALSE(queue.try_pop());
}

TEST(Repaint, EarliestRequestWins) {
  // An earlier push may have left a repaint due, which would hide the 30 s one.
  clear_due_repaints();
  request_repaint_after(30.0);
  request_repaint_after(60.0);
  const double left = seconds_until_repaint();
  EXPECT_GT(left, 29.0);
  EXPECT_LE(left, 30.0);
  request_repaint();
  EXPECT_LE(seconds_until_repaint(), 0.0);
  clear_due_repaints();
  // The 30 s and 60 s requests do not come back.
  EXPECT_GT(seconds_until_repaint(), 1e6);
}

}  // namespace
}  // namespace morv::platform
