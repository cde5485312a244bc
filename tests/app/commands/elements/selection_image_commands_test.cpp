// The image commands of the Select tool's options bar, on a plain App: side
// by side, crop and retouch arming, and the upscale.
#include <gtest/gtest.h>

#include "app/jobs/long_job.hpp"
#include "app/app.hpp"
#include "app/commands/elements/selection_commands.hpp"
#include "base/i18n.hpp"
#include "model/image.hpp"

namespace morv {
namespace {

// Destructor runs on every way out of a test, including the early return of a failed ASSERT. The
// language is set without naming an App, so it outlives the test's own App and would leak into
// later tests that expect French messages.
struct LanguageGuard {
  ~LanguageGuard() { set_current_language(Language::Fr); }
};

// w × h pixels of one colour, shown at `size`.
ImageItem image(uint64_t id, uint32_t w, uint32_t h, Vec2 size, Vec2 pos = {}) {
  std::vector<uint8_t> bytes;
  // Four RGBA bytes go in for each pixel, so a 2 × 2 image gets 16 bytes, the length that matches
  // its width and height.
  for (uint32_t i = 0; i < w * h; ++i) bytes.insert(bytes.end(), {90, 120, 30, 255});
  return ImageItem{.id = id, .pos = pos, .size = size, .pixels = make_pixels(w, h, bytes)};
}

class ImageCommandsTest : public ::testing::Test {
 protected:
  Layer& layer() { return app.document.layers[0]; }
  // Replaces the selection instead of adding to it, so each call starts from a known set whatever
  // the step before left behind.
  void select(std::initializer_list<uint64_t> ids) {
    app.selection.clear();
    for (uint64_t id : ids) app.selection.insert(id);
  }
  std::string status() const { return app.status.message.value_or("<none>"); }
  App app;
};

TEST_F(ImageCommandsTest, SideBySideScalesEveryImageToTheTallest) {
  LanguageGuard guard;
  // The heights are 100 and 50, so the second image has to grow by 100 / 50 = 2, from 80 × 50 to
  // 160 × 100. The first starts at (500, 500) to show that old positions are dropped.
  layer().images = {image(1, 2, 2, {200, 100}, {500, 500}), image(2, 2, 2, {80, 50})};
  layer().images[1].rot = 0.3f;
  layer().images[1].z = 7.0;
  // Nothing is selected, yet both images are laid out: the command works on the layer's images,
  // not on the selection.
  select({});
  arrange_images_side_by_side(app);
  const auto& images = layer().images;
  EXPECT_EQ(images[0].pos, (Vec2{16, 16}));
  EXPECT_EQ(images[0].size, (Vec2{200, 100}));
  // The left margin, the first image's width and the gap add up to 16 + 200 + 16 = 232.
  EXPECT_EQ(images[1].pos, (Vec2{232, 16}));
  EXPECT_EQ(images[1].size, (Vec2{160, 100}));
  EXPECT_EQ(images[1].rot, 0.3f);
  EXPECT_EQ(images[1].z, 7.0);
  EXPECT_EQ(status(), "Images alignées côte à côte.");
  ASSERT_EQ(app.history.undo_list.size(), 1u);
  // Moving and resizing both images is recorded as a single step, so one undo takes back the whole
  // layout.
  EXPECT_TRUE(std::holds_alternative<ReplaceLayers>(app.history.undo_list[0]));

  set_current_language(Language::En);
  // A height of 0.5 comes out as 1 while the width stays 30; the lift to the minimum height does
  // not scale the width by 1 / 0.5.
  layer().images = {image(1, 2, 2, {30, 0.5f}, {3, 4})};
  arrange_images_side_by_side(app);
  EXPECT_EQ(layer().images[0].pos, (Vec2{16, 16}));
  EXPECT_EQ(layer().images[0].size, (Vec2{30, 1}));
  EXPECT_EQ(status(), "Images aligned side by side.");

  layer().images.clear();
  // The old message is wiped so that the next check can tell "wrote nothing" from "left the last
  // text". Without images the undo count also stays at the 2 steps of the earlier runs.
  app.status = {};
  arrange_images_side_by_side(app);
  EXPECT_FALSE(app.status.message.has_value());
  EXPECT_EQ(app.history.undo_list.size(), 2u);
}

TEST_F(ImageCommandsTest, CropAndRetouchArmOnlyForOneSelectedImage) {
  LanguageGuard guard;
  layer().images = {image(1, 2, 2, {2, 2}), image(2, 2, 2, {2, 2})};
  layer().texts = {TextItem{.id = 3, .text = "a", .size = 10}};
  app.tool = Tool::Brush;
  // These values stand for an earlier crop. Arming must clear the straightening and the rectangle
  // but keep the ratio, which only shows if all three start out set.
  app.crop_ratio = 1.7777778f;
  app.crop_straighten = 0.2f;
  app.gesture.crop_rect = PointSpan{{1, 1}, {2, 2}};
  // Two images, a text alone and an empty selection are each refused, and the refusal leaves the
  // current tool as it was.
  for (auto ids : {std::initializer_list<uint64_t>{1, 2}, {3}, {}}) {
    select(ids);
    start_crop_mode(app);
    EXPECT_EQ(status(), "Sélectionne d'abord une image.");
    EXPECT_FALSE(app.crop_mode);
    EXPECT_EQ(app.tool, Tool::Brush);
  }
  select({1});
  start_crop_mode(app);
  EXPECT_TRUE(app.crop_mode);
  EXPECT_FALSE(app.gesture.crop_rect.has_value());
  EXPECT_EQ(app.crop_straighten, 0.0f);
  EXPECT_EQ(app.crop_ratio, 1.7777778f) << "the ratio stays from one crop to the next";
  EXPECT_EQ(app.tool, Tool::Select);
  EXPECT_EQ(status(), "Recadrage : glissez la zone à garder.");

  struct Case {
    RetouchMode mode;
    const char* fr;
    const char* en;
  };
  for (const Case& c :
       {Case{RetouchMode::ObjectRemoval,
             "Suppression d'objet : glissez un rectangle sur l'objet à effacer.",
             "Object removal: drag a rectangle over the object to erase."},
        Case{RetouchMode::RedEye, "Yeux rouges : glissez un rectangle sur l'œil à corriger.",
             "Red eye: drag a rectangle over the eye to fix."},
        Case{RetouchMode::SkinSmoothing,
             "Retouche peau : glissez un rectangle sur la zone à adoucir.",
             "Skin smoothing: drag a rectangle over the area to soften."}}) {
    for (Language language : {Language::Fr, Language::En}) {
      set_current_language(language);
      // The previous pass switched to Select and cleared the rectangle, so both are put back;
      // otherwise the checks below would pass without the command doing anything.
      app.tool = Tool::Brush;
      app.gesture.retouch_rect = PointSpan{{1, 1}, {2, 2}};
      start_retouch_mode(app, c.mode);
      EXPECT_EQ(app.retouch_mode, c.mode);
      EXPECT_FALSE(app.gesture.retouch_rect.has_value());
      EXPECT_EQ(app.tool, Tool::Select);
      EXPECT_EQ(status(), language == Language::Fr ? c.fr : c.en);
      EXPECT_FALSE(app.status.error);
    }
  }
  // With the text selected: refused, and the armed retouch stays.
  set_current_language(Language::En);
  select({3});
  app.tool = Tool::Brush;
  start_retouch_mode(app, RetouchMode::RedEye);
  EXPECT_EQ(status(), "Select an image first.");
  EXPECT_EQ(app.tool, Tool::Brush);
  // SkinSmoothing is the last case of the table above, hence the mode still armed when RedEye is
  // refused.
  EXPECT_EQ(app.retouch_mode, RetouchMode::SkinSmoothing);
}

TEST_F(ImageCommandsTest, UpscaleKeepsTheDisplayedImageAndItsPlaceInTheStack) {
  LanguageGuard guard;
  // The image has 100 × 50 pixels but is shown at 400 × 200, so a command that derived the
  // displayed size from the new pixels would be caught.
  ImageItem turned = image(1, 100, 50, {400, 200}, {30, 40});
  turned.rot = 0.5f;
  turned.z = 4.0;
  layer().images = {turned};
  layer().strokes = {Stroke{.id = 2, .points = {{{0, 0}, 2}}, .z = 2.0}};
  // The stroke is selected along with the image. It takes no part in the upscale, and the history
  // below gets one step only.
  select({1, 2});
  upscale_selected_images(app, 2);
  // The upscale runs as a long job, so it is driven to its end before anything is read from the
  // layer.
  finish_long_job(app);
  const ImageItem& up = layer().images[0];
  EXPECT_EQ(up.pixel_width(), 200u);
  EXPECT_EQ(up.pixel_height(), 100u);
  EXPECT_EQ(up.pos, turned.pos);
  EXPECT_EQ(up.size, turned.size);
  EXPECT_EQ(up.rot, 0.5f) << "an upscale must not un-rotate the image";
  EXPECT_EQ(up.z, 4.0) << "nor drop it beneath the stroke";
  EXPECT_EQ(up.id, 1u);
  EXPECT_TRUE(up.png.empty());
  // With a source of one colour, resampling has nothing to blend, so the first pixel must come out
  // exactly as it went in.
  EXPECT_EQ(std::vector<uint8_t>(up.pixels->bytes.begin(), up.pixels->bytes.begin() + 4),
            (std::vector<uint8_t>{90, 120, 30, 255}));
  EXPECT_EQ(status(), "Suréchantillonné à 2×.");
  EXPECT_FALSE(app.status.error);
  ASSERT_EQ(app.history.undo_list.size(), 1u);
  app.history.undo(app.document);
  // Comparing whole items shows that undo restores the old pixels along with the placement.
  EXPECT_EQ(layer().images[0], turned);

  set_current_language(Language::En);
  upscale_selected_images(app, 3);
  finish_long_job(app);
  EXPECT_EQ(status(), "Upscaled to 3×.");
}

TEST_F(ImageCommandsTest, UpscaleRefusesTooLargeResultsAndSkipsBrokenBuffers) {
  LanguageGuard guard;
  set_current_language(Language::En);
  // Too large: 4× gives a 20000 px side, 3× 225,000,000 pixels.
  ImageItem big{.id = 1, .size = {10, 10}};
  // The buffer really holds 5000 × 5000 × 4 = 100,000,000 bytes, so this image is refused for its
  // size and not taken for a broken one.
  big.pixels = make_pixels(5000, 5000, std::vector<uint8_t>(size_t{5000} * 5000 * 4, 255));
  ImageItem broken = image(3, 4, 4, {4, 4});
  // A 4 × 4 image needs 64 bytes; this one has 10.
  broken.pixels = make_pixels(4, 4, std::vector<uint8_t>(10, 1));
  layer().images = {big, image(2, 3, 2, {3, 2}), broken};
  for (uint32_t factor : {4u, 3u}) {
    SCOPED_TRACE(factor);
    // A fresh history lets the count below cover this factor alone. The undo at the end of the
    // pass brings the second image back to 3 pixels wide for the next factor.
    app.history = {};
    select({1, 2, 3});
    upscale_selected_images(app, factor);
    finish_long_job(app);
    // One refused image is enough for the error message, even though another image in the same
    // selection was upscaled.
    EXPECT_EQ(status(), "Upscale rejected: resulting image too large.");
    EXPECT_TRUE(app.status.error);
    EXPECT_EQ(layer().images[0].pixel_width(), 5000u);
    EXPECT_EQ(layer().images[1].pixel_width(), 3u * factor) << "the other one is upscaled";
    EXPECT_EQ(layer().images[2].pixels->bytes.size(), 10u) << "a broken buffer is skipped";
    EXPECT_EQ(app.history.undo_list.size(), 1u);
    app.history.undo(app.document);
  }
  // Three images, three undo steps.
  layer().images = {image(1, 2, 2, {2, 2}), image(2, 2, 2, {2, 2}), image(3, 2, 2, {2, 2})};
  app.history = {};
  select({1, 2, 3});
  upscale_selected_images(app, 2);
  finish_long_job(app);
  EXPECT_EQ(app.history.undo_list.size(), 3u);
  // Each undo takes back one image, so all three are needed before every width is 2 again.
  for (int i = 0; i < 3; ++i) app.history.undo(app.document);
  for (const ImageItem& i : layer().images) EXPECT_EQ(i.pixel_width(), 2u);

  // An id that belongs to no element gets the same answer as an empty selection.
  for (auto ids : {std::initializer_list<uint64_t>{}, {99}}) {
    select(ids);
    // Raised beforehand to prove that the hint is reported as a plain message and lowers the flag.
    app.status.error = true;
    upscale_selected_images(app, 2);
    finish_long_job(app);
    EXPECT_EQ(status(), "Select an image (Select tool).");
    EXPECT_FALSE(app.status.error);
  }
  set_current_language(Language::Fr);
  upscale_selected_images(app, 2);
  finish_long_job(app);
  EXPECT_EQ(status(), "Sélectionne une image (outil Sélection).");
}

}  // namespace
}  // namespace morv
