// The one press check of the tools that paint a layer's pixels where a
// placed picture of the layer hides them.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "app/app.hpp"
#include "app/canvas/canvas_routing.hpp"
#include "app/canvas_frames.hpp"
#include "app/document_text.hpp"
#include "app/gestures/raster_painting.hpp"
#include "base/i18n.hpp"
#include "render/compositor.hpp"
#include "support/budget_guard.hpp"

namespace morv {
namespace {

using test::drag_frame;
using test::press_frame;
using test::release_frame;

const ViewTransform kView;

struct LanguageReset {
  ~LanguageReset() { set_current_language(Language::Fr); }
};

using testing::BudgetGuard;

void drag_path(App& app, const std::vector<Vec2>& points) {
  route_canvas_pointer(app, press_frame(points.front()), {}, kView);
  for (size_t i = 1; i < points.size(); ++i) {
    route_canvas_pointer(app, drag_frame(points[i]), {}, kView);
  }
  route_canvas_pointer(app, release_frame(points.back()), {}, kView);
}

// A turned 8 × 6 photo with a gradient (so that blurs and clones change it)
// and a translucent row (so that the straight pixels written back must give
// the drawn ones exactly), placed at (20, 20) and drawn 60 × 40.
ImageItem photo(uint64_t id, double z) {
  std::vector<uint8_t> bytes;
  for (uint32_t y = 0; y < 6; ++y) {
    for (uint32_t x = 0; x < 8; ++x) {
      const uint8_t alpha = y == 5 ? 97 : 255;
      bytes.insert(bytes.end(), {uint8_t(30 * x), uint8_t(40 * y), uint8_t(200 - 20 * x), alpha});
    }
  }
  ImageItem item;
  item.id = id;
  item.pos = {20.25f, 20.5f};
  item.size = {60, 40};
  item.rot = 0.3f;
  item.z = z;
  item.pixels = make_pixels(8, 6, std::move(bytes));
  return item;
}

Stroke line(uint64_t id, Vec2 from, Vec2 to, double z) {
  return Stroke{.id = id,
                .points = {{from, 1.0f}, {to, 1.0f}},
                .color = {10, 200, 30, 180},
                .base_width = 6.0f,
                .z = z};
}

// One translucent, multiplying layer holding pixels that reach under the
// photo's corner, the photo, and a line painted over it.
void place_photo(App& app) {
  app.document.size = {120, 100};
  Layer& layer = app.document.layers[0];
  layer.opacity = 0.8f;
  layer.blend = BlendMode::Multiply;
  for (int32_t y = 5; y < 30; ++y) {
    for (int32_t x = 5; x < 30; ++x) layer.raster.set_pixel(x, y, pack_rgba(250, 120, 40, 200));
  }
  layer.images = {photo(7, 1.0)};
  layer.strokes = {line(8, {10, 70}, {110, 40}, 2.0)};
  app.document.next_z = 3.0;
}

std::vector<uint32_t> composite(App& app) {
  CompositorCache cache;
  const auto image =
      compose_document(cache, document_text(app), app.document, std::nullopt, std::nullopt);
  return image ? std::vector<uint32_t>(image->pixels().begin(), image->pixels().end())
               : std::vector<uint32_t>{};
}

int largest_difference(const std::vector<uint32_t>& a, const std::vector<uint32_t>& b) {
  if (a.size() != b.size() || a.empty()) return 256;
  int most = 0;
  for (size_t i = 0; i < a.size(); ++i) {
    for (int c = 0; c < 32; c += 8) {
      most = std::max(most, std::abs(int((a[i] >> c) & 0xffu) - int((b[i] >> c) & 0xffu)));
    }
  }
  return most;
}

// Two undos from a stroke pressed over the photo: the first takes the stroke
// away and leaves the rasterized photo looking as the picture did (straight
// pixels that premultiply back to the drawn ones; the picture's own drawing
// may round one step apart between builds), the second gives back `before`.
void undo_stroke_then_rasterizing(App& app, const std::vector<uint32_t>& picture,
                                  const Document& before) {
  app.undo();
  EXPECT_LE(largest_difference(composite(app), picture), 1) << "rasterizing shows the same";
  app.undo();
  EXPECT_EQ(app.document, before);
}

// Each retouch tool pressed over the photo, where the layer has no pixels:
// the photo becomes the layer's pixels with the picture unchanged, then the
// stroke works on them; two undos give the photo back as an element.
TEST(PixelPress, OverAPhotoEveryRetouchToolRasterizesItThenStrokes) {
  LanguageReset reset;
  set_current_language(Language::En);
  const struct {
    Tool tool;
    PaintKind kind;
  } rows[] = {
      {Tool::Dodge, PaintKind::Dodge},
      {Tool::Burn, PaintKind::Burn},
      {Tool::SpongeSaturate, PaintKind::SpongeSaturate},
      {Tool::SpongeDesaturate, PaintKind::SpongeDesaturate},
      {Tool::LocalBlur, PaintKind::LocalBlur},
      {Tool::LocalSharpen, PaintKind::LocalSharpen},
      {Tool::Smudge, PaintKind::Smudge},
      {Tool::CloneStamp, PaintKind::CloneStamp},
      {Tool::HealingBrush, PaintKind::HealingBrush},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(static_cast<int>(row.tool));
    App app;
    place_photo(app);
    app.tool = row.tool;
    app.retouch_strength = 1.0f;
    app.brush_width = 12.0f;
    app.clone_source = Vec2{40, 45};
    app.selection.insert(7);
    const Document original = app.document;
    const std::vector<uint32_t> picture = composite(app);

    drag_path(app, {{55, 40}, {62, 44}, {70, 50}});
    ASSERT_EQ(app.history.undo_list.size(), 2u) << app.status.message.value_or("");
    EXPECT_EQ(edit_label(app.history.undo_list[0]), "Rasterize");
    EXPECT_EQ(std::get<PaintTiles>(app.history.undo_list[1]).kind, row.kind);
    EXPECT_TRUE(app.document.layers[0].images.empty());
    EXPECT_EQ(app.document.layers[0].strokes, original.layers[0].strokes);
    EXPECT_FALSE(app.selection.contains(7)) << "no selection of an element that is gone";
    EXPECT_FALSE(app.status.error);

    undo_stroke_then_rasterizing(app, picture, original);
  }
}

// Around the photo: pixels of the layer hidden under the press go into the
// pixels with the photo, which covers them (a stroke on them would not
// show); an element painted below the photo goes into the pixels with it
// only when it reaches it, as it would otherwise come above it (the picture
// unchanged either way); a photo on another layer or a memory budget too
// small refuses the press with the reason, for the whole drag, and nothing
// changes.
TEST(PixelPress, AroundThePhotoKeepsThePictureOrSaysWhy) {
  LanguageReset reset;
  set_current_language(Language::En);
  struct Case {
    const char* name;
    void (*setup)(App&);
    uint64_t budget;           // 0: the machine's own
    size_t steps;              // undo steps after the drag
    size_t strokes_left;       // on the layer after the drag
    std::string status_start;  // of the status after the drag
    bool refused;
  };
  const std::string rasterized = "Photo rasterized: it is now part of the layer's pixels.";
  const Case cases[] = {
      {"pixels under the press",
       [](App& app) {
         Raster& r = app.document.layers[0].raster;
         for (int32_t y = 30; y < 60; ++y) {
           for (int32_t x = 45; x < 80; ++x) r.set_pixel(x, y, pack_rgba(90, 140, 200, 255));
         }
       },
       0, 2, 1, rasterized, false},
      {"lines below the photo, one crossing it",
       [](App& app) {
         app.document.layers[0].strokes.push_back(line(9, {30, 30}, {80, 55}, 0.5));
         app.document.layers[0].strokes.push_back(line(10, {100, 90}, {115, 95}, 0.6));
       },
       0, 2, 2, "Photo rasterized with the elements under it: they are now part of the layer's",
       false},
      {"line below the photo away from it",
       [](App& app) {
         app.document.layers[0].strokes.push_back(line(9, {100, 90}, {115, 95}, 0.5));
       },
       0, 2, 2, rasterized, false},
      {"photo on another layer",
       [](App& app) {
         app.document.layers.push_back(Layer("Calque 2", 2));
         app.document.active_layer = 1;
       },
       0, 0, 1, "Retouch tools paint the active layer's pixels: this photo is on another layer.",
       true},
      {"memory budget", [](App&) {}, 4096, 0, 1, "Can't rasterize : out of memory (", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::optional<BudgetGuard> budget;
    if (c.budget) budget.emplace(c.budget);
    App app;
    place_photo(app);
    c.setup(app);
    app.tool = Tool::Dodge;
    app.retouch_strength = 1.0f;
    app.brush_width = 12.0f;
    const Document before = app.document;
    const std::vector<uint32_t> picture = composite(app);
    drag_path(app, {{55, 40}, {62, 44}, {100, 95}});
    EXPECT_EQ(app.history.undo_list.size(), c.steps) << app.status.message.value_or("");
    EXPECT_EQ(app.document.layers[0].strokes.size(), c.strokes_left);
    EXPECT_EQ(app.status.message.value_or("").substr(0, c.status_start.size()), c.status_start);
    EXPECT_EQ(app.status.error, c.refused);
    if (c.refused) {
      EXPECT_EQ(app.document, before);
    }
    if (c.steps == 2) {
      undo_stroke_then_rasterizing(app, picture, before);
    }
  }
}

// The tools that write the layer's pixels, each pressed over the photo,
// beside it, over it while the mask is being edited, and over a photo of
// another layer: only the first rasterizes the photo, and in every case the
// stroke lands where it shows.
TEST(PixelPress, ThePixelToolsPaintWhereTheStrokeShows) {
  LanguageReset reset;
  set_current_language(Language::En);
  const struct {
    Tool tool;
    PaintKind kind;
  } tools[] = {
      {Tool::PixelBrush, PaintKind::PixelBrush},
      {Tool::PixelEraser, PaintKind::PixelEraser},
      {Tool::Airbrush, PaintKind::PixelBrush},
  };
  struct Case {
    const char* name;
    void (*setup)(App&);
    Vec2 press;
    bool rasterizes;
    PaintTarget target;
  };
  const Case cases[] = {
      {"over the photo", [](App&) {}, {55, 40}, true, PaintTarget::Raster},
      {"beside the photo, on the layer's pixels", [](App&) {}, {10, 10}, false,
       PaintTarget::Raster},
      {"over the photo, the mask being edited",
       [](App& app) {
         app.document.layers[0].mask.emplace();
         for (int32_t y = 0; y < 100; ++y) {
           for (int32_t x = 0; x < 120; ++x) {
             app.document.layers[0].mask->set_pixel(x, y, pack_rgba(128, 128, 128, 255));
           }
         }
         app.mask_edit_mode = true;
       },
       {55, 40}, false, PaintTarget::Mask},
      {"over a photo of the layer below",
       [](App& app) {
         app.document.layers.push_back(Layer("Calque 2", 2));
         app.document.active_layer = 1;
         for (int32_t y = 30; y < 50; ++y) {
           for (int32_t x = 45; x < 70; ++x) {
             app.document.layers[1].raster.set_pixel(x, y, pack_rgba(0, 90, 0, 255));
           }
         }
       },
       {55, 40}, false, PaintTarget::Raster},
  };
  for (const auto& t : tools) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::to_string(static_cast<int>(t.tool)) + ", " + c.name);
      App app;
      place_photo(app);
      c.setup(app);
      app.tool = t.tool;
      app.brush_width = app.eraser_size = 12.0f;
      app.hardness = 1.0f;
      app.current_color = {0, 0, 0, 255};
      const Document original = app.document;
      drag_path(app, {c.press, c.press + Vec2{4, 2}, c.press + Vec2{8, 4}});
      const size_t steps = c.rasterizes ? 2 : 1;
      ASSERT_EQ(app.history.undo_list.size(), steps) << app.status.message.value_or("");
      EXPECT_FALSE(app.status.error);
      if (c.rasterizes) {
        EXPECT_EQ(edit_label(app.history.undo_list[0]), "Rasterize");
      }
      const auto& paint = std::get<PaintTiles>(app.history.undo_list.back());
      EXPECT_EQ(paint.kind, t.kind);
      EXPECT_EQ(paint.target, c.target);
      EXPECT_EQ(app.document.layers[0].images.empty(), c.rasterizes);
      // The stroke shows: undoing it changes what the canvas shows there.
      const std::vector<uint32_t> painted = composite(app);
      app.undo();
      const size_t at = size_t(c.press.y) * 120 + size_t(c.press.x);
      EXPECT_NE(composite(app).at(at), painted.at(at)) << "the stroke does not show";
      if (c.rasterizes) app.undo();
      EXPECT_EQ(app.document, original);
    }
  }
}

// A stroke started beside the photo and dragged across it: the photo
// becomes the layer's pixels as the stroke enters it, so the stroke shows
// there, and the stroke with the rasterizing is one step.
TEST(PixelPress, AStrokeThatEntersThePhotoRasterizesItThere) {
  LanguageReset reset;
  set_current_language(Language::En);
  for (const Tool tool : {Tool::PixelBrush, Tool::PixelEraser, Tool::Airbrush}) {
    SCOPED_TRACE(static_cast<int>(tool));
    App app;
    place_photo(app);
    app.tool = tool;
    app.brush_width = app.eraser_size = 12.0f;
    app.hardness = 1.0f;
    app.current_color = {0, 0, 0, 255};
    const Document original = app.document;
    const std::vector<uint32_t> shown = composite(app);
    const std::vector<Vec2> path = {{5, 90}, {30, 65}, {55, 40}, {58, 40}};
    route_canvas_pointer(app, press_frame(path.front()), test::input_at(0.0), kView);
    for (size_t i = 1; i < path.size(); ++i) {
      route_canvas_pointer(app, drag_frame(path[i]), test::input_at(0.2 * double(i)), kView);
    }
    route_canvas_pointer(app, release_frame(path.back()), test::input_at(1.0), kView);
    EXPECT_FALSE(app.status.error);
    EXPECT_TRUE(app.document.layers[0].images.empty());
    const size_t at = size_t{40} * 120 + 55;
    EXPECT_NE(composite(app).at(at), shown.at(at)) << "the stroke is out of sight on the photo";
    ASSERT_EQ(app.history.undo_list.size(), 1u);
    EXPECT_EQ(edit_label(app.history.undo_list[0]), "Rasterize");
    app.undo();
    EXPECT_EQ(app.document, original);
  }
}

// The Paint bucket fills what the canvas shows: clicked on the photo, the
// photo becomes the layer's pixels before the fill is taken.
TEST(PixelPress, TheBucketClickedOnThePhotoRasterizesItFirst) {
  LanguageReset reset;
  set_current_language(Language::En);
  App app;
  place_photo(app);
  app.tool = Tool::PaintBucket;
  route_canvas_pointer(app, test::click_frame({55, 40}), {}, kView);
  ASSERT_EQ(app.history.undo_list.size(), 1u);
  EXPECT_EQ(edit_label(app.history.undo_list[0]), "Rasterize");
  EXPECT_TRUE(app.gesture.pending_bucket_fill.has_value());
  App beside;
  place_photo(beside);
  beside.tool = Tool::PaintBucket;
  route_canvas_pointer(beside, test::click_frame({10, 90}), {}, kView);
  EXPECT_TRUE(beside.history.undo_list.empty());
  EXPECT_TRUE(beside.gesture.pending_bucket_fill.has_value());
}

}  // namespace
}  // namespace morv
