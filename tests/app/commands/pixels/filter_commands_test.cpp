// The Filters menu's command: which images it changes, the edits it records
// (once its background job has ended), what it keeps of each image, and
// images whose pixels cannot be had.
#include "app/commands/pixels/filter_commands.hpp"

#include <gtest/gtest.h>

#include "app/app.hpp"
#include "app/commands/document/document_actions.hpp"
#include "base/i18n.hpp"
#include "io/embedded_pixels.hpp"
#include "editing/filters.hpp"

namespace morv {
namespace {

// Builds w * h RGBA pixels with alpha 255 and colour bytes of i * 7 cut to 8 bits. For the 3x2
// pictures used here the first pixel is 0, 7, 14 and the second 28, 35, 42, so neighbours differ
// and a blur or an inversion shows.
std::vector<uint8_t> ramp(uint32_t w, uint32_t h) {
  std::vector<uint8_t> bytes(size_t{w} * h * 4);
  for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = i % 4 == 3 ? 255 : uint8_t(i * 7);
  return bytes;
}

// Takes the bytes by value, so the caller's copy stays as it was while the preset works in place.
// Expected results come from the same function as the filter itself: these tests check what the
// command does around it, not the filter's arithmetic.
std::vector<uint8_t> filtered(AdjustmentPreset preset, std::vector<uint8_t> bytes, uint32_t w,
                              uint32_t h) {
  apply_adjustment_preset(preset, bytes, w, h);
  return bytes;
}

// Two layers; the top one active with a stroke and three images (ids 11, 12,
// 13, in that layer order), the bottom one with image 21.
struct FilterTest : ::testing::Test {
  // The layer added second has index 1 and is the active one, which is why top() reads layers[1].
  // The history is emptied last, so an undo list of size n in a test means n edits made by that
  // test.
  FilterTest() {
    set_current_language(Language::Fr);
    app.document = make_blank_document(100, 80);
    add_layer(app);
    Layer& bottom = app.document.layers[0];
    bottom.images.push_back(image(21));
    Layer& top = app.document.layers[1];
    top.strokes.push_back(Stroke{.id = 5, .points = {{{1, 1}, 1}, {{9, 9}, 1}}});
    for (uint64_t id : {11, 12, 13}) top.images.push_back(image(id));
    app.history = History{};  // the added layer is not what the tests count
  }
  // The language is set by a free function, outside the App, so it outlives the fixture and has to
  // be put back for the tests that follow.
  ~FilterTest() override { set_current_language(Language::Fr); }
  // Gives both decoded pixels and a placeholder stored text, so a test can see whether the command
  // clears the text. The 3x2 pixels are shown in a 6x4 box, and pos.x equals the id, which makes
  // the items differ from one another.
  static ImageItem image(uint64_t id) {
    ImageItem item;
    item.id = id;
    item.pos = {float(id), 2};
    item.size = {6, 4};
    item.png = "stored";
    item.pixels = make_pixels(3, 2, ramp(3, 2));
    return item;
  }
  Layer& top() { return app.document.layers[1]; }
  // Replaces the whole selection. Ids of strokes and images share this one set, so a test can mix
  // them.
  void select(std::initializer_list<uint64_t> ids) {
    app.selection.clear();
    for (uint64_t id : ids) app.selection.insert(id);
  }
  App app;
};

TEST_F(FilterTest, WithoutASelectedImageOfTheActiveLayerNothingHappens) {
  struct Case {
    const char* name;
    std::vector<uint64_t> selected;
  };
  const Case cases[] = {{"nothing", {}}, {"a stroke", {5}}, {"another layer's image", {21}}};
  const Document before = app.document;
  for (Language language : {Language::Fr, Language::En}) {
    set_current_language(language);
    for (const Case& c : cases) {
      SCOPED_TRACE(c.name);
      app.selection.clear();
      for (uint64_t id : c.selected) app.selection.insert(id);
      // Plants an old error, so that the checks below prove both the text and the error flag were
      // replaced.
      app.set_error("old");
      apply_filter_to_selected_images(app, AdjustmentPreset::Blur);
      // Run even though no job is expected: had one been started, its edits would land here,
      // before the document and the undo list are compared.
      finish_long_job(app);
      EXPECT_EQ(*app.status.message, language == Language::Fr
                                         ? "Sélectionne une image (outil Sélection)."
                                         : "Select an image (Select tool).");
      EXPECT_FALSE(app.status.error);
      EXPECT_EQ(app.document, before);
      EXPECT_TRUE(app.history.undo_list.empty());
    }
  }
}

TEST_F(FilterTest, SelectedImagesAreReplacedOneEditEachInLayerOrder) {
  set_current_language(Language::En);
  // Given out of layer order and with the stroke's id among them. The stroke must be passed over
  // and the edits must come out as 11 then 13.
  select({13, 5, 11});
  const Document before = app.document;
  apply_filter_to_selected_images(app, AdjustmentPreset::Blur);
  finish_long_job(app);
  EXPECT_EQ(*app.status.message, "Filter applied: Blur");
  EXPECT_FALSE(app.status.error);
  ASSERT_EQ(app.history.undo_list.size(), 2u);
  const std::vector<uint64_t> order = {11, 13};
  for (size_t i = 0; i < 2; ++i) {
    // get_if gives null when the variant holds another kind of edit, so the assertion must come
    // before the fields are read.
    const auto* edit = std::get_if<ReplaceImage>(&app.history.undo_list[i]);
    ASSERT_NE(edit, nullptr);
    EXPECT_EQ(edit->image_id, order[i]);
    EXPECT_EQ(edit->layer_id, top().id);
    // Edit 0 is for image 11 at index 0 of the layer, edit 1 for image 13 at index 2; index 1 is
    // the unselected image 12.
    EXPECT_EQ(edit->before, before.layers[1].images[i == 0 ? 0 : 2]) << "the exact old item";
  }
  const ImageItem& blurred = top().images[0];
  EXPECT_EQ(blurred.pixels->bytes, filtered(AdjustmentPreset::Blur, ramp(3, 2), 3, 2));
  // The old text described the unfiltered pixels, so it has to go; otherwise a later save could
  // write the picture as it was before.
  EXPECT_TRUE(blurred.png.empty());
  EXPECT_EQ(top().images[1], before.layers[1].images[1]) << "not selected";
  EXPECT_EQ(top().strokes, before.layers[1].strokes);
  EXPECT_EQ(app.document.layers[0], before.layers[0]);

  // One undo per image, since each replacement is an edit of its own.
  app.undo();
  app.undo();
  EXPECT_EQ(app.document, before);
}

TEST_F(FilterTest, RotationAndZAreKeptAndTheFilterAddsUp) {
  // 30 degrees in radians, about 0.5236. Both fields are set directly on the item, without an
  // edit, so the undo below goes back to the turned image.
  top().images[0].rot = 30.0f * 3.14159265f / 180.0f;
  top().images[0].z = 7.0;
  const ImageItem original = top().images[0];
  select({11});
  apply_filter_to_selected_images(app, AdjustmentPreset::Blur);
  finish_long_job(app);
  EXPECT_EQ(*app.status.message, "Filtre appliqué : Flou");
  EXPECT_EQ(top().images[0].rot, original.rot);
  EXPECT_EQ(top().images[0].z, 7.0);
  EXPECT_EQ(top().images[0].pos, original.pos);
  EXPECT_EQ(top().images[0].size, original.size);
  // The edit carries the old item whole, so a single undo brings back the pixels and the "stored"
  // text together.
  app.undo();
  EXPECT_EQ(top().images[0], original) << "pixels and stored text back";

  select({11});
  apply_filter_to_selected_images(app, AdjustmentPreset::Brighter);
  finish_long_job(app);
  select({11});
  apply_filter_to_selected_images(app, AdjustmentPreset::Brighter);
  finish_long_job(app);
  // The second run has to start from the result of the first, hence the nested call: Brighter of
  // Brighter of the ramp, not Brighter of the ramp twice over.
  EXPECT_EQ(top().images[0].pixels->bytes,
            filtered(AdjustmentPreset::Brighter,
                     filtered(AdjustmentPreset::Brighter, ramp(3, 2), 3, 2), 3, 2));
}

TEST_F(FilterTest, PixelsKeptAsStoredTextAreDecodedFirstAndUnreadableOnesSkipped) {
  // Image 11 holds only its stored PNG; image 12 only an unreadable text.
  Document encoded = app.document;
  // Emptying the placeholder in the copy leaves the pixels as the sole source, so the encoder has
  // to produce real text from them.
  for (ImageItem& item : encoded.layers[1].images) item.png.clear();
  ASSERT_TRUE(encode_document_pixels(encoded));
  top().images[0].png = encoded.layers[1].images[0].png;
  top().images[0].pixels = nullptr;
  top().images[1].pixels = nullptr;
  top().images[1].png = "not base64 png";
  // Copied after both changes, to prove later that a failed decode leaves the item exactly as it
  // was.
  const ImageItem unreadable = top().images[1];

  select({12});
  set_current_language(Language::En);
  apply_filter_to_selected_images(app, AdjustmentPreset::Invert);
  finish_long_job(app);
  EXPECT_EQ(*app.status.message, "Unreadable image: filter not applied.");
  EXPECT_TRUE(app.status.error);
  EXPECT_TRUE(app.history.undo_list.empty());
  EXPECT_EQ(top().images[1], unreadable) << "the stored text is never lost";

  // One readable and one unreadable image: the readable one is filtered and recorded, and the
  // status reports success instead of the error seen when nothing could be decoded.
  select({11, 12});
  apply_filter_to_selected_images(app, AdjustmentPreset::Invert);
  finish_long_job(app);
  EXPECT_EQ(*app.status.message, "Filter applied: Invert");
  EXPECT_FALSE(app.status.error);
  EXPECT_EQ(app.history.undo_list.size(), 1u);
  ASSERT_TRUE(top().images[0].has_pixels());
  // PNG is lossless, so decoding image 11 gives back the exact ramp and the comparison can be byte
  // for byte.
  EXPECT_EQ(top().images[0].pixels->bytes, filtered(AdjustmentPreset::Invert, ramp(3, 2), 3, 2));
  EXPECT_EQ(top().images[1], unreadable);
}

TEST_F(FilterTest, ASaveAfterAFilterStoresTheFilteredPixels) {
  select({12});
  apply_filter_to_selected_images(app, AdjustmentPreset::Invert);
  finish_long_job(app);
  // Encodes a copy, leaving the app's own document alone.
  Document saved = app.document;
  ASSERT_TRUE(encode_document_pixels(saved));
  ImageItem read_back;
  // Carries over the text alone, with no pixels, so ensure_pixels has to decode what a saved file
  // would hold. A leftover "stored" text would fail here.
  read_back.png = saved.layers[1].images[1].png;
  ASSERT_TRUE(ensure_pixels(read_back));
  EXPECT_EQ(read_back.pixels->bytes, filtered(AdjustmentPreset::Invert, ramp(3, 2), 3, 2));
}

}  // namespace
}  // namespace morv
