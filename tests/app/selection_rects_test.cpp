/*
 * Checks the bounding rectangles listed for selected elements: their order by kind, their corners,
 * and which selected ids are left out.
 */
#include "app/selection_rects.hpp"

#include <gtest/gtest.h>

#include "app/app.hpp"
#include "model/text_geometry.hpp"

namespace morv {
namespace {

TEST(SelectedElementRects, ListsStrokesThenTextsThenImagesOfTheActiveLayer) {
  App app;
  app.document.layers = {Layer("other", 1), Layer("active", 2)};
  app.document.active_layer = 1;
  Layer& layer = app.document.layers[1];
  // The rotation is ignored: the rectangle runs from 5, 6 to 15, 10.
  layer.images = {ImageItem{.id = 20, .pos = {5, 6}, .size = {10, 4}, .rot = 1.0f}};
  const TextItem text{.id = 30, .pos = {1, 1}, .text = "ab", .size = 10};
  layer.texts = {text};
  // Each point reaches out by half its width: 10 - 2 = 8 on the left, 5 - 1 = 4 at the top. Stroke
  // 43 still gets a rectangle, of zero size.
  layer.strokes = {Stroke{.id = 41, .points = {{{10, 10}, 4}, {{20, 5}, 2}}},
                   Stroke{.id = 42},  // no points
                   Stroke{.id = 43, .points = {{{0, 0}, 0}}}};
  app.document.layers[0].strokes = {Stroke{.id = 50, .points = {{{1, 1}, 1}}}};
  // 50 lies on the inactive layer and 99 exists nowhere, so neither is listed.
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

}  // namespace
}  // namespace morv
