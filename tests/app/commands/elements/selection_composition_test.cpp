// Merging the selected elements into one image and moving them to a new
// layer, on a plain App.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <optional>

#include "app/app.hpp"
#include "app/commands/elements/selection_commands.hpp"
#include "app/document_text.hpp"
#include "app/jobs/long_job.hpp"
#include "base/i18n.hpp"
#include "model/draw_order.hpp"
#include "model/image.hpp"
#include "render/compositor.hpp"

namespace morv {
namespace {

// Runs the merge into an image and the move to a new layer on small documents, then compares
// layers, pixels, selection, history and status. The merge is a long job, so its result is read
// only after finish_long_job; the move is checked straight after its call. Tests that switch the
// global language hold a LanguageGuard, whose destructor restores French even when a failed ASSERT
// leaves the test early.
struct LanguageGuard {
  ~LanguageGuard() { set_current_language(Language::Fr); }
};

// An opaque image of one colour, one pixel per document pixel.
ImageItem solid(uint64_t id, Vec2 pos, Vec2 size, double z = 0.0, Rgba color = {200, 40, 10, 255}) {
  // Rounded up so that a fractional size would still be covered by whole pixels.
  const auto w = static_cast<uint32_t>(std::ceil(size.x));
  const auto h = static_cast<uint32_t>(std::ceil(size.y));
  std::vector<uint8_t> bytes;
  for (uint32_t i = 0; i < w * h; ++i) bytes.insert(bytes.end(), color.begin(), color.end());
  return ImageItem{.id = id, .pos = pos, .size = size, .z = z, .pixels = make_pixels(w, h, bytes)};
}

Stroke line(uint64_t id, double z) {
  // The stroke lies at y 100, well away from the small squares, and has two points so that it has
  // a bounding box.
  return Stroke{.id = id,
                .points = {{{100, 100}, 4}, {{140, 100}, 4}},
                .color = {0, 0, 255, 255},
                .base_width = 4,
                .z = z};
}

class CompositionTest : public ::testing::Test {
 protected:
  // Starting the counter at 50 keeps new ids clear of the elements the tests create, and makes the
  // id of the merged image predictable.
  CompositionTest() { app.next_element_id = 50; }
  Layer& layer(size_t i = 0) { return app.document.layers[i]; }
  void select(std::initializer_list<uint64_t> ids) {
    app.selection.clear();
    for (uint64_t id : ids) app.selection.insert(id);
  }
  // Relies on the merged image being the last in the list, which must not be empty. The reference
  // goes stale once the list changes, for instance by an undo.
  const ImageItem& merged() { return layer().images.back(); }
  // Points at the first of the four RGBA bytes of a pixel. With a width of 14, pixel (13, 3)
  // starts at (3 * 14 + 13) * 4 = 220. Coordinates are relative to the merged image, not to the
  // document.
  const uint8_t* merged_pixel(uint32_t x, uint32_t y) {
    return &merged().pixels->bytes[(size_t{y} * merged().pixel_width() + x) * 4];
  }
  std::string status() const { return app.status.message.value_or("<none>"); }
  App app;
};

TEST_F(CompositionTest, MergeReplacesTheElementsByOneTransparentBackedImage) {
  LanguageGuard guard;
  // Two 4 × 4 squares 6 px apart, and an unselected stroke between their z.
  layer().images = {solid(1, {10, 20}, {4, 4}, 1.0), solid(3, {20, 20}, {4, 4}, 3.0)};
  layer().strokes = {line(2, 2.0)};
  select({1, 3});
  // A copy by value, so the merge cannot alter it and the undo can be compared with it.
  const std::vector<Layer> before = app.document.layers;
  merge_selection_to_image(app);
  finish_long_job(app);

  ASSERT_EQ(layer().images.size(), 1u);
  const ImageItem& image = merged();
  EXPECT_EQ(image.id, 50u);
  EXPECT_EQ(app.next_element_id, 51u);
  EXPECT_EQ(image.pos, (Vec2{10, 20}));
  // The box runs from the left of the first square, 10, to the right of the second, 20 + 4 = 24,
  // hence 14 wide; both squares share y 20 to 24.
  EXPECT_EQ(image.size, (Vec2{14, 4}));
  ASSERT_EQ(image.pixel_width(), 14u);
  ASSERT_EQ(image.pixel_height(), 4u);
  EXPECT_EQ(image.rot, 0.0f);
  EXPECT_TRUE(image.png.empty());
  EXPECT_EQ(std::vector<uint8_t>(merged_pixel(0, 0), merged_pixel(0, 0) + 4),
            (std::vector<uint8_t>{200, 40, 10, 255}));
  // The second square starts at column 20 - 10 = 10, so column 13 is its last; columns 4 to 9 are
  // the gap.
  EXPECT_EQ(merged_pixel(13, 3)[3], 255);
  // Between the squares nothing was drawn: clear, not a black backing.
  EXPECT_EQ(std::vector<uint8_t>(merged_pixel(7, 1), merged_pixel(7, 1) + 4),
            (std::vector<uint8_t>{0, 0, 0, 0}));
  // At the top z of the merged elements, so the stroke stays beneath.
  EXPECT_EQ(image.z, 3.0);
  const std::vector<DrawOrderEntry> order = layer().draw_order();
  ASSERT_EQ(order.size(), 2u);
  // The order goes from bottom to top, so the image at z 3 comes after the stroke at z 2.
  EXPECT_EQ(order.back().kind, ElementKind::Image);
  EXPECT_EQ(layer().strokes, before[0].strokes);

  EXPECT_EQ(app.selection.size(), 1u);
  EXPECT_TRUE(app.selection.contains(50));
  EXPECT_EQ(status(), "Éléments fusionnés en une image.");
  EXPECT_FALSE(app.status.error);
  ASSERT_EQ(app.history.undo_list.size(), 1u);
  app.history.undo(app.document);
  EXPECT_EQ(app.document.layers, before);

  set_current_language(Language::En);
  app.history.redo(app.document);
  // Two ids are selected although only one still exists. The merge runs all the same, unlike the
  // case further down that selects a single id.
  select({1, 2});
  merge_selection_to_image(app);  // 1 is gone: only the stroke has a box
  finish_long_job(app);
  EXPECT_EQ(status(), "Elements merged into an image.");
}

TEST_F(CompositionTest, MergeBoxClipsToTheDocumentAndKeepsPartlyCoveredPixels) {
  struct Case {
    const char* name;
    ImageItem a, b;
    Vec2 pos;
    uint32_t width, height;
    bool clear;  // nothing of the elements lies inside
  };
  // Left and top round down, right and bottom round up, and the box is cut at the document's
  // edges: 10.5 and 20.2 give 10 and 21, so 11 columns; a left of -5 becomes 0. A box wholly to
  // the right keeps its left at 1300 and shrinks to the minimum width of 1, while its height still
  // spans 10 to 60.
  const Case cases[] = {
      // left 10.5 and right 20.2: columns 10 … 20, the last one partly covered.
      {"fractional",
       solid(1, {10.5f, 10}, {4, 4}),
       solid(2, {16.2f, 10}, {4, 4}),
       {10, 10},
       11,
       4,
       false},
      {"past left and top",
       solid(1, {-5, -3}, {10, 10}),
       solid(2, {20, 20}, {2, 2}),
       {0, 0},
       22,
       22,
       false},
      {"right of the document",
       solid(1, {1300, 10}, {10, 10}),
       solid(2, {1400, 50}, {10, 10}),
       {1300, 10},
       1,
       50,
       true},
      {"below the document",
       solid(1, {10, 900}, {10, 10}),
       solid(2, {50, 1000}, {10, 10}),
       {10, 900},
       50,
       1,
       true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A new App per case, so that elements, selection and history do not carry over from the
    // previous one.
    App fresh;
    fresh.document.layers[0].images = {c.a, c.b};
    fresh.selection.insert(1);
    fresh.selection.insert(2);
    merge_selection_to_image(fresh);
    finish_long_job(fresh);
    const ImageItem& image = fresh.document.layers[0].images.back();
    ASSERT_EQ(fresh.document.layers[0].images.size(), 1u);
    EXPECT_EQ(image.pos, c.pos);
    EXPECT_EQ(image.size, (Vec2{float(c.width), float(c.height)}));
    ASSERT_EQ(image.pixel_width(), c.width);
    ASSERT_EQ(image.pixel_height(), c.height);
    const std::vector<uint8_t>& px = image.pixels->bytes;
    // Both directions count: a box outside the document must give only zero bytes, and the other
    // boxes must contain something drawn.
    EXPECT_EQ(std::all_of(px.begin(), px.end(), [](uint8_t v) { return v == 0; }), c.clear);
  }
  // Only the part inside: the first pixel is the image's (5, 3), opaque.
  App fresh;
  fresh.document.layers[0].images = {cases[1].a, cases[1].b};
  fresh.selection.insert(1);
  fresh.selection.insert(2);
  merge_selection_to_image(fresh);
  finish_long_job(fresh);
  // Byte 3 is the alpha of the pixel at (0, 0).
  EXPECT_EQ(fresh.document.layers[0].images.back().pixels->bytes[3], 255);
}

// The merged image composes to the very pixels the elements composed to:
// translucent strokes, anti-aliased edges and a translucent picture at a
// fractional place, overlapping. Unpremultiplying in linear light made
// translucent pixels come back up to 176 levels darker.
TEST_F(CompositionTest, MergedImageComposesExactlyAsTheElementsDid) {
  app.document.size = {64, 48};
  Stroke thin{.id = 1,
              .points = {{{4, 5}, 3}, {{40, 30}, 7}, {{58, 9}, 2}},
              .color = {30, 160, 250, 140},
              .base_width = 5,
              .z = 1};
  // The last point repeats the first, which closes the outline of the filled shape.
  Stroke shape{.id = 2,
               .points = {{{10, 40}, 1}, {{33, 3.5f}, 1}, {{50, 44}, 1}, {{10, 40}, 1}},
               .color = {250, 90, 20, 77},
               .base_width = 1,
               .fill = true,
               .z = 2};
  std::vector<uint8_t> bytes;
  for (uint32_t i = 0; i < 12 * 9; ++i) {
    // Alpha runs from 20 to 20 + 107 * 2 = 234, so each pixel of the picture is translucent. The
    // red value i * 7 passes 255 and wraps in the cast, which merely varies the colours.
    const uint8_t a = static_cast<uint8_t>(20 + i * 2);
    bytes.insert(bytes.end(), {static_cast<uint8_t>(i * 7), 200, 13, a});
  }
  ImageItem picture{
      .id = 3, .pos = {20.4f, 18.7f}, .size = {12, 9}, .z = 3, .pixels = make_pixels(12, 9, bytes)};
  layer().strokes = {thin, shape};
  layer().images = {picture};
  // Each call uses its own cache, so the second composition cannot reuse anything kept from the
  // first. On failure it returns an empty vector, and the count of translucent pixels then stops
  // the test.
  const auto compose = [&] {
    CompositorCache cache;
    const std::optional<CompositeImage> c =
        compose_document(cache, document_text(app), app.document, std::nullopt, std::nullopt);
    EXPECT_TRUE(c && c->image);
    return c && c->image ? c->image->pixels : PixelVector{};
  };
  const PixelVector elements = compose();
  size_t translucent = 0;
  // The top byte of the packed pixel is alpha; the comparison adds 1 for each pixel that is
  // neither clear nor opaque.
  for (uint32_t p : elements) translucent += (p >> 24) != 0 && (p >> 24) != 255;
  ASSERT_GT(translucent, 200u);  // the case is about those pixels
  select({1, 2, 3});
  merge_selection_to_image(app);
  finish_long_job(app);
  ASSERT_EQ(layer().images.size(), 1u);
  ASSERT_TRUE(layer().strokes.empty());
  const PixelVector merged = compose();
  // Must hold before the loop, which indexes both vectors with one counter.
  ASSERT_EQ(merged.size(), elements.size());
  int worst = 0;
  for (size_t i = 0; i < merged.size(); ++i) {
    for (int shift = 0; shift < 32; shift += 8) {
      // Converted to int because the difference of two unsigned values would wrap instead of going
      // negative.
      const int a = static_cast<int>((elements[i] >> shift) & 255u);
      const int b = static_cast<int>((merged[i] >> shift) & 255u);
      worst = std::max(worst, std::abs(a - b));
    }
  }
  EXPECT_EQ(worst, 0);
}

TEST_F(CompositionTest, MergeDoesNothingWithoutTwoElementsBoxesOrARender) {
  layer().images = {solid(1, {10, 10}, {4, 4}), solid(2, {20, 10}, {4, 4})};
  layer().strokes = {Stroke{.id = 3}, Stroke{.id = 4}};  // no points, no box
  const std::vector<Layer> before = app.document.layers;
  struct Case {
    const char* name;
    std::initializer_list<uint64_t> ids;
    Size2u size;
  };
  // Each case fails one condition: a single id; several ids of which none has a box, 99 naming no
  // element; and two proper images in a document of width 0.
  for (const Case& c : {Case{"one", {1}, {1280, 800}}, Case{"no boxes", {3, 4, 99}, {1280, 800}},
                        Case{"no render", {1, 2}, {0, 800}}}) {
    SCOPED_TRACE(c.name);
    select(c.ids);
    app.document.size = c.size;
    merge_selection_to_image(app);
    finish_long_job(app);
    // Only layers are compared, so changing the document size in the loop does not disturb the
    // check. A refused merge also leaves no undo step and no message.
    EXPECT_EQ(app.document.layers, before);
    EXPECT_TRUE(app.history.undo_list.empty());
    EXPECT_FALSE(app.status.message.has_value());
  }
}

TEST_F(CompositionTest, NewLayerTakesTheSelectedElementsAboveTheActiveOne) {
  LanguageGuard guard;
  app.document.layers.push_back(Layer("Haut", 2));
  app.document.active_layer = 0;
  app.document.next_layer_id = 7;
  layer().strokes = {line(1, 1.0), line(2, 2.0), line(3, 3.0)};
  layer().texts = {TextItem{.id = 4, .text = "a", .size = 10, .z = 4.0}};
  layer().images = {solid(5, {0, 0}, {2, 2}, 5.0), solid(6, {0, 0}, {2, 2}, 6.0)};
  // Selected out of order and across the three kinds, to be compared with the list order below.
  select({3, 1, 4, 6});
  const std::vector<Layer> before = app.document.layers;
  move_selection_to_new_layer(app);

  ASSERT_EQ(app.document.layers.size(), 3u);
  // The new layer goes to index 0 + 1, just above the active one, and pushes "Haut" to index 2.
  // This reference into the layer list must not be used after the undo.
  const Layer& group = layer(1);
  EXPECT_EQ(group.name, "Groupe");
  EXPECT_EQ(group.id, 7u);
  EXPECT_EQ(app.document.next_layer_id, 8u);
  EXPECT_EQ(app.document.active_layer, 1u);
  EXPECT_EQ(layer(2).name, "Haut");
  // Strokes 1 and 3 arrive in their old list order, although 3 was selected first.
  EXPECT_EQ(group.strokes, (std::vector<Stroke>{before[0].strokes[0], before[0].strokes[2]}));
  EXPECT_EQ(group.texts, before[0].texts);
  EXPECT_EQ(group.images, std::vector<ImageItem>{before[0].images[1]});
  EXPECT_EQ(layer(0).strokes, std::vector<Stroke>{before[0].strokes[1]});
  EXPECT_TRUE(layer(0).texts.empty());
  EXPECT_EQ(layer(0).images, std::vector<ImageItem>{before[0].images[0]});
  EXPECT_TRUE(group.visible);
  EXPECT_EQ(group.opacity, 1.0f);
  EXPECT_FALSE(group.mask.has_value());
  EXPECT_EQ(app.selection.size(), 4u);
  EXPECT_EQ(status(), "Éléments réunis dans un nouveau calque.");
  ASSERT_EQ(app.history.undo_list.size(), 1u);
  app.history.undo(app.document);
  EXPECT_EQ(app.document.layers, before);
  EXPECT_EQ(app.document.active_layer, 0u);
  EXPECT_EQ(app.document.next_layer_id, 8u) << "undo never hands an id out twice";

  // On the top layer the new one goes to the end; English names.
  set_current_language(Language::En);
  // The undo left two layers, so index 1 is the top one. The next layer gets id 8, not 7, since
  // the counter was not rolled back.
  app.document.active_layer = 1;
  layer(1).strokes = {line(8, 1.0), line(9, 2.0)};
  select({8, 9});
  move_selection_to_new_layer(app);
  ASSERT_EQ(app.document.layers.size(), 3u);
  EXPECT_EQ(layer(2).name, "Group");
  EXPECT_EQ(layer(2).id, 8u);
  EXPECT_EQ(app.document.active_layer, 2u);
  EXPECT_EQ(status(), "Elements grouped into a new layer.");

  select({8});
  const size_t count = app.document.layers.size();
  move_selection_to_new_layer(app);
  EXPECT_EQ(app.document.layers.size(), count) << "one element: nothing";
}

TEST(CollectSelectedItems, KeepsListOrder) {
  ElementSelection selection;
  EXPECT_TRUE(collect_selected_items(std::vector<Stroke>{Stroke{.id = 1}}, selection).empty());
  selection.insert(3);
  selection.insert(1);
  // The expected order 3, 1 is that of the list; sorting by id would give 1, 3.
  const std::vector<Stroke> got =
      collect_selected_items(std::vector<Stroke>{{.id = 3}, {.id = 2}, {.id = 1}}, selection);
  ASSERT_EQ(got.size(), 2u);
  EXPECT_EQ(got[0].id, 3u);
  EXPECT_EQ(got[1].id, 1u);
}

}  // namespace
}  // namespace morv
