// The step-by-step walk over a layer's selected text and image items.
#include "editing/selected_elements.hpp"

#include <gtest/gtest.h>

namespace morv {
namespace {

TEST(SelectedElements, YieldsMatchesInListOrderThenNothing) {
  Layer layer;
  for (uint64_t id : {4, 9, 2, 7}) layer.texts.push_back(TextItem{.id = id});
  layer.images.push_back(ImageItem{.id = 9});
  // Id 9 names both a text and an image, and 40 names nothing.
  const std::unordered_set<uint64_t> ids{7, 9, 40};

  // The walk holds the position between calls, so the image list below needs a fresh one.
  ElementWalk walk;
  std::vector<std::pair<size_t, uint64_t>> seen;
  while (auto found = next_selected_text(layer, walk, ids)) {
    seen.emplace_back(found->first, found->second.id);
  }
  // Pairs are list index and id. Order comes from the layer, since an unordered set promises none.
  EXPECT_EQ(seen, (std::vector<std::pair<size_t, uint64_t>>{{1, 9}, {3, 7}}));
  EXPECT_FALSE(next_selected_text(layer, walk, ids)) << "stays exhausted";

  ElementWalk images;
  const auto image = next_selected_image(layer, images, ids);
  ASSERT_TRUE(image);
  EXPECT_EQ(image->first, 0u);
  EXPECT_FALSE(next_selected_image(layer, images, ids));

  ElementWalk none;
  EXPECT_FALSE(next_selected_text(layer, none, {}));
}

}  // namespace
}  // namespace morv
