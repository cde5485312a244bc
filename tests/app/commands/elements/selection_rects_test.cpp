/*
 * Checks the rectangles and boxes computed for the elements of the active layer, and the message
 * that counts the selection. Both geometry tests make the second layer active and put a stroke on
 * the first, so code that read the wrong layer would fail. The rectangles cover selected elements
 * only, while the boxes are collected with nothing selected. The message depends on the size of
 * the selection and the current language.
 */
#include "app/commands/elements/selection_rects.hpp"

#include <gtest/gtest.h>

#include "app/app.hpp"
#include "base/i18n.hpp"
#include "model/text_geometry.hpp"

namespace morv {
namespace {

TEST(SelectedElementRects, ListsStrokesThenTextsThenImagesOfTheActiveLayer) {
  App app;
  app.document.layers = {Layer("other", 1), Layer("active", 2)};
  app.document.active_layer = 1;
  Layer& layer = app.document.layers[1];
  // The rotation is set but the expected rectangle is still pos to pos + size, (5, 6) to (15, 10):
  // turning an image does not change its rectangle here.
  layer.images = {ImageItem{.id = 20, .pos = {5, 6}, .size = {10, 4}, .rot = 1.0f}};
  const TextItem text{.id = 30, .pos = {1, 1}, .text = "ab", .size = 10};
  layer.texts = {text};
  // Each point reaches half its width in every direction. (10, 10) with width 4 covers 8 to 12,
  // (20, 5) with width 2 covers 19 to 21 by 4 to 6, and together they give (8, 4) to (21, 12).
  layer.strokes = {Stroke{.id = 41, .points = {{{10, 10}, 4}, {{20, 5}, 2}}},
                   Stroke{.id = 42},  // no points
                   Stroke{.id = 43, .points = {{{0, 0}, 0}}}};
  app.document.layers[0].strokes = {Stroke{.id = 50, .points = {{{1, 1}, 1}}}};
  // Id 50 lies on the inactive layer, 42 has no points and 99 belongs to nothing; all three are
  // left out without an error.
  for (uint64_t id : {20, 30, 41, 42, 43, 50, 99}) app.selection.insert(id);

  const TextBox box = text_item_size(text);
  EXPECT_EQ(selected_element_rects(app),
            (std::vector<ElementRect>{{41, 8, 4, 21, 12},
                                      {43, 0, 0, 0, 0},
                                      {30, box.x0, box.y0, box.x1, box.y1},
                                      {20, 5, 6, 15, 10}}));
  app.selection.clear();
  EXPECT_TRUE(selected_element_rects(app).empty());
}

TEST(CollectElementBoxes, EveryElementWithABoxOfTheActiveLayerAndTheCountMessage) {
  App app;
  app.document.layers = {Layer("other", 1), Layer("active", 2)};
  app.document.active_layer = 1;
  Layer& layer = app.document.layers[1];
  layer.images = {ImageItem{.id = 20, .pos = {5, 6}, .size = {10, 4}}};
  layer.strokes = {Stroke{.id = 41, .points = {{{10, 10}, 4}}}, Stroke{.id = 42}};
  app.document.layers[0].strokes = {Stroke{.id = 50, .points = {{{1, 1}, 1}}}};
  const std::vector<ElementBox> boxes = collect_element_boxes(app);
  ASSERT_EQ(boxes.size(), 2u) << "the stroke without points has no box";
  EXPECT_EQ(boxes[0], (ElementBox{{8, 8}, {12, 12}, 41}));
  EXPECT_EQ(boxes[1], (ElementBox{{5, 6}, {15, 10}, 20}));
  EXPECT_EQ(boxes[1].box_centre(), (Vec2{10, 8}));

  struct Case {
    Language language;
    size_t count;
    std::string_view text;
  };
  const Case cases[] = {
      {Language::Fr, 0, "Aucun élément sélectionné."}, {Language::En, 0, "No element selected."},
      {Language::Fr, 1, "1 élément sélectionné."},     {Language::En, 1, "1 element selected."},
      {Language::Fr, 3, "3 éléments sélectionnés."},   {Language::En, 3, "3 elements selected."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    set_current_language(c.language);
    app.selection.clear();
    // No element has these ids, so the count comes from the selection set itself.
    for (uint64_t id = 0; id < c.count; ++id) app.selection.insert(id + 100);
    app.status.error = true;
    report_selection_count(app);
    EXPECT_EQ(app.status.message, c.text);
    EXPECT_FALSE(app.status.error);
  }
  set_current_language(Language::Fr);
}

}  // namespace
}  // namespace morv
