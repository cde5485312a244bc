/*
 * Runs the document actions on plain App values and reads the outcome from the App's fields. For
 * install_document, a hand-built Document goes in; its ids, active indices, counters and stored
 * pixels are put in order while history, selections, caches and view start afresh. What belonged
 * to the previous document passes to app.disposer, directly or by way of app.freed_at_rest, so
 * tests watch it through weak pointers and drain the disposer with wait(). The other actions add
 * to or replace the open document, taking ids and z from counters that undo does not turn back.
 */
#include "app/commands/document/document_actions.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <future>
#include <memory>
#include <vector>

#include "app/app.hpp"
#include "base/i18n.hpp"
#include "io/embedded_pixels.hpp"
#include "jobs/disposer.hpp"

namespace morv {
namespace {

// Tests expect French unless they choose a language. The destructor restores it even when a failed
// ASSERT_ leaves the test early.
struct LanguageGuard {
  ~LanguageGuard() { set_current_language(Language::Fr); }
};

Stroke stroke_with_z(uint64_t id, double z) {
  return Stroke{.id = id, .points = {{{1, 1}, 2.0f}}, .z = z};
}

// A default Document has no layers, so the result holds exactly the given ids, duplicates
// included. The name keeps the old id, which tells the layers apart after renumbering.
Document layered(std::vector<uint64_t> ids) {
  Document doc;
  doc.size = {600, 400};
  // Appended rather than `"L" + std::to_string(id)`, which draws a false
  // -Wrestrict from g++ 12 at -O3.
  for (uint64_t id : ids) doc.layers.emplace_back(std::string("L").append(std::to_string(id)), id);
  return doc;
}

TEST(InstallDocument, RenumbersLayersAndHoldsTheActiveIndices) {
  struct Case {
    uint64_t active, want_active;
  };
  // Index 3 is one past the end of three layers and falls back to the first; 2 is the last valid
  // index and stays.
  for (const Case& c : {Case{3, 0}, Case{2, 2}, Case{0, 0}}) {
    SCOPED_TRACE(c.active);
    App app;
    Document doc = layered({4, 9, 2});
    doc.active_layer = c.active;
    EXPECT_TRUE(install_document(app, doc).clean());
    EXPECT_EQ(app.document.layers[0].id, 1u);
    EXPECT_EQ(app.document.layers[1].id, 2u);
    EXPECT_EQ(app.document.layers[2].id, 3u);
    EXPECT_EQ(app.document.layers[1].name, "L9");
    EXPECT_EQ(app.document.next_layer_id, 4u);
    EXPECT_EQ(app.document.active_layer, c.want_active);
  }

  App app;
  // Old ids are looked up before they are replaced by 1, 2, 3. With 4 held twice, a selection on 4
  // goes to the first holder, and one on 5 finds no layer and gets 0.
  Document doc = layered({4, 9, 4});
  doc.named_selections = {{"a", 9, {1}}, {"b", 4, {2}}, {"c", 5, {3}}};
  // Frame layers draw on the same numbering: 77 matches no layer, so it takes the next free id, 4,
  // and next_layer_id becomes 5.
  doc.frames = {{layered({77}).layers, 100}, {{}, 50}};
  // Unlike the active layer, a frame index past the end goes to the last frame: 5 becomes 1 with
  // two frames.
  doc.active_frame = 5;
  EXPECT_TRUE(install_document(app, doc).clean());
  EXPECT_EQ(app.document.named_selections[0].layer, 2u) << "follows its layer";
  EXPECT_EQ(app.document.named_selections[1].layer, 1u) << "the first layer with the id";
  EXPECT_EQ(app.document.named_selections[2].layer, 0u) << "named no layer";
  EXPECT_EQ(app.document.frames[0].layers[0].id, 4u) << "an id no layer holds";
  EXPECT_EQ(app.document.next_layer_id, 5u);
  EXPECT_EQ(app.document.active_frame, 1u);

  doc.frames.clear();
  EXPECT_TRUE(install_document(app, doc).clean());
  EXPECT_EQ(app.document.active_frame, 0u);
}

TEST(InstallDocument, ADocumentWithoutLayersGetsOne) {
  LanguageGuard guard;
  // The added layer is named in the language current at install time, so the language is set
  // first.
  set_current_language(Language::En);
  App app;
  Document doc;
  doc.active_layer = 4;
  EXPECT_TRUE(install_document(app, doc).clean());
  ASSERT_EQ(app.document.layers.size(), 1u);
  EXPECT_TRUE(app.document.layers[0] == Layer("Layer 1", 1));
  EXPECT_EQ(app.document.active_layer, 0u);
  EXPECT_EQ(app.document.next_layer_id, 2u);
}

// next_z is one more than the largest z, with 0 as the floor of that maximum: {3, 7.5} gives 8.5,
// while {-5, -2} gives 1 and not -1.
TEST(InstallDocument, CountersFollowTheDocumentsOwnElements) {
  struct Case {
    const char* name;
    std::vector<double> zs;
    double want_next_z;
  };
  const double nan = std::nan("");
  const Case cases[] = {
      {"no element", {}, 1.0},
      {"negative only", {-5.0, -2.0}, 1.0},
      {"largest 7.5", {3.0, 7.5}, 8.5},
      {"NaN ignored", {nan, 2.0}, 3.0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    App app;
    app.next_element_id = 500;  // a previous document with larger ids
    Document doc = layered({1});
    doc.next_z = 1000.0;  // the stored value is discarded
    // After the loop id is one past the largest in use, which is what next_element_id must become:
    // two strokes take 30 and 31 and leave 32. Without strokes counting restarts at 1, whatever
    // the previous document had reached.
    uint64_t id = 30;
    for (double z : c.zs) doc.layers[0].strokes.push_back(stroke_with_z(id++, z));
    EXPECT_TRUE(install_document(app, doc).clean());
    EXPECT_EQ(app.document.next_z, c.want_next_z);
    EXPECT_EQ(app.next_element_id, c.zs.empty() ? 1u : id);
  }

  App app;
  Document doc = layered({1, 2});
  // The largest id, 41, is a text in one layer and the largest z, 2, an image in another, so the
  // counters must look through both kinds and both layers to reach 42 and 3.
  doc.layers[0].texts.push_back(TextItem{.id = 41, .z = 1.0});
  doc.layers[1].images.push_back(ImageItem{.id = 7, .z = 2.0});
  doc.frames = {{{Layer("frame", 9)}, 100}};
  // Both values would win if frame layers counted, so they show up in either counter.
  doc.frames[0].layers[0].strokes.push_back(stroke_with_z(900, 99.0));
  EXPECT_TRUE(install_document(app, doc).clean());
  EXPECT_EQ(app.next_element_id, 42u);
  EXPECT_EQ(app.document.next_z, 3.0) << "frame layers are not consulted";
}

// Leaves something in the fields that refer to the replaced document. Ids restart with a new
// document, so a stale mesh or selection under id 3 could attach to an unrelated element.
TEST(InstallDocument, ResetsHistorySelectionsCachesAndFitsTheView) {
  App app;
  app.history.push_edit(app.document, AddText{1, TextItem{.id = 3}});
  app.last_autosaved_revision = 1;
  app.stroke_mesh_cache[3] = StrokeMesh{};
  app.image_texture_cache[4] = ImageTexture{11, nullptr};
  app.gesture.eraser_marks.insert(3);
  app.selection.insert(3);
  app.pixel_selection_mask.emplace();
  app.gesture.text_edit.text_id = 3;
  // The canvas is placed away from the origin to show that pan is measured from its corner: the
  // page is 950 wide at the fitted zoom, and (1000 - 950) / 2 = 25 holds no trace of the left edge
  // at 10.
  app.canvas_rect = {{10, 20}, {1010, 820}};
  app.view = {3.0f, {5, 5}, 0.5f};

  EXPECT_TRUE(install_document(app, layered({1})).clean());
  EXPECT_TRUE(app.history.undo_list.empty());
  EXPECT_EQ(app.history.revision, 0u);
  // The mark is a revision number of the old history, so it goes back to 0 together with the
  // revision.
  EXPECT_EQ(app.last_autosaved_revision, 0u);
  EXPECT_TRUE(app.stroke_mesh_cache.empty());
  EXPECT_TRUE(app.image_texture_cache.empty());
  EXPECT_TRUE(app.gesture.eraser_marks.empty());
  EXPECT_TRUE(app.selection.empty());
  EXPECT_FALSE(app.pixel_selection_mask.has_value());
  EXPECT_FALSE(app.gesture.text_edit.active());
  // A 1000 × 800 canvas around a 600 × 400 document, shown whole (0.95 ×
  // 1000 / 600) and fitted again by the canvas's next frame.
  EXPECT_FLOAT_EQ(app.view.zoom, 1.5833334f);
  EXPECT_NEAR(app.view.pan.x, 25.0f, 1e-3f);
  EXPECT_NEAR(app.view.pan.y, (800.0f - 1.5833334f * 400.0f) / 2.0f, 1e-3f);
  EXPECT_EQ(app.view.rotation, 0.5f) << "rotation kept";
  EXPECT_FALSE(app.view_centred);
}

// What was built for the replaced document (its composed pictures, its
// stroke meshes) is freed by the disposer, as the document is: a photo
// page's pictures are tens of megabytes each.
TEST(InstallDocument, WhatWasBuiltForTheOldDocumentIsFreedAwayFromTheFrame) {
  App app;
  auto page = std::make_shared<PremulImage>(64, 64);
  // Once page is moved into the cache, the cache is the sole owner, so this pointer expires
  // exactly when the picture is destroyed.
  std::weak_ptr<PremulImage> last_page = page;
  app.compositor_cache.last.image = std::move(page);
  app.compositor_cache.layer_images[1].image = PremulImage(64, 64);
  app.stroke_mesh_cache[3] = StrokeMesh{};
  std::promise<void> go;
  // Keeps the disposer busy until the promise is set, so what the install hands over waits behind
  // this job. The check before set_value() then does not depend on timing. share() makes the
  // future copyable, and the closure with it.
  app.disposer->run([held = go.get_future().share()] { held.wait(); });

  EXPECT_TRUE(install_document(app, layered({1})).clean());
  EXPECT_TRUE(app.compositor_cache.layer_images.empty());
  EXPECT_FALSE(app.compositor_cache.last.image);
  EXPECT_TRUE(app.stroke_mesh_cache.empty());
  EXPECT_FALSE(last_page.expired()) << "freed by the frame";
  // No at_rest() is needed here: the composed pictures go to the disposer at once, while the
  // document itself waits in freed_at_rest.
  go.set_value();
  app.disposer->wait();
  EXPECT_TRUE(last_page.expired());
}

// The replaced document, its history and its meshes are freed on the
// disposer only once the editor rests, so that freeing a photo document's
// pages slows none of the frames that show the new one; without a rest, after
// a bounded number of frames; at the end, with the App.
TEST(InstallDocument, TheReplacedDocumentIsFreedOnceTheEditorRests) {
  struct Case {
    const char* name;
    // Takes the owning pointer and not the App, so that a case can destroy the App.
    std::function<void(std::unique_ptr<App>&)> until_freed;
  };
  const std::vector<Case> cases = {
      {"at rest", [](std::unique_ptr<App>& app) { app->at_rest(); }},
      {"frames without rest",
       [](std::unique_ptr<App>& app) {
         // Stops one frame short of the limit, and the call after the loop is the one that
         // releases. wait() on each pass gives an early release time to show. ASSERT_ returns from
         // the lambda alone, not from the test.
         for (int frame = 1; frame < App::kFramesHoldingFreed; ++frame) {
           count_frame_holding_freed(*app);
           app->disposer->wait();
           ASSERT_FALSE(app->freed_at_rest.empty()) << "frame " << frame;
         }
         count_frame_holding_freed(*app);
       }},
      {"with the App", [](std::unique_ptr<App>& app) { app.reset(); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto app = std::make_unique<App>();
    SharedPixels pixels = make_pixels(2, 2, std::vector<uint8_t>(16, 200));
    // The pixels are moved on into the document, their last owner, so this pointer tells when the
    // document is destroyed.
    const std::weak_ptr<const PixelBuffer> old_pixels = pixels;
    ImageItem item;
    item.pixels = std::move(pixels);
    app->document.layers[0].images.push_back(std::move(item));
    app->history.undo_list.emplace_back();
    app->stroke_mesh_cache[3] = StrokeMesh{};

    ASSERT_TRUE(install_document(*app, layered({1})).clean());
    // Drains the disposer first: if the install had queued the old document there, the pointer
    // would have expired by the next line.
    app->disposer->wait();
    EXPECT_FALSE(old_pixels.expired()) << "freed while the new document is first shown";
    EXPECT_TRUE(app->history.undo_list.empty());
    EXPECT_TRUE(app->stroke_mesh_cache.empty());
    // Another replacement before the rest holds both.
    ASSERT_TRUE(install_document(*app, layered({2})).clean());
    // Three entries for each replacement: document, history and meshes. The second set counts
    // although its history and meshes were empty.
    EXPECT_EQ(app->freed_at_rest.size(), 6u);

    c.until_freed(app);
    // After the "with the App" case app is null, and the pixels must already be gone when reset()
    // returns.
    if (app) {
      app->disposer->wait();
      EXPECT_TRUE(app->freed_at_rest.empty());
    }
    EXPECT_TRUE(old_pixels.expired());
  }
}

TEST(InstallDocument, DecodesStoredPixelsAndKeepsWhatDoesNotDecode) {
  LanguageGuard guard;
  Raster painted;
  painted.set_pixel(3, 4, 0xff0000ffu);
  auto stored = raster_to_png(painted);
  ASSERT_TRUE(stored.ok());

  Document doc = layered({1, 2});
  doc.layers[0].raster_png = stored->png_base64;
  doc.layers[0].raster_origin = stored->origin;
  // This text is valid base64 but not a picture, while "###" below is not base64 at all, so
  // decoding fails at two different stages.
  doc.layers[1].raster_png = "Z2FyYmFnZQ==";  // base64 of something that is no picture
  doc.layers[1].raster_origin = {256, 0};
  doc.layers[1].mask_png = "###";
  doc.layers[1].mask_origin = {-256, 0};
  doc.layers[1].images.push_back(ImageItem{.id = 5, .png = "also garbage"});
  // Copied after the stored text is set, so the frame layer has text of its own to decode. It
  // succeeds and adds nothing to the count of 3: one raster, one mask, one image.
  doc.frames = {{{doc.layers[0]}, 100}};

  App app;
  const InstallReport report = install_document(app, doc);
  EXPECT_EQ(report.unreadable_pixels, 3u);
  EXPECT_EQ(report.message(), "pixels illisibles conservés tels quels : 3");
  // message() chooses its words when called, so the same report changes language.
  set_current_language(Language::En);
  EXPECT_EQ(report.message(), "unreadable pixels kept as stored : 3");

  const Layer& good = app.document.layers[0];
  EXPECT_TRUE(good.raster == painted);
  EXPECT_EQ(good.raster_png, "") << "no stored text stays while the document is open";
  EXPECT_TRUE(good.undecoded_raster_png.empty());
  EXPECT_TRUE(app.document.frames[0].layers[0].raster == painted) << "frame layers decode too";

  const Layer& bad = app.document.layers[1];
  EXPECT_TRUE(bad.raster.empty());
  ASSERT_TRUE(bad.mask.has_value()) << "a present, empty mask";
  EXPECT_TRUE(bad.mask->empty());
  EXPECT_EQ(bad.raster_png, "");
  // A layer's unreadable texts move to the undecoded fields, leaving raster_png empty as for a
  // good layer; an image's text stays in png.
  EXPECT_EQ(bad.undecoded_raster_png, "Z2FyYmFnZQ==");
  EXPECT_EQ(bad.undecoded_mask_png, "###");
  EXPECT_EQ(bad.images[0].png, "also garbage");

  // The next save writes the unreadable texts back as they were.
  Document saved = app.document;
  ASSERT_TRUE(encode_document_pixels(saved).ok());
  EXPECT_EQ(saved.layers[1].raster_png, "Z2FyYmFnZQ==");
  // The origin has to survive with the text, or the picture would come back at another place on
  // the page.
  EXPECT_EQ(saved.layers[1].raster_origin, (IVec2{256, 0}));
  EXPECT_EQ(saved.layers[1].mask_png, "###");
  EXPECT_EQ(saved.layers[1].mask_origin, (IVec2{-256, 0}));
  EXPECT_EQ(saved.layers[1].images[0].png, "also garbage");
}

TEST(AddLayer, AddsANumberedLayerOnTopWithAnIdNeverReused) {
  LanguageGuard guard;
  for (auto [lang, name] :
       {std::pair{Language::Fr, "Calque 3"}, std::pair{Language::En, "Layer 3"}}) {
    set_current_language(lang);
    App app;
    EXPECT_TRUE(install_document(app, layered({1, 2})).clean());
    add_layer(app);
    ASSERT_EQ(app.document.layers.size(), 3u);
    EXPECT_EQ(app.document.layers[2].name, name);
    EXPECT_EQ(app.document.layers[2].id, 3u);
    EXPECT_EQ(app.document.active_layer, 2u);
    // Undo takes the layer away but not its number: the next one gets 4. Reusing 3 would let
    // leftover references to the removed layer mean the new one.
    app.history.undo(app.document);
    EXPECT_EQ(app.document.layers.size(), 2u);
    add_layer(app);
    EXPECT_EQ(app.document.layers[2].id, 4u);
  }
}

TEST(AddImageElement, FitsCentresSelectsAndSwitchesToSelect) {
  struct Case {
    uint32_t w, h;
    Vec2 size, pos;
  };
  // A large image is shrunk to 80% of the page, a small one is not enlarged. On 1000 × 1000, 4000
  // × 1000 becomes 800 × 200 at ((1000 - 800) / 2, (1000 - 200) / 2) = (100, 400).
  for (const Case& c :
       {Case{4000, 1000, {800, 200}, {100, 400}}, Case{100, 50, {100, 50}, {450, 475}}}) {
    SCOPED_TRACE(c.w);
    App app;
    Document doc = layered({1});
    doc.size = {1000, 1000};
    EXPECT_TRUE(install_document(app, doc).clean());
    app.selection.insert(99);
    add_image_element(app, c.w, c.h, std::vector<uint8_t>(size_t{c.w} * c.h * 4, 255));
    ASSERT_EQ(app.document.layers[0].images.size(), 1u);
    const ImageItem& image = app.document.layers[0].images[0];
    EXPECT_EQ(image.size, c.size);
    EXPECT_EQ(image.pos, c.pos);
    EXPECT_EQ(image.id, 1u);
    EXPECT_EQ(image.z, 1.0);
    EXPECT_EQ(image.rot, 0.0f);
    EXPECT_EQ(image.png, "");
    // Fitting changes the element's size alone; the pixels keep their full resolution.
    EXPECT_EQ(image.pixel_width(), c.w);
    EXPECT_EQ(app.next_element_id, 2u);
    EXPECT_EQ(app.document.next_z, 2.0);
    EXPECT_EQ(app.selection.size(), 1u);
    EXPECT_TRUE(app.selection.contains(1));
    EXPECT_EQ(app.tool, Tool::Select);
    EXPECT_EQ(app.history.undo_list.size(), 1u);
  }

  App app;
  // 2 × 2 pixels of four bytes need 16 bytes, one more than given.
  add_image_element(app, 2, 2, std::vector<uint8_t>(15));
  EXPECT_TRUE(app.document.layers[0].images.empty()) << "a short buffer is refused";
  EXPECT_EQ(app.history.revision, 0u);
}

TEST(AddStrokeElement, GivesIdsAndZOutsideTheHistory) {
  App app;
  add_stroke_element(app, Stroke{.color = {1, 2, 3, 255}});
  EXPECT_EQ(app.history.revision, 0u) << "a stroke without points is dropped";
  EXPECT_EQ(app.next_element_id, 1u);
  EXPECT_TRUE(app.recent_colors.empty());

  Stroke s{.points = {{{5, 5}, 2.0f}}, .color = {1, 2, 3, 40}};
  add_stroke_element(app, s);
  add_stroke_element(app, s);
  // Read again after the undo below, so it relies on undo removing the stroke in place; rebuilding
  // the layer list would leave it dangling.
  const auto& strokes = app.document.layers[0].strokes;
  ASSERT_EQ(strokes.size(), 2u);
  EXPECT_EQ(strokes[1].id, 2u);
  EXPECT_EQ(strokes[1].z, 2.0);
  // Recent colours drop the alpha, and the second stroke of the same colour adds no entry.
  EXPECT_EQ(app.recent_colors, (std::vector<Rgb>{{1, 2, 3}}));
  app.history.undo(app.document);
  EXPECT_EQ(strokes.size(), 1u);
  EXPECT_EQ(app.next_element_id, 3u) << "undo gives no identifier back";
  EXPECT_EQ(app.document.next_z, 3.0);
}

TEST(PushRecentColor, MovesToFrontAndKeepsEight) {
  App app;
  const Rgb a{1, 0, 0}, b{2, 0, 0}, c{3, 0, 0};
  // b is listed twice, and pushing it must remove both before it goes to the front.
  app.recent_colors = {a, b, c, b};
  push_recent_color(app, b);
  EXPECT_EQ(app.recent_colors, (std::vector<Rgb>{b, a, c}));
  app.recent_colors.clear();
  for (uint8_t i = 1; i <= 9; ++i) push_recent_color(app, {i, i, i});
  ASSERT_EQ(app.recent_colors.size(), 8u);
  EXPECT_EQ(app.recent_colors.front(), (Rgb{9, 9, 9}));
  EXPECT_EQ(app.recent_colors.back(), (Rgb{2, 2, 2})) << "the oldest went";
}

TEST(CommitSnapshotEdit, RecordsTheChangeAndFitsTheView) {
  App app;
  app.stroke_mesh_cache[1] = StrokeMesh{};
  app.image_texture_cache[2] = ImageTexture{5, nullptr};
  app.selection.insert(1);
  app.set_status("avant");
  Document bigger = app.document;
  bigger.size = {2000, 1000};

  // canvas_rect still has its default, which gives no area to fit to.
  app.view = {2.0f, {7, 7}, 0.25f};
  commit_snapshot_edit(app, bigger, "Taille du canevas");
  EXPECT_EQ(app.document.size, (Size2u{2000, 1000}));
  EXPECT_EQ(app.history.revision, 1u);
  EXPECT_EQ(edit_label(app.history.undo_list.back()), "Taille du canevas");
  EXPECT_EQ(app.view, (CanvasView{2.0f, {7, 7}, 0.25f})) << "no canvas yet: view unchanged";
  EXPECT_TRUE(app.stroke_mesh_cache.empty());
  EXPECT_TRUE(app.image_texture_cache.empty());
  EXPECT_TRUE(app.selection.empty());
  EXPECT_EQ(app.status.message, "avant");

  // The canvas is 1000 × 800 and the page 2000 × 1000: the smaller ratio, 0.5, times 0.95 gives
  // 0.475. The page then covers 950 × 475, leaving margins of 25 and 162.5.
  app.canvas_rect = {{100, 50}, {1100, 850}};
  commit_snapshot_edit(app, bigger, "x");
  EXPECT_FLOAT_EQ(app.view.zoom, 0.475f);
  EXPECT_NEAR(app.view.pan.x, 25.0f, 1e-3f);
  EXPECT_FLOAT_EQ(app.view.pan.y, 162.5f);
  EXPECT_EQ(app.view.rotation, 0.25f);

  // A ratio that is not a number gives way to the other.
  app.canvas_rect.max.y = std::nanf("");
  commit_snapshot_edit(app, bigger, "x");
  EXPECT_FLOAT_EQ(app.view.zoom, 0.475f);

  // One undo for each of the three commits leads back to the size a new App starts with.
  app.history.undo(app.document);
  app.history.undo(app.document);
  app.history.undo(app.document);
  EXPECT_EQ(app.document.size, (Size2u{1280, 800}));
}

}  // namespace
}  // namespace morv
