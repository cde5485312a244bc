/*
 * Checks magic_wand_select, which takes the colour under a click and selects the items close to
 * it, either anywhere or by growing through touching boxes. The tests fill one layer, set scope on
 * the app where needed, click, and read back app.selection and app.pixel_selection_mask. Those two
 * change together: a hit updates both according to the SelectionMode, a miss leaves both as they
 * were.
 */
#include "app/gestures/magic_wand.hpp"

#include <gtest/gtest.h>

#include <algorithm>

#include "app/app.hpp"
#include "base/i18n.hpp"
#include "model/text_geometry.hpp"

namespace morv {
namespace {

struct EnglishScope {
  EnglishScope() { set_current_language(Language::En); }
  ~EnglishScope() { set_current_language(Language::Fr); }
};

constexpr Rgba kRed{200, 0, 0, 255};
constexpr Rgba kBlue{0, 0, 255, 255};

// A horizontal segment stroke from (x0, y) to (x1, y), 10 px wide.
Stroke bar(uint64_t id, float x0, float x1, float y, Rgba color, double z = 0) {
  // The box reaches 5 px past the end points, so a bar ending at x = 30 has its edge at 35 and
  // touches one on the same y that starts at 40.
  return Stroke{.id = id, .points = {{{x0, y}, 10}, {{x1, y}, 10}}, .color = color, .z = z};
}

void layer_with(App& app, std::vector<Stroke> strokes) {
  app.document.size = {400, 200};
  app.document.layers = {Layer("L", 1)};
  app.document.layers[0].strokes = std::move(strokes);
}

// Sorted, so that the comparisons do not depend on the order in which the selection hands out its
// ids.
std::vector<uint64_t> selected(const App& app) {
  std::vector<uint64_t> ids(app.selection.begin(), app.selection.end());
  std::sort(ids.begin(), ids.end());
  return ids;
}

TEST(MagicWand, ToleranceCountsEveryChannelIncludingAlpha) {
  App app;
  // The seed is (200, 0, 0, 255). Stroke 2 is off by 32 in both red and green and still matches,
  // so differences are compared channel by channel and not summed. Stroke 3 is off by 33 in red
  // and stroke 4 by 33 in alpha, and both fall out.
  layer_with(app, {bar(1, 10, 30, 20, kRed), bar(2, 100, 120, 20, {232, 32, 0, 255}),
                        bar(3, 200, 220, 20, {233, 0, 0, 255}),
                        bar(4, 300, 320, 20, {200, 0, 0, 222})});
  ASSERT_EQ(app.wand_tolerance, 32);
  magic_wand_select(app, {20, 20}, SelectionMode::Replace);
  EXPECT_EQ(selected(app), (std::vector<uint64_t>{1, 2})) << "Global reaches anywhere";
}

TEST(MagicWand, ContiguousGrowsThroughTouchingBoxesOfTheSeedColour) {
  // 1 and 2 touch (boxes 5..35 and 35..65); 3 is reachable only through the
  // blue 4.
  App app;
  layer_with(app, {bar(1, 10, 30, 20, kRed), bar(2, 40, 60, 20, kRed),
                        bar(4, 70, 90, 20, kBlue), bar(3, 100, 120, 20, kRed)});
  // Index 2 is stroke 4, not 3. Its box becomes 60 .. 100 and overlaps those of 2 and 3, so colour
  // alone stops the growth.
  app.document.layers[0].strokes[2].points = {{{65, 20}, 10}, {{95, 20}, 10}};
  app.wand_scope = WandScope::Contiguous;
  magic_wand_select(app, {20, 20}, SelectionMode::Replace);
  EXPECT_EQ(selected(app), (std::vector<uint64_t>{1, 2}));
  // The mask covers the union of the result's boxes.
  ASSERT_TRUE(app.pixel_selection_mask);
  EXPECT_EQ(app.pixel_selection_mask->get_pixel(50, 20) >> 24, 255u);
  EXPECT_EQ(app.pixel_selection_mask->get_pixel(80, 20) >> 24, 0u);
  EXPECT_EQ(app.pixel_selection_mask->get_pixel(20, 26) >> 24, 0u);

  // Modifiers combine: Alt removes, Shift adds, Shift + Alt intersects.
  magic_wand_select(app, {110, 20}, SelectionMode::Add);
  EXPECT_EQ(selected(app), (std::vector<uint64_t>{1, 2, 3}));
  // The click is on stroke 2, but the whole region it grows, 1 and 2, is removed. These calls
  // build on the selection left by the one before, so their order matters.
  magic_wand_select(app, {50, 20}, SelectionMode::Subtract);
  EXPECT_EQ(selected(app), (std::vector<uint64_t>{3}));
  EXPECT_EQ(app.pixel_selection_mask->get_pixel(50, 20) >> 24, 0u);
  EXPECT_EQ(app.pixel_selection_mask->get_pixel(110, 20) >> 24, 255u);
  magic_wand_select(app, {110, 20}, SelectionMode::Intersect);
  EXPECT_EQ(selected(app), (std::vector<uint64_t>{3}));
}

TEST(MagicWand, ContiguousReachOnCraftedLayouts) {
  // The click at (20, 20) lands on stroke 1, whose box is 5..35 × 15..25.
  std::vector<Stroke> staircase{bar(1, 10, 30, 20, kRed)};
  std::vector<uint64_t> stair_ids{1};
  for (uint64_t i = 1; i < 60; ++i) {
    // For i = 1 the box is 35 .. 65 by 25 .. 35, which meets stroke 1 just at the corner (35, 25);
    // later steps meet the same way. The strays lie 60 px lower and 10 px apart, so they touch
    // neither the chain nor each other.
    const float x = 10.0f + 30.0f * static_cast<float>(i);
    const float y = 20.0f + 10.0f * static_cast<float>(i % 2);
    staircase.push_back(bar(2 * i, x, x + 20, y, kRed));  // touches the one before
    stair_ids.push_back(2 * i);
    staircase.push_back(bar(2 * i + 1, x + 5, x + 15, y + 60, kRed));  // reaches nothing
  }
  std::sort(stair_ids.begin(), stair_ids.end());
  struct Case {
    const char* name;
    std::vector<Stroke> strokes;
    std::vector<uint64_t> expected;
  };
  const Case cases[] = {
      {"edges touching in a chain",
       {bar(1, 10, 30, 20, kRed), bar(2, 40, 60, 20, kRed), bar(3, 70, 90, 20, kRed)},
       {1, 2, 3}},
      {"a gap of one unit", {bar(1, 10, 30, 20, kRed), bar(2, 41, 61, 20, kRed)}, {1}},
      {"corners touching", {bar(1, 10, 30, 20, kRed), bar(2, 40, 60, 30, kRed)}, {1, 2}},
      {"chain cut by another colour",
       {bar(1, 10, 30, 20, kRed), bar(2, 40, 60, 20, kBlue), bar(3, 70, 90, 20, kRed)},
       {1}},
      {"nested and disjoint",
       {bar(1, 10, 30, 20, kRed), bar(2, 12, 28, 20, kRed), bar(4, 200, 220, 20, kRed)},
       {1, 2}},
      {"one box over all",
       {bar(1, 10, 30, 20, kRed), bar(2, 12, 28, 20, kRed), bar(4, 200, 220, 20, kRed),
        bar(3, 0, 300, 22, kRed), bar(5, 330, 350, 22, kRed)},
       {1, 2, 3, 4}},
      {"a long staircase among strays", staircase, stair_ids},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    App app;
    layer_with(app, c.strokes);
    // The last step ends at x = 1805, beyond the 400 px that layer_with sets, so this has to come
    // after it.
    app.document.size = {2000, 200};
    app.wand_scope = WandScope::Contiguous;
    magic_wand_select(app, {20, 20}, SelectionMode::Replace);
    EXPECT_EQ(selected(app), c.expected);
  }
}

TEST(MagicWand, ImageOverAStrokeSeedsTheStrokeAndJoinsTheResult) {
  App app;
  layer_with(app, {bar(1, 10, 30, 20, kRed, 0), bar(2, 40, 60, 20, kRed, 0)});
  // The image covers the click and lies above stroke 1, yet the stroke supplies the seed colour.
  // Its right edge at 36 also overlaps the box of stroke 2, which starts at 35.
  app.document.layers[0].images = {ImageItem{.id = 9, .pos = {0, 0}, .size = {36, 40}, .z = 5}};
  app.wand_scope = WandScope::Contiguous;
  magic_wand_select(app, {20, 20}, SelectionMode::Replace);
  EXPECT_EQ(selected(app), (std::vector<uint64_t>{1, 2, 9}));
}

TEST(MagicWand, RotatedTextIsFoundByItsUnrotatedBox) {
  EnglishScope en;
  App app;
  layer_with(app, {});
  TextItem text{.id = 7, .pos = {100, 100}, .text = "abcdefgh", .size = 20,
                .color = {0, 200, 0, 255}, .rot = 1.5707963f};
  app.document.layers[0].texts = {text};
  const TextBox box = text_item_size(text);
  // Right of the unrotated box, but on the turned text.
  const Vec2 outside{box.x1 + 5, box.y0 + 2};
  app.document.layers[0].strokes = {
      Stroke{.id = 8, .points = {{outside, 6}}, .color = kBlue}};
  // The blue dot gives the click a colour to find. Had the turned shape been tested, the green
  // text could have been the seed and 7 selected.
  magic_wand_select(app, outside, SelectionMode::Replace);
  EXPECT_FALSE(app.selection.contains(7)) << "the text's colour is not taken";
}

TEST(MagicWand, NothingColouredLeavesSelectionAndMaskAlone) {
  EnglishScope en;
  struct Case {
    const char* name;
    bool hidden;
    Vec2 at;
  };
  for (const Case& c : {Case{"empty canvas", false, {300, 150}}, Case{"hidden layer", true, {20, 20}}}) {
    SCOPED_TRACE(c.name);
    App app;
  layer_with(app, {bar(1, 10, 30, 20, kRed), bar(2, 40, 60, 80, kBlue)});
    app.document.layers[0].visible = !c.hidden;
    app.selection.insert(2);
    Raster mask;
    mask.set_pixel(1, 1, pack_rgba(255, 255, 255, 255));
    // A selected stroke and a one-pixel mask are in place beforehand, because starting from empty
    // ones would hide a wrongful clear.
    app.pixel_selection_mask = mask;
    magic_wand_select(app, c.at, SelectionMode::Replace);
    EXPECT_EQ(app.status.message, "Wand: no colored element here.");
    EXPECT_FALSE(app.status.error);
    EXPECT_EQ(selected(app), (std::vector<uint64_t>{2}));
    EXPECT_TRUE(*app.pixel_selection_mask == mask);
  }
}

}  // namespace
}  // namespace morv
