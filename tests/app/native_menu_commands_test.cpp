// The native Edit menu's activations, drained from a queue of the test's own
// (the process-wide one would carry events from one test into the next).
#include <gtest/gtest.h>

#include "app/app.hpp"
#include "app/frame_stages.hpp"

namespace morv {
namespace {

class NativeMenuTest : public ::testing::Test {
 protected:
  NativeMenuTest() {
    app.native_menu_ids = NativeMenuIds{"u", "r", "x", "c", "v"};
    app.command_hooks.paste_clipboard_image = [this](App&) { ++image_pastes; };
    const uint64_t layer = app.document.layers[0].id;
    for (uint64_t id : {1, 2}) {
      app.history.push_edit(app.document,
                            AddStroke{layer, Stroke{.id = id, .points = {{{1, 1}, 2}}}});
    }
    app.next_element_id = 3;
  }
  size_t strokes() const { return app.document.layers[0].strokes.size(); }
  void queue_all(std::initializer_list<const char*> ids) {
    for (const char* id : ids) queue.push(id);
  }

  App app;
  platform::NativeMenuQueue queue;
  int image_pastes = 0;
};

TEST_F(NativeMenuTest, EveryQueuedActivationRunsInOneFrame) {
  queue_all({"u", "u", "elsewhere", ""});
  drain_menu_events(app, queue);
  EXPECT_EQ(strokes(), 0u) << "two undos";
  EXPECT_FALSE(queue.try_pop()) << "the unknown ids are consumed too";
  queue_all({"r"});
  drain_menu_events(app, queue);
  EXPECT_EQ(strokes(), 1u);
}

TEST_F(NativeMenuTest, CutCopyAndPaste) {
  // Cut with nothing selected: document and clipboard unchanged.
  queue_all({"x"});
  drain_menu_events(app, queue);
  EXPECT_EQ(strokes(), 2u);
  EXPECT_TRUE(app.clipboard.empty());
  // An empty element clipboard hands Paste to the system clipboard.
  queue_all({"v"});
  drain_menu_events(app, queue);
  EXPECT_EQ(image_pastes, 1);

  app.selection.insert(2);
  queue_all({"c", "x", "v"});
  drain_menu_events(app, queue);
  EXPECT_EQ(app.clipboard.strokes.size(), 1u);
  EXPECT_EQ(strokes(), 2u) << "stroke 2 cut, its copy pasted";
  EXPECT_EQ(app.document.layers[0].strokes[1].id, 3u);
  EXPECT_EQ(image_pastes, 1) << "elements in the clipboard: no system paste";
}

TEST_F(NativeMenuTest, WithoutIdsTheQueueIsNotRead) {
  app.native_menu_ids.reset();
  queue_all({"u"});
  drain_menu_events(app, queue);
  EXPECT_EQ(strokes(), 2u);
  EXPECT_EQ(queue.try_pop(), "u");
}

// An item left without an identifier never matches an event without one.
TEST_F(NativeMenuTest, EmptyIdentifiersMatchNothing) {
  app.native_menu_ids->undo.clear();
  queue_all({""});
  drain_menu_events(app, queue);
  EXPECT_EQ(strokes(), 2u);
}

}  // namespace
}  // namespace morv
