// The onion skin on a fake texture store and a recording painter.
#include "app/canvas/onion_skin.hpp"

#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <memory>
#include <string>

#include "app/app.hpp"
#include "app/canvas/canvas_document.hpp"
#include "app/canvas/canvas_overlay.hpp"
#include "app/commands/document/animation_frames.hpp"
#include "app/commands/document/document_actions.hpp"
#include "render/recording_painter.hpp"

namespace morv {
namespace {

// Three frames of a 4 × 3 document; frame i has a pixel of (40·(i+1), 0, 0)
// at (i, 0).
void three_frames(App& app, uint64_t active) {
  app.document.size = {4, 3};
  add_animation_frame(app);
  add_animation_frame(app);
  for (uint32_t i = 0; i < 3; ++i) {
    app.document.frames[i].layers[0].raster.set_pixel(
        i, 0, pack_rgba(static_cast<uint8_t>(40 * (i + 1)), 0, 0, 255));
  }
  app.document.active_frame = active;
  app.document.layers = app.document.frames[active].layers;
}

class OnionSkinTest : public ::testing::Test {
 protected:
  OnionSkinTest() {
    app.textures = store;
    app.document.size = {4, 3};
    app.onion_skin = true;
    view.zoom = 2.0f;
  }
  void three_frames(uint64_t active) { morv::three_frames(app, active); }
  test::RecordingPainter paint() {
    test::RecordingPainter painter;
    paint_onion_skin(app, painter, view);
    return painter;
  }

  App app;
  std::shared_ptr<FakeTextureStore> store = std::make_shared<FakeTextureStore>();
  ViewTransform view;
};

TEST_F(OnionSkinTest, TintsArePremultipliedInLinearLight) {
  EXPECT_EQ(onion_previous_tint(), (Rgba{160, 86, 86, 90}));
  EXPECT_EQ(onion_next_tint(), (Rgba{76, 143, 76, 70}));
  EXPECT_EQ(onion_texture_name(2), "onion_2");
}

TEST_F(OnionSkinTest, OnlyTheNeighboursThatExist) {
  struct Case {
    const char* name;
    size_t frames;
    uint64_t active;
    bool onion;
    std::vector<std::string> uploads;
    std::vector<Rgba> tints;
  };
  const Case cases[] = {
      {"no frame", 0, 0, true, {}, {}},
      {"one frame", 1, 0, true, {}, {}},
      {"switched off", 3, 1, false, {}, {}},
      {"first of three", 3, 0, true, {"onion_1"}, {onion_next_tint()}},
      {"last of three", 3, 2, true, {"onion_1"}, {onion_previous_tint()}},
      {"middle of three",
       3,
       1,
       true,
       {"onion_0", "onion_2"},
       {onion_previous_tint(), onion_next_tint()}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    app.document.frames.clear();
    app.onion_textures.clear();
    store->uploads.clear();
    if (c.frames == 3) three_frames(c.active);
    if (c.frames == 1) app.document.frames.push_back({app.document.layers, 100});
    app.onion_skin = c.onion;
    const test::RecordingPainter painter = paint();
    std::vector<std::string> names;
    for (const auto& u : store->uploads) {
      names.push_back(u.name);
      EXPECT_EQ(u.filtering, TextureFiltering::Linear);
      EXPECT_EQ(u.width, 4u);
      EXPECT_EQ(u.height, 3u);
    }
    EXPECT_EQ(names, c.uploads);
    ASSERT_EQ(painter.meshes.size(), c.tints.size());
    for (size_t i = 0; i < c.tints.size(); ++i) {
      EXPECT_EQ(painter.meshes[i].vertices.at(0).color, c.tints[i]);
      EXPECT_EQ(painter.meshes[i].texture, store->find(c.uploads[i])->handle);
      // The quad of the document through the view.
      EXPECT_EQ(painter.meshes[i].vertices.at(2).pos.x, 8.0f);
    }
  }
}

// The neighbour's drawing alone: transparent where it draws nothing and
// without its page backdrop (every frame of a template starts with one),
// while a filled shape that leaves a corner of the page free stays.
TEST_F(OnionSkinTest, ThePictureIsTheFramesDrawingWithoutItsBackdrop) {
  three_frames(0);
  const auto box = [](uint64_t id, Vec2 a, Vec2 b, Rgba color) {
    Stroke s{.id = id, .color = color, .base_width = 0.5f, .fill = true, .z = double(id)};
    for (Vec2 p : {a, Vec2{b.x, a.y}, b, Vec2{a.x, b.y}, a}) s.points.push_back({p, 0.5f});
    return s;
  };
  app.document.frames[1].layers[0].strokes = {box(50, {0, 0}, {4, 3}, {30, 41, 59, 255}),
                                              box(51, {2, 1}, {4, 3}, {0, 0, 200, 255})};
  paint();
  const FakeTextureStore::Upload* up = store->last_upload("onion_1");
  ASSERT_NE(up, nullptr);
  const auto at = [&](uint32_t x, uint32_t y) {
    const auto p = up->premultiplied.begin() + (y * 4 + x) * 4;
    return std::vector<int>(p, p + 4);
  };
  EXPECT_EQ(at(1, 0), (std::vector<int>{80, 0, 0, 255})) << "its own pixel";
  EXPECT_EQ(at(0, 0), (std::vector<int>{0, 0, 0, 0})) << "the backdrop is left out";
  EXPECT_EQ(at(0, 2), (std::vector<int>{0, 0, 0, 0}));
  EXPECT_EQ(at(3, 2), (std::vector<int>{0, 0, 200, 255})) << "the smaller box stays";
}

// What the canvas shows at a document pixel: the page, then every textured
// quad drawn (each covers the document: the pixel is its texel), blended
// premultiplied, each texel multiplied by its quad's tint.
std::array<int, 4> shown_at(const test::RecordingPainter& painter, const FakeTextureStore& store,
                            uint32_t x, uint32_t y, uint32_t width, Rgba page) {
  std::array<int, 4> out{page[0], page[1], page[2], page[3]};
  for (const test::RecordedMesh& mesh : painter.meshes) {
    const FakeTextureStore::Upload* up = nullptr;
    for (const auto& u : store.uploads) {
      if (u.handle == mesh.texture) up = &u;
    }
    if (!up) continue;
    const size_t at = (size_t{y} * width + x) * 4;
    const Rgba tint = mesh.vertices.at(0).color;
    std::array<int, 4> src{};
    for (size_t c = 0; c < 4; ++c) src[c] = up->premultiplied[at + c] * tint[c] / 255;
    for (size_t c = 0; c < 4; ++c) out[c] = src[c] + out[c] * (255 - src[3]) / 255;
  }
  return out;
}

// A current frame that covers the page (here a photo-like opaque raster)
// no longer hides the ghosts: the previous frame's pixels lie over it in
// their own colour, tinted, and the rest of it shows as it is.
TEST_F(OnionSkinTest, GhostsShowOverAnOpaqueFrame) {
  three_frames(2);
  Raster& current = app.document.layers[0].raster;
  for (uint32_t y = 0; y < 3; ++y) {
    for (uint32_t x = 0; x < 4; ++x) current.set_pixel(x, y, pack_rgba(255, 255, 255, 255));
  }
  app.document.frames[1].layers[0].raster.set_pixel(3, 2, pack_rgba(0, 0, 200, 255));
  app.history.revision += 1;
  test::RecordingPainter painter;
  draw_document_content(app, painter, painter, view, 0.0, 0.0);
  ASSERT_NE(store->last_upload("composite"), nullptr);
  ASSERT_NE(store->last_upload("onion_1"), nullptr);
  const Rgba page = app.document_background;
  // The neighbour empty there: the current frame, not dimmed.
  EXPECT_EQ(shown_at(painter, *store, 0, 2, 4, page), (std::array<int, 4>{255, 255, 255, 255}));
  const std::array<int, 4> blue = shown_at(painter, *store, 3, 2, 4, page);
  EXPECT_EQ(blue, (std::array<int, 4>{165, 165, 232, 255})) << "the blue pixel, tinted";
  const std::array<int, 4> red = shown_at(painter, *store, 1, 0, 4, page);
  EXPECT_GT(red[0], red[1]) << "the previous frame's red pixel";
  EXPECT_EQ(red[1], 165);
}

// A picture stands for its frame's content, whatever else moves the
// revision: each change is made on several frames in a row, as a held
// airbrush, typed text or a dragged delay makes it.
TEST_F(OnionSkinTest, RebuiltOnlyWhenAShownFrameChanges) {
  struct Case {
    const char* name;
    std::function<void(App&, int)> change;
    size_t previous_rebuilds;
    size_t next_rebuilds;
  };
  const Case cases[] = {
      {"a pan", [](App&, int) {}, 0, 0},
      {"an airbrush held on the current frame",
       [](App& a, int i) {
         a.document.layers[0].raster.set_pixel(2, 2, pack_rgba(9, 9, static_cast<uint8_t>(i), 255));
         a.history.revision += 1;
       },
       0, 0},
      {"text typed in the current frame",
       [](App& a, int i) {
         add_text_at(a, 1, 1, std::string(size_t(i) + 1, 'a'), 2, {0, 0, 0, 255});
       },
       0, 0},
      {"the delay of a shown frame dragged",
       [](App& a, int i) { set_frame_delay(a, 0, 100 + 10 * uint32_t(i), 7); }, 0, 0},
      {"a stroke drawn on the previous frame",
       [](App& a, int i) {
         a.document.frames[0].layers[0].raster.set_pixel(
             3, 2, pack_rgba(static_cast<uint8_t>(i), 0, 0, 255));
         a.history.revision += 1;
       },
       3, 0},
      {"the next frame's layer hidden once",
       [](App& a, int) {
         a.document.frames[2].layers[0].visible = false;
         a.history.revision += 1;
       },
       0, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    App a;
    auto fake = std::make_shared<FakeTextureStore>();
    a.textures = fake;
    a.onion_skin = true;
    morv::three_frames(a, 1);
    const auto draw = [&] {
      test::RecordingPainter painter;
      paint_onion_skin(a, painter, view);
      return painter.meshes.size();
    };
    draw();
    ASSERT_EQ(fake->upload_count("onion_0"), 1u);
    ASSERT_EQ(fake->upload_count("onion_2"), 1u);
    for (int i = 0; i < 3; ++i) {
      view.origin = {float(i), 10.0f};
      c.change(a, i);
      EXPECT_EQ(draw(), 2u);
    }
    EXPECT_EQ(fake->upload_count("onion_0") - 1, c.previous_rebuilds);
    EXPECT_EQ(fake->upload_count("onion_2") - 1, c.next_rebuilds);
  }
}

TEST_F(OnionSkinTest, PicturesOfFramesThatAreGoneAreReleased) {
  three_frames(1);
  paint();
  ASSERT_EQ(app.onion_textures.size(), 2u);
  app.onion_skin = false;
  delete_animation_frame(app, 2);  // two frames left
  paint();
  EXPECT_EQ(app.onion_textures.count(2), 0u);
  EXPECT_EQ(app.onion_textures.count(0), 1u);
  EXPECT_EQ(store->releases, (std::vector<std::string>{"onion_2"}));
  delete_animation_frame(app, 0);
  paint();
  EXPECT_TRUE(app.onion_textures.empty());
}

TEST_F(OnionSkinTest, AFailedFlattenIsNeitherDrawnNorKept) {
  three_frames(0);
  app.document.size = {0, 3};
  EXPECT_TRUE(paint().meshes.empty());
  EXPECT_TRUE(app.onion_textures.empty());
  EXPECT_TRUE(store->uploads.empty());
}

}  // namespace
}  // namespace morv

namespace morv {
namespace {

// Three frames of 4 × 3, frame i with a pixel of (red, 0, 0) at (i, 0).
Document animated(uint8_t red) {
  Document doc = make_blank_document(4, 3);
  for (uint32_t i = 0; i < 3; ++i) {
    doc.frames.push_back({doc.layers, 100});
    doc.frames[i].layers[0].raster.set_pixel(i, 0, pack_rgba(red, 0, 0, 255));
  }
  doc.active_frame = 1;
  doc.layers = doc.frames[1].layers;
  return doc;
}

// Opening another document starts its revisions again from 0, where the old
// pictures were made: neither they nor the old composite may stand for it.
TEST_F(OnionSkinTest, AnotherDocumentNeverShowsTheOldOnesPictures) {
  (void)install_document(app, animated(200));
  paint();
  ASSERT_EQ(app.onion_textures.size(), 2u);
  const uint64_t old_key = canvas_key(app);
  store->releases.clear();

  (void)install_document(app, animated(100));
  EXPECT_TRUE(app.onion_textures.empty());
  EXPECT_EQ(store->releases, (std::vector<std::string>{"onion_0", "onion_2"}));
  EXPECT_NE(canvas_key(app), old_key) << "same revision, same layers: the document differs";
  // Same content, same revision: the install alone tells them apart.
  paint();
  const FakeTextureStore::Upload* up = store->last_upload("onion_0");
  ASSERT_NE(up, nullptr);
  EXPECT_EQ(up->premultiplied[0], 100);
}

}  // namespace
}  // namespace morv
