#include "app/gestures/text_tool.hpp"

#include <gtest/gtest.h>

#include <numbers>

#include "app/app.hpp"
#include "app/canvas/canvas_routing.hpp"
#include "app/canvas_frames.hpp"
#include "app/commands/elements/text_style.hpp"

namespace morv {
namespace {

std::vector<TextItem>& texts(App& app) { return app.document.layers[0].texts; }

TEST(TextToolClick, HitsTheTurnedBoxOnlyAndPlacesANewItemWithTheSettings) {
  struct Case {
    const char* name;
    Vec2 click;
    bool hits;
  };
  const Case cases[] = {
      {"inside the turned box", {90, 130}, true},
      {"only inside the unturned box", {140, 110}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    App app;
    app.tool = Tool::Text;
    app.next_element_id = 40;
    app.document.next_z = 7.0;
    app.snap_to_grid = true;
    app.grid_step = 10.0f;
    app.current_color = {1, 2, 3, 9};
    app.text_size = 33.0f;
    app.text_bold = true;
    app.text_outline_width = 2.0f;
    texts(app).push_back(TextItem{.id = 5,
                                  .pos = {100, 100},
                                  .text = "Hello",
                                  .size = 20,
                                  .rot = std::numbers::pi_v<float> / 2});
    route_canvas_pointer(app, test::click_frame(c.click), test::input_at(0), ViewTransform{});
    ASSERT_TRUE(app.gesture.text_edit.text_id);
    EXPECT_TRUE(app.gesture.text_edit.focus_request);
    if (c.hits) {
      EXPECT_EQ(*app.gesture.text_edit.text_id, 5u);
      EXPECT_TRUE(app.history.undo_list.empty());
      continue;
    }
    ASSERT_EQ(texts(app).size(), 2u);
    const TextItem& made = texts(app)[1];
    EXPECT_EQ(*app.gesture.text_edit.text_id, 40u);
    EXPECT_EQ(made.id, 40u);
    EXPECT_EQ(app.next_element_id, 41u);
    EXPECT_EQ(made.z, 7.0);
    EXPECT_EQ(app.document.next_z, 8.0);
    EXPECT_EQ(made.pos, c.click) << "not snapped";
    EXPECT_EQ(made.color, (Rgba{1, 2, 3, 255}));
    EXPECT_EQ(made.size, 33.0f);
    EXPECT_TRUE(made.bold);
    EXPECT_EQ(made.outline_w, 2.0f);
    EXPECT_TRUE(made.text.empty());
    EXPECT_TRUE(app.history.undo_list.empty()) << "an empty box is no step yet";
    EXPECT_EQ(app.history.revision, 0u);
    texts(app)[1].text = "Hi";  // typed
    end_text_edit(app);
    ASSERT_EQ(app.history.undo_list.size(), 1u);
    EXPECT_EQ(edit_label(app.history.undo_list[0]), "Texte");
  }
}

TEST(TextEditHistory, TypedTextIsUndoneAndRedoneWithTheItem) {
  App app;
  text_tool_click(app, {50, 50});
  // The placed box's look goes into its one step, with the typing.
  app.text_bold = true;
  TextStyleChanges bold;
  bold.mark(TextStyleField::Bold);
  ASSERT_TRUE(restyle_text(app, bold));
  texts(app)[0].text = "Hello";  // typed
  app.undo();
  EXPECT_FALSE(app.gesture.text_edit.active()) << "undo ends the edit first";
  EXPECT_TRUE(texts(app).empty());
  app.redo();
  ASSERT_EQ(texts(app).size(), 1u);
  EXPECT_EQ(texts(app)[0].text, "Hello");
  EXPECT_TRUE(texts(app)[0].bold);
  EXPECT_EQ(app.history.undo_list.size(), 1u);

  // Typing into an existing item is one "Text" step of its own.
  text_tool_click(app, {52, 52});
  ASSERT_EQ(app.gesture.text_edit.text_id, texts(app)[0].id);
  texts(app)[0].text = "Hello world";
  end_text_edit(app);
  ASSERT_EQ(app.history.undo_list.size(), 2u);
  EXPECT_EQ(edit_label(app.history.undo_list[1]), "Texte");
  EXPECT_TRUE(app.selection.contains(texts(app)[0].id));
  app.undo();
  EXPECT_EQ(texts(app)[0].text, "Hello");
  app.redo();
  EXPECT_EQ(texts(app)[0].text, "Hello world");

  // Ending without a change records nothing.
  text_tool_click(app, {52, 52});
  end_text_edit(app);
  EXPECT_EQ(app.history.undo_list.size(), 2u);
}

TEST(TextEditHistory, BlankItemsLeaveNoEmptyStepBehind) {
  // Placed and left blank: the item goes, and with it every trace of the
  // click: the document writes as before, the revision and the saved state
  // stay, and what could be redone still can.
  App app;
  app.history.push_edit(app.document, AddStroke{1, Stroke{.id = 7, .points = {{{5, 5}, 2}}}});
  app.undo();
  app.saved_revision = app.history.revision;
  const Document before = app.document;
  const uint64_t revision = app.history.revision;
  text_tool_click(app, {50, 50});
  texts(app)[0].text = " \n ";
  // The next click ends the first edit before placing its own item.
  text_tool_click(app, {400, 400});
  ASSERT_EQ(texts(app).size(), 1u);
  EXPECT_EQ(texts(app)[0].pos, (Vec2{400, 400}));
  end_text_edit(app);
  EXPECT_TRUE(app.document == before);
  EXPECT_EQ(app.history.revision, revision);
  EXPECT_EQ(app.saved_revision, app.history.revision);
  EXPECT_TRUE(app.history.undo_list.empty());
  EXPECT_EQ(app.history.redo_list.size(), 1u);

  // An existing item emptied: removed through an undo step that brings back
  // its text as it was.
  texts(app).push_back(TextItem{.id = 9, .pos = {10, 10}, .text = "Old", .size = 20});
  text_tool_click(app, {12, 12});
  texts(app)[0].text.clear();
  end_text_edit(app);
  EXPECT_TRUE(texts(app).empty());
  ASSERT_EQ(app.history.undo_list.size(), 1u);
  app.undo();
  ASSERT_EQ(texts(app).size(), 1u);
  EXPECT_EQ(texts(app)[0].text, "Old");
}

}  // namespace
}  // namespace morv
