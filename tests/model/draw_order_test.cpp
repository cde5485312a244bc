/*
 * Checks the order in which a layer paints its elements: ascending z, then strokes before images
 * before texts, then position in the list. Each expected entry pairs a kind with an index into
 * that kind's own list.
 */
#include "model/draw_order.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace morv {
namespace {

using K = ElementKind;

TEST(DrawOrder, SortsByZWithKindAndListOrderAsTieBreak) {
  EXPECT_TRUE(Layer{}.draw_order().empty());

  Layer equal;
  equal.texts.push_back(TextItem{.z = 3.0});
  equal.images.push_back(ImageItem{.z = 3.0});
  equal.strokes.push_back(Stroke{.z = 3.0});
  // The elements were added as text, image, stroke, so the expected order comes from the kind and
  // not from insertion.
  EXPECT_EQ(equal.draw_order(),
            (std::vector<DrawOrderEntry>{{K::Stroke, 0}, {K::Image, 0}, {K::Text, 0}}));

  Layer two;
  two.strokes.push_back(Stroke{.z = 5.0});
  two.strokes.push_back(Stroke{.z = 2.0});
  EXPECT_EQ(two.draw_order(), (std::vector<DrawOrderEntry>{{K::Stroke, 1}, {K::Stroke, 0}}));
}

// NaN compares false with everything, so a plain less-than on z would not be a valid sort order.
// Here the sequence is -infinity, 1, 7, then the NaN stroke and the NaN image.
TEST(DrawOrder, NanZPaintsLastAndKeepsBuildingOrder) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  Layer layer;
  layer.strokes.push_back(Stroke{.z = nan});
  layer.strokes.push_back(Stroke{.z = 7.0});
  layer.images.push_back(ImageItem{.z = nan});
  layer.texts.push_back(TextItem{.z = -std::numeric_limits<double>::infinity()});
  layer.texts.push_back(TextItem{.z = 1.0});
  EXPECT_EQ(layer.draw_order(),
            (std::vector<DrawOrderEntry>{
                {K::Text, 0}, {K::Text, 1}, {K::Stroke, 1}, {K::Stroke, 0}, {K::Image, 0}}));
}

}  // namespace
}  // namespace morv
