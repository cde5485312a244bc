// Stage 5 on synthetic window pictures: the paint bucket and the cutout
// served from a screenshot, recorded as one pixel edit each.
#include <gtest/gtest.h>

#include "app/app.hpp"
#include "app/frame_stages.hpp"
#include "base/i18n.hpp"

namespace morv {
namespace {

constexpr uint32_t kAlphaShift = 24;

// A 40 × 20 document shown at zoom 2 from screen point (10, 10): a white page
// with a black line over document column 20, on a grey backdrop. The capture
// is in physical pixels: s per point.
FrameInput screenshot_frame(float s = 1.0f) {
  FrameInput input;
  input.pixels_per_point = s;
  const uint32_t w = static_cast<uint32_t>(200 * s), h = static_cast<uint32_t>(100 * s);
  ScreenCapture cap{w, h, std::vector<uint8_t>(size_t{w} * h * 4)};
  for (uint32_t y = 0; y < h; ++y) {
    for (uint32_t x = 0; x < w; ++x) {
      // Each pixel is sampled at its centre, in points. At s = 2, pixels 100 to 103 give 50.25 to
      // 51.75 and form the line, which is document column (50 − 10) / 2 = 20.
      const float px = (x + 0.5f) / s, py = (y + 0.5f) / s;
      const bool page = px >= 10 && px < 90 && py >= 10 && py < 50;
      const bool line = page && px >= 50 && px < 52;
      const uint8_t c = line ? 0 : page ? 250 : 60;
      uint8_t* p = cap.rgba.data() + (size_t{y} * w + x) * 4;
      p[0] = p[1] = p[2] = c;
      p[3] = 255;
    }
  }
  input.screenshot = std::move(cap);
  return input;
}

// Sets the App up for the geometry screenshot_frame draws: pan 10 and zoom 2 put the 40 × 20 page
// at (10, 10) to (90, 50). These numbers and those in the picture must change together, or clicks
// land on other document pixels than the tests expect.
void show_page(App& app) {
  app.document.size = {40, 20};
  app.document.layers = {Layer("L", 1)};
  app.document.active_layer = 0;
  app.canvas_rect = {{0, 0}, {200, 100}};
  app.view.zoom = 2;
  app.view.pan = {10, 10};
  app.document_screen_box = {{10, 10}, {90, 50}};
}

const Layer& layer(const App& app) { return app.document.layers[0]; }

// Returns how much the mask lets through at a pixel, 255 being everything. No mask, or a mask
// pixel with alpha 0, reads as 255; otherwise the value is in the low byte, so a cut-out pixel,
// stored as opaque black, reads 0.
uint8_t mask_at(const App& app, int32_t x, int32_t y) {
  const auto& mask = layer(app).mask;
  if (!mask) return 255;
  const uint32_t p = mask->get_pixel(x, y);
  return (p >> kAlphaShift) == 0 ? 255 : static_cast<uint8_t>(p & 0xff);
}

TEST(ScreenCapture, ServesOneRequestPerScreenshot) {
  App app;
  show_page(app);
  // (20, 20) is document pixel (5, 5), left of the line; (70, 20) is (30, 5), right of it.
  app.gesture.pending_bucket_fill = Vec2{20, 20};
  app.gesture.pending_cutout = PendingCutout{{70, 20}, false};
  app.frame_output.screenshot_wanted = true;

  run_screen_capture_requests(app, FrameInput{});
  EXPECT_TRUE(app.gesture.pending_bucket_fill && app.gesture.pending_cutout)
      << "no screenshot: both wait";

  run_screen_capture_requests(app, screenshot_frame());
  EXPECT_FALSE(app.gesture.pending_bucket_fill);
  ASSERT_TRUE(app.gesture.pending_cutout) << "the cutout waits for the next picture";
  // The flag stays set while a request is left over, so that another picture is taken for it; it
  // drops once both are served.
  EXPECT_TRUE(app.frame_output.screenshot_wanted);
  EXPECT_EQ(app.history.undo_list.size(), 1u);

  run_screen_capture_requests(app, screenshot_frame());
  EXPECT_FALSE(app.gesture.pending_cutout);
  EXPECT_FALSE(app.frame_output.screenshot_wanted);
  EXPECT_EQ(app.history.undo_list.size(), 2u);
  EXPECT_EQ(mask_at(app, 30, 5), 0);
}

TEST(ScreenCapture, FillPaintsTheSeenRegionAsOneEdit) {
  for (const float s : {1.0f, 2.0f}) {
    SCOPED_TRACE(s);
    App app;
    show_page(app);
    app.gesture.pending_bucket_fill = Vec2{20, 20};
    run_screen_capture_requests(app, screenshot_frame(s));
    // Columns 0 to 19 times 20 rows make 400. The count is the same at both capture scales because
    // it is in document pixels, not in those of the capture.
    EXPECT_EQ(app.status.message, "Zone remplie (400 px).");
    EXPECT_FALSE(app.status.error);
    const Raster& r = layer(app).raster;
    EXPECT_EQ(r.get_pixel(0, 0), pack_rgba(20, 20, 30, 255));
    EXPECT_EQ(r.get_pixel(19, 19), pack_rgba(20, 20, 30, 255));
    // The black line at column 20 stops the fill, and nothing is painted beyond the page.
    EXPECT_EQ(r.get_pixel(20, 0), 0u);
    EXPECT_EQ(r.get_pixel(-1, 0), 0u);
    ASSERT_EQ(app.history.undo_list.size(), 1u);
    EXPECT_TRUE(std::holds_alternative<PaintTiles>(app.history.undo_list[0]));
    app.undo();
    EXPECT_TRUE(layer(app).raster.empty());
    app.redo();
    EXPECT_EQ(layer(app).raster.get_pixel(5, 5), pack_rgba(20, 20, 30, 255));
  }
}

TEST(ScreenCapture, SilentEnds) {
  struct Case {
    const char* name;
    Vec2 click;
    ScreenRect canvas;
  };
  const Case cases[] = {
      {"backdrop", {5, 5}, {{0, 0}, {200, 100}}},
      {"canvas not drawn yet", {20, 20}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    App app;
    show_page(app);
    app.canvas_rect = c.canvas;
    app.gesture.pending_bucket_fill = c.click;
    app.gesture.pending_cutout = PendingCutout{c.click, true};
    // Two pictures, because each serves one request: the first ends the fill, the second the
    // cutout. The cutout has Alt set and there is no mask, which on the page would be reported, so
    // the silence also shows that these ends come before that check.
    run_screen_capture_requests(app, screenshot_frame());
    run_screen_capture_requests(app, screenshot_frame());
    EXPECT_FALSE(app.gesture.pending_bucket_fill || app.gesture.pending_cutout);
    EXPECT_TRUE(app.history.undo_list.empty());
    EXPECT_FALSE(app.status.message);
  }
}

TEST(ScreenCapture, FillKeepsAlphaOnATransparencyLockedLayer) {
  for (const bool locked : {false, true}) {
    SCOPED_TRACE(locked);
    App app;
    show_page(app);
    app.document.layers[0].lock_alpha = locked;
    // One half-transparent pixel on an otherwise empty layer. With alpha locked only it can take
    // colour, so the fill counts 1 px and keeps its 128; unlocked, the 400 px of the region become
    // opaque.
    app.document.layers[0].raster.set_pixel(3, 4, pack_rgba(200, 0, 0, 128));
    app.gesture.pending_bucket_fill = Vec2{20, 20};
    run_screen_capture_requests(app, screenshot_frame());
    const Raster& r = layer(app).raster;
    if (locked) {
      EXPECT_EQ(app.status.message, "Zone remplie (1 px).");
      EXPECT_EQ(r.get_pixel(3, 4), pack_rgba(20, 20, 30, 128));
      EXPECT_EQ(r.get_pixel(0, 0), 0u);
    } else {
      EXPECT_EQ(app.status.message, "Zone remplie (400 px).");
      EXPECT_EQ(r.get_pixel(3, 4), pack_rgba(20, 20, 30, 255));
      EXPECT_EQ(r.get_pixel(0, 0), pack_rgba(20, 20, 30, 255));
    }
  }
}

TEST(ScreenCapture, CutoutLowersAndAltRaisesTheMask) {
  App app;
  show_page(app);
  // Alt without a mask: reported, nothing made.
  app.gesture.pending_cutout = PendingCutout{{20, 20}, true};
  run_screen_capture_requests(app, screenshot_frame());
  EXPECT_EQ(app.status.message, "Détourage : rien à restaurer (pas de masque).");
  EXPECT_FALSE(layer(app).mask);
  EXPECT_TRUE(app.history.undo_list.empty());

  app.gesture.pending_cutout = PendingCutout{{20, 20}, false};
  run_screen_capture_requests(app, screenshot_frame());
  EXPECT_EQ(app.status.message, "Détourage appliqué (400 px).");
  EXPECT_EQ(mask_at(app, 0, 0), 0);
  EXPECT_EQ(mask_at(app, 19, 19), 0);
  EXPECT_EQ(mask_at(app, 25, 5), 255);
  EXPECT_EQ(layer(app).mask->get_pixel(0, 0), pack_rgba(0, 0, 0, 255));
  EXPECT_TRUE(layer(app).raster.empty());

  // The same click again changes nothing and says nothing.
  app.status.message.reset();
  app.gesture.pending_cutout = PendingCutout{{20, 20}, false};
  run_screen_capture_requests(app, screenshot_frame());
  EXPECT_FALSE(app.status.message);
  // The Alt click without a mask and the repeated click left no step; only the first cutout did.
  EXPECT_EQ(app.history.undo_list.size(), 1u);

  app.gesture.pending_cutout = PendingCutout{{20, 20}, true};
  run_screen_capture_requests(app, screenshot_frame());
  EXPECT_EQ(app.status.message, "Détourage appliqué (400 px).");
  EXPECT_EQ(mask_at(app, 0, 0), 255);

  // Undo both: the mask the cutout created stays, empty.
  app.undo();
  app.undo();
  ASSERT_TRUE(layer(app).mask);
  EXPECT_TRUE(layer(app).mask->empty());
  app.redo();
  EXPECT_EQ(mask_at(app, 10, 10), 0);
}

TEST(ScreenCapture, EnglishTexts) {
  set_current_language(Language::En);
  App app;
  show_page(app);
  // Right of the line lie columns 21 to 39, and 19 × 20 = 380 px. The cutout finds the same region
  // after the fill, because the synthetic picture does not show what was painted.
  app.gesture.pending_bucket_fill = Vec2{70, 20};
  run_screen_capture_requests(app, screenshot_frame());
  EXPECT_EQ(app.status.message, "Area filled (380 px).");
  app.gesture.pending_cutout = PendingCutout{{70, 20}, false};
  run_screen_capture_requests(app, screenshot_frame());
  EXPECT_EQ(app.status.message, "Cutout applied (380 px).");
  // The cutout above created a mask; without removing it, Alt would find something to restore.
  app.document.layers[0].mask.reset();
  app.gesture.pending_cutout = PendingCutout{{70, 20}, true};
  run_screen_capture_requests(app, screenshot_frame());
  EXPECT_EQ(app.status.message, "Cutout: nothing to restore (no mask yet).");
  // The other tests compare French texts, so the language has to go back.
  set_current_language(Language::Fr);
}

}  // namespace
}  // namespace morv
