// A stroke on a large page: the frame that ends it composes nothing, shows
// the stroke over the texture's picture, and the background composite then
// replaces both; an undo or another stroke while it is made leaves nothing
// stale behind.
#include "app/canvas/composite_behind.hpp"

#include <gtest/gtest.h>

#include <functional>
#include <set>

#include "app/app.hpp"
#include "app/canvas/canvas_document.hpp"
#include "app/canvas/composite_texture.hpp"
#include "app/canvas/canvas_overlay.hpp"
#include "app/commands/document/document_actions.hpp"
#include "app/document_text.hpp"
#include "render/recording_painter.hpp"
#include "support/deadline.hpp"
#include "support/fresh_composite.hpp"

namespace morv {
namespace {

using test::RecordingPainter;

constexpr int32_t kSide = 1024;

// Four layers of raster pixels on a 1024² page, drawn at zoom ¼.
struct Canvas {
  Canvas() {
    Document& doc = app.document;
    doc.size = {kSide, kSide};
    // Not over the blank document's own first layer: two layers of one id
    // would share the compositor's entry, which its layers drawn side by
    // side then write at once.
    doc.layers.clear();
    for (uint64_t id = 1; id <= 4; ++id) {
      Layer& layer = doc.layers.emplace_back("photo", id);
      for (int32_t y = 0; y < kSide; y += 7) {
        layer.raster.set_pixel((y * int32_t(id) * 13) % kSide, y,
                               0xff000000u | (0x30u * uint32_t(id)) << 8 | uint32_t(y % 256));
      }
    }
    doc.layers[1].blend = BlendMode::Multiply;
    // The top layer holds a stroke already: its image is kept.
    doc.layers[3].strokes = {Stroke{.id = 1, .points = {{{5, 5}, 4}}, .color = {0, 0, 0, 255}}};
    doc.next_z = 1.0;
    doc.active_layer = 3;
    app.next_element_id = 2;
    app.textures = store;
    app.document_screen_box = {{10, 20}, {266, 276}};
  }
  void draw() {
    content.meshes.clear();
    frame.meshes.clear();
    draw_document_content(app, frame, content, view, 0.0, 0.0);
  }
  // Draws until the texture shows the document as it is.
  bool draw_until_current() {
    draw();
    return testing::step_until(
        [&] {
          const CompositorCache& cache = app.compositor_cache;
          return cache.composite_key == canvas_key(app) && !cache.composite_upload &&
                 !(app.composite_job && app.composite_job->busy());
        },
        [&] { draw(); });
  }
  // The colours of the strokes drawn over the texture.
  std::set<uint32_t> stroke_colours() const {
    std::set<uint32_t> out;
    for (const auto& mesh : content.meshes) {
      if (mesh.texture != kNoTexture || mesh.vertices.empty()) continue;
      const Rgba c = mesh.vertices[0].color;
      out.insert(uint32_t(c[0]) | uint32_t(c[1]) << 8 | uint32_t(c[2]) << 16);
    }
    return out;
  }
  std::vector<uint8_t> texture_bytes() const {
    return store->last_upload(kCompositeTexture)->premultiplied;
  }
  App app;
  std::shared_ptr<FakeTextureStore> store = std::make_shared<FakeTextureStore>();
  RecordingPainter content, frame;
  ViewTransform view{{10, 20}, 0.25f, 0.0f};
};

using testing::fresh_composite;

// Across the page, wide: more than a frame composes.
Stroke long_stroke(uint8_t red, float y) {
  return Stroke{.points = {{{20, y}, 160}, {{1000, y + 40}, 160}},
                .color = {red, 40, 200, 255},
                .base_width = 160};
}

constexpr uint32_t kFirst = 200 | 40 << 8 | 200 << 16, kSecond = 90 | 40 << 8 | 200 << 16;

TEST(CompositeBehind, AStrokeIsShownOverTheOldPictureUntilItsCompositeLands) {
  Canvas c;
  ASSERT_TRUE(c.draw_until_current());
  const std::vector<uint8_t> before = c.texture_bytes();
  const uint64_t renders = c.app.compositor_cache.layer_renders;
  const size_t updates = c.store->updates.size();

  add_stroke_element(c.app, long_stroke(200, 300));
  c.draw();
  ASSERT_TRUE(c.app.composite_job) << "the frame composed the stroke itself";
  EXPECT_EQ(c.app.compositor_cache.layer_renders, renders);
  EXPECT_EQ(c.store->updates.size(), updates);
  EXPECT_EQ(c.stroke_colours(), std::set<uint32_t>{kFirst});
  EXPECT_EQ(c.texture_bytes(), before);

  ASSERT_TRUE(c.draw_until_current());
  EXPECT_EQ(c.texture_bytes(), fresh_composite(c.app));
  EXPECT_TRUE(c.stroke_colours().empty()) << "the stroke is drawn twice";

  // A short stroke costs the frame little: composed there, as before.
  Stroke dab = long_stroke(90, 600);
  dab.points = {{{500, 600}, 8}};
  add_stroke_element(c.app, dab);
  c.draw();
  EXPECT_FALSE(c.app.composite_job->busy());
  EXPECT_EQ(c.app.compositor_cache.composite_key, canvas_key(c.app));
  EXPECT_EQ(c.texture_bytes(), fresh_composite(c.app));
  EXPECT_TRUE(c.stroke_colours().empty());
}

// What happens between the frame that started the composite and the one
// that takes it: every frame shows the strokes the document holds over a
// picture it holds too, and the last one the bytes of a fresh composite.
TEST(CompositeBehind, AnUndoOrAnotherStrokeMeanwhileLeavesNothingStale) {
  struct Case {
    const char* name;
    std::function<void(App&)> meanwhile;
    std::set<uint32_t> shown;  // the strokes drawn over the texture next
    bool back_to_before;       // the document is the one before the stroke
  };
  const Case cases[] = {
      {"undo", [](App& app) { app.undo(); }, {}, true},
      {"second stroke",
       [](App& app) { add_stroke_element(app, long_stroke(90, 700)); }, {kFirst, kSecond}, false},
      {"undo, redo", [](App& app) { app.undo(), app.redo(); }, {kFirst}, false},
      {"layer hidden", [](App& app) { app.document.layers[0].visible = false; }, {}, false},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    Canvas c;
    ASSERT_TRUE(c.draw_until_current());
    const std::vector<uint8_t> before = c.texture_bytes();
    add_stroke_element(c.app, long_stroke(200, 300));
    c.draw();
    ASSERT_TRUE(c.app.composite_job && c.app.composite_job->busy());
    k.meanwhile(c.app);
    c.draw();
    EXPECT_EQ(c.stroke_colours(), k.shown);
    const testing::Deadline deadline;
    while (!deadline.passed() && c.app.compositor_cache.composite_key != canvas_key(c.app)) {
      if (k.back_to_before) {
        ASSERT_EQ(c.texture_bytes(), before) << "the undone stroke shown";
      }
      c.draw();
      if (k.back_to_before) {
        EXPECT_TRUE(c.stroke_colours().empty());
      }
    }
    ASSERT_TRUE(c.draw_until_current());
    EXPECT_EQ(c.texture_bytes(), fresh_composite(c.app));
    if (k.back_to_before) {
      EXPECT_EQ(c.texture_bytes(), before);
    }
    EXPECT_TRUE(c.stroke_colours().empty());
  }
}

}  // namespace
}  // namespace morv
