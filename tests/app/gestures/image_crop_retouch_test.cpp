/*
 * Checks cropping and retouching of an image, partly through pointer frames and partly by writing
 * the rectangle into app.gesture and calling the edit directly. The rectangle is in document
 * coordinates and is mapped to whole pixels, so the expected values come from a fixture with two
 * document px a pixel. A crop is complete when its call returns, while a retouch is checked after
 * finish_long_job. A successful edit leaves one undo step, a rejected one leaves none, and the
 * mode ends either way.
 */
#include "app/jobs/long_job.hpp"
#include "app/gestures/image_crop_retouch.hpp"

#include <gtest/gtest.h>

#include <cstring>

#include "app/app.hpp"
#include "app/canvas/canvas_routing.hpp"
#include "app/canvas_frames.hpp"
#include "base/i18n.hpp"
#include "model/image.hpp"

namespace morv {
namespace {

// The destructor sets French again, so this also happens when an ASSERT macro returns early from a
// test that compares English messages.
struct LanguageReset {
  ~LanguageReset() { set_current_language(Language::Fr); }
};

// A 50 × 50 pixel image shown 100 × 100 at (0, 0) (two document px a pixel),
// z 5 and turned; each pixel holds its column and row in red and green, and
// a checker pattern in blue that smoothing and removal cannot keep.
void add_image(App& app) {
  app.tool = Tool::Select;
  std::vector<uint8_t> bytes;
  for (int y = 0; y < 50; ++y) {
    for (int x = 0; x < 50; ++x) {
      bytes.insert(bytes.end(), {uint8_t(x), uint8_t(y), uint8_t((x + y) % 2 * 40 + 100), 255});
    }
  }
  // Turn and depth differ from zero so that a kept value can be told from a reset one: a crop sets
  // rot to 0, a retouch keeps 0.4, and both keep z.
  ImageItem image{.id = 3, .pos = {0, 0}, .size = {100, 100}, .rot = 0.4f, .z = 5.0};
  image.pixels = make_pixels(50, 50, std::move(bytes));
  app.document.layers[0].images.push_back(image);
  app.selection.insert(3);
}

const ImageItem& image(const App& app) { return app.document.layers[0].images.at(0); }

// Points at the four bytes of one pixel, stored row by row: in a 50 wide image (10, 15) starts at
// byte (15 * 50 + 10) * 4 = 3040. The coordinates are not checked, so they must lie inside the
// image.
const uint8_t* pixel(const ImageItem& item, uint32_t x, uint32_t y) {
  return &item.pixels->bytes[(size_t{y} * item.pixel_width() + x) * 4];
}

TEST(ImageCrop, SquareDraggedUpLeftKeepsItsStartCornerAndIsUndoable) {
  LanguageReset reset;
  set_current_language(Language::En);
  App app;
  add_image(app);
  const ImageItem before = image(app);
  app.crop_mode = true;
  app.crop_ratio = 1.0f;
  const ViewTransform view;
  // The drag spans 40 by 20. Ratio 1 takes the longer side and grows the square up and left from
  // the fixed corner (80, 80), which gives 40 .. 80 on both axes. That is pixels 20 .. 40, hence
  // 20 in red and green of the first pixel kept.
  route_canvas_pointer(app, test::press_frame({80, 80}), test::input_at(0), view);
  route_canvas_pointer(app, test::drag_frame({40, 60}), test::input_at(1), view);
  route_canvas_pointer(app, test::release_frame({40, 60}), test::input_at(2), view);
  EXPECT_FALSE(app.crop_mode);
  const ImageItem& cropped = image(app);
  EXPECT_EQ(cropped.pos, (Vec2{40, 40}));
  EXPECT_EQ(cropped.size, (Vec2{40, 40}));
  ASSERT_EQ(cropped.pixel_width(), 20u);
  ASSERT_EQ(cropped.pixel_height(), 20u);
  EXPECT_EQ(pixel(cropped, 0, 0)[0], 20);
  EXPECT_EQ(pixel(cropped, 0, 0)[1], 20);
  EXPECT_EQ(cropped.z, 5.0) << "keeps its place in the stack";
  EXPECT_EQ(cropped.rot, 0.0f);
  ASSERT_EQ(app.history.undo_list.size(), 1u);
  EXPECT_EQ(edit_label(app.history.undo_list[0]), "Filter / crop");
  EXPECT_EQ(app.status.message, "Image cropped.");
  app.undo();
  EXPECT_EQ(image(app), before);
}

TEST(ImageCrop, ColumnsRunFromTruncToCeilAndStraighteningLeavesTransparentCorners) {
  App app;
  add_image(app);
  // In pixels this is 0.65 .. 4.55 by 1.45 .. 6.1. Starts are cut down and ends rounded up, so a
  // partly covered pixel is kept.
  app.gesture.crop_rect = PointSpan{{1.3f, 2.9f}, {9.1f, 12.2f}};
  crop_selected_image(app);
  EXPECT_EQ(image(app).pixel_width(), 5u);   // 0 .. ceil(4.55)
  EXPECT_EQ(image(app).pixel_height(), 6u);  // 1 .. ceil(6.1)
  EXPECT_EQ(pixel(image(app), 0, 0)[1], 1);

  App turned;
  add_image(turned);
  turned.gesture.crop_rect = PointSpan{{0, 0}, {100, 100}};
  turned.crop_straighten = 0.3f;
  crop_selected_image(turned);
  EXPECT_EQ(turned.crop_straighten, 0.0f);
  ASSERT_EQ(image(turned).pixel_width(), 50u);
  EXPECT_EQ(pixel(image(turned), 0, 0)[3], 0) << "outside the image";
  EXPECT_EQ(pixel(image(turned), 25, 25)[3], 255);
}

TEST(ImageCrop, NothingHappensButCropModeEndsForBadRectanglesAndBrokenImages) {
  struct Case {
    const char* name;
    PointSpan rect;
    bool break_pixels;
    bool deselect;
  };
  // The first rectangle is 1.5 document px wide, the second starts at 200 while the image ends at
  // 100, and the last case holds 16 bytes where 50 × 50 pixels need 10000.
  const Case cases[] = {
      {"too narrow for either", {{10, 10}, {11.5f, 60}}, false, false},
      {"missing the image", {{200, 200}, {300, 300}}, false, false},
      {"no image selected", {{10, 10}, {60, 60}}, false, true},
      {"buffer not matching its size", {{10, 10}, {60, 60}}, true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    App app;
    add_image(app);
    if (c.deselect) app.selection.clear();
    if (c.break_pixels) {
      app.document.layers[0].images[0].pixels = make_pixels(50, 50, std::vector<uint8_t>(16));
    }
    const ImageItem before = image(app);
    app.crop_mode = true;
    app.gesture.crop_rect = c.rect;
    crop_selected_image(app);
    EXPECT_FALSE(app.crop_mode);
    EXPECT_FALSE(app.gesture.crop_rect);
    EXPECT_TRUE(app.history.undo_list.empty());
    EXPECT_EQ(image(app), before);

    app.retouch_mode = RetouchMode::ObjectRemoval;
    app.gesture.retouch_rect = c.rect;
    apply_retouch_rect(app);
    // Called although no job is expected, so that one started wrongly would have recorded its edit
    // before the undo list is checked.
    finish_long_job(app);
    EXPECT_FALSE(app.retouch_mode);
    EXPECT_TRUE(app.history.undo_list.empty());
  }
}

TEST(ImageRetouch, RemovesOrSmoothsInsideTheRectangleKeepingPlaceAndTurn) {
  LanguageReset reset;
  set_current_language(Language::En);
  struct Case {
    RetouchMode mode;
    const char* status;
  };
  for (const Case& c : {Case{RetouchMode::ObjectRemoval, "Object removed."},
                        Case{RetouchMode::SkinSmoothing, "Skin smoothed."}}) {
    SCOPED_TRACE(c.status);
    App app;
    add_image(app);
    const ImageItem before = image(app);
    app.retouch_mode = c.mode;
    const ViewTransform view;
    route_canvas_pointer(app, test::press_frame({20, 20}), test::input_at(0), view);
    route_canvas_pointer(app, test::drag_frame({41, 41}), test::input_at(1), view);
    route_canvas_pointer(app, test::release_frame({41, 41}), test::input_at(2), view);
    finish_long_job(app);
    EXPECT_FALSE(app.retouch_mode);
    EXPECT_EQ(app.status.message, c.status);
    ASSERT_EQ(app.history.undo_list.size(), 1u);
    const ImageItem& after = image(app);
    EXPECT_EQ(after.pos, before.pos);
    EXPECT_EQ(after.size, before.size);
    EXPECT_EQ(after.z, before.z);
    EXPECT_EQ(after.rot, before.rot);
    // Pixels 10 .. trunc(ceil(20.5)) = 21 change, those around do not.
    EXPECT_EQ(0, std::memcmp(pixel(after, 9, 9), pixel(before, 9, 9), 4));
    // Column 20 is the last one changed, which makes 21 the nearest that must stay; (9, 9) does
    // the same for the upper left corner.
    EXPECT_EQ(0, std::memcmp(pixel(after, 21, 15), pixel(before, 21, 15), 4));
    EXPECT_NE(0, std::memcmp(pixel(after, 10, 15), pixel(before, 10, 15), 4));
  }

  // Under 2 document px: nothing.
  for (const auto& [mode, rect] :
       {std::pair{RetouchMode::SkinSmoothing, PointSpan{{20, 20}, {21.5f, 60}}},
        std::pair{RetouchMode::RedEye, PointSpan{{20, 20}, {60, 21}}}}) {
    App app;
    add_image(app);
    app.retouch_mode = mode;
    // One rectangle is 1.5 wide and 40 tall, the other 40 wide and 1 tall: a single short side is
    // enough to reject it.
    app.gesture.retouch_rect = rect;
    apply_retouch_rect(app);
    finish_long_job(app);
    EXPECT_FALSE(app.retouch_mode);
    EXPECT_TRUE(app.history.undo_list.empty());
  }
}

TEST(ImageRetouch, RedEyeFixesTheEllipseInsideTheRectangleOnly) {
  LanguageReset reset;
  set_current_language(Language::En);
  App app;
  add_image(app);
  // Every pixel red: the fix turns red into the mean of green and blue.
  std::vector<uint8_t> red;
  for (int i = 0; i < 50 * 50; ++i) red.insert(red.end(), {220, 30, 50, 255});
  app.document.layers[0].images[0].pixels = make_pixels(50, 50, red);
  app.retouch_mode = RetouchMode::RedEye;
  // Document 20 … 60 is pixels 10 … 30: centre (20, 20), radius 10.
  app.gesture.retouch_rect = PointSpan{{20, 20}, {60, 60}};
  apply_retouch_rect(app);
  finish_long_job(app);
  EXPECT_EQ(app.status.message, "Red eye fixed.");
  ASSERT_EQ(app.history.undo_list.size(), 1u);
  const ImageItem& after = image(app);
  EXPECT_EQ(after.z, 5.0);
  EXPECT_EQ(after.rot, 0.4f);
  struct Case {
    uint32_t x, y;
    uint8_t red;
  };
  // (10, 20) lies exactly on the radius and is fixed; (30, 20) is as far from the centre but past
  // the last column, 29. (29, 29) is in the rectangle yet outside the ellipse, as 9 * 9 + 9 * 9 =
  // 162 exceeds 10 * 10 = 100. Fixed red is (30 + 50) / 2 = 40.
  for (const Case& c : {Case{20, 20, 40}, Case{10, 20, 40}, Case{20, 29, 40}, Case{10, 10, 220},
                        Case{29, 29, 220}, Case{9, 20, 220}, Case{30, 20, 220}}) {
    EXPECT_EQ(pixel(after, c.x, c.y)[0], c.red) << c.x << "," << c.y;
  }
}

}  // namespace
}  // namespace morv
