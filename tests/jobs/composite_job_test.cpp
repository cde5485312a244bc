// The canvas's composite made in the background: it draws the snapshot it was
// given while the live document changes, starts from the state of the cache
// it was handed, and gives that state back so that the next composition is
// incremental and still exact. These also run under ThreadSanitizer.
#include <gtest/gtest.h>

#include "render/composite_job.hpp"
#include "render/compositor.hpp"
#include "render/fixture_font_database.hpp"
#include "render/text_fixture.hpp"

namespace morv {
namespace {

Layer noisy(uint64_t id, uint32_t w, uint32_t h, uint32_t seed) {
  Layer layer("Photo", id);
  for (int32_t y = 0; y < int32_t(h); ++y) {
    for (int32_t x = 0; x < int32_t(w); ++x) {
      seed = seed * 1664525u + 1013904223u;
      layer.raster.set_pixel(x, y, (seed >> 8) | 0xff000000u);
    }
  }
  return layer;
}

Document whole_page_document() {
  Document doc;
  doc.size = {300, 200};
  doc.layers.push_back(noisy(1, 300, 200, 7));
  Layer levels("Auto levels", 2);
  levels.adjustment = Adjustment::Preset{AdjustmentPreset::AutoLevels};
  doc.layers.push_back(std::move(levels));
  Layer above("Above", 3);
  for (int32_t x = 0; x < 120; ++x) above.raster.set_pixel(x, 50, 0xff0000ffu);
  doc.layers.push_back(std::move(above));
  return doc;
}

// The composite of `doc` from a cache that never saw it.
PremulImage reference(const Document& doc) {
  CompositeJob job;
  CompositorCache fresh;
  EXPECT_TRUE(job.start(doc, fresh, 0));
  auto done = job.finish();
  EXPECT_TRUE(done && done->image);
  return done && done->image ? *done->image->image : PremulImage{};
}

TEST(CompositeJob, ComposesItsSnapshotAndGivesTheCacheBackWarm) {
  Document doc = whole_page_document();
  EXPECT_TRUE(composes_whole_page(doc));
  CompositorCache cache;
  CompositeJob job;
  ASSERT_TRUE(job.start(doc, cache, 1));
  restore_compose_state(cache, std::move(job.finish()->state));
  ASSERT_FALSE(cache.layer_images.empty());

  // An edit below the adjustment, then one to the live document while the
  // job runs: the job draws the first only.
  for (int32_t x = 0; x < 40; ++x) doc.layers[0].raster.set_pixel(x, 10, 0xffffffffu);
  const Document snapshot = doc;
  cache.canvas_damage = {};
  ASSERT_TRUE(job.start(doc, cache, 2));
  EXPECT_TRUE(cache.layer_images.empty()) << "the job holds the pictures, not a copy";
  EXPECT_FALSE(job.start(doc, cache, 3));
  doc.layers[2].visible = false;
  auto done = job.finish();
  ASSERT_TRUE(done && done->image);
  EXPECT_EQ(done->key, 2u);
  EXPECT_FALSE(done->failure);
  EXPECT_EQ(*done->image->image, reference(snapshot));
  const uint64_t renders = done->state.layer_renders;
  restore_compose_state(cache, std::move(done->state));
  EXPECT_EQ(cache.canvas_damage, (PixelRect{0, 0, 300, 200}));

  // The state given back is the one the job drew with: the next job does
  // not render the photo again (a cold cache would start its count from 0),
  // and gives the same bytes as a fresh cache.
  ASSERT_TRUE(job.start(doc, cache, 4));
  done = job.finish();
  ASSERT_TRUE(done && done->image);
  EXPECT_GE(done->state.layer_renders, renders);
  EXPECT_LE(done->state.layer_renders, renders + 1);
  EXPECT_EQ(*done->image->image, reference(doc));
}

TEST(CompositeJob, TakesOnlyDocumentsItCanDrawAndWholePageAdjustments) {
  Document doc = whole_page_document();
  doc.layers[1].adjustment = Adjustment::GaussianBlur{10};
  EXPECT_FALSE(composes_whole_page(doc)) << "a blur reaches only its radius";
  doc.layers[1].adjustment = Adjustment::Preset{AdjustmentPreset::OilPainting};
  EXPECT_TRUE(composes_whole_page(doc));
  doc.layers[1].visible = false;
  EXPECT_FALSE(composes_whole_page(doc));

  doc.layers[1].visible = true;
  doc.layers[2].texts.push_back(TextItem{.id = 9, .text = "x"});
  CompositorCache cache;
  cache.layer_images[5] = {};
  CompositeJob job;
  EXPECT_FALSE(job.start(doc, cache, 1)) << "a job given no fonts draws no text";
  EXPECT_FALSE(job.busy());
  EXPECT_EQ(cache.layer_images.size(), 1u);
}

// Text below and above the adjustment, in the default family and in one
// registered on demand, with and without an edited text left out: the job's
// own fonts, opened once, give the bytes the interface's give.
TEST(CompositeJob, DrawsTextAsTheInterfaceThreadDoes) {
  Document doc = whole_page_document();
  doc.layers[0].texts.push_back(
      TextItem{.id = 10, .pos = {20, 30}, .text = "Sous", .size = 30, .color = {250, 240, 0, 255}});
  doc.layers[2].texts.push_back(TextItem{
      .id = 11, .pos = {60, 110}, .text = "Dessus", .size = 36, .font_family = "DejaVu Serif"});
  Document bare = doc;
  for (Layer& layer : bare.layers) layer.texts.clear();

  int opened = 0;
  CompositeJob job({}, [&opened] {
    ++opened;
    return std::make_unique<test::FixtureFontDatabase>();
  });
  CompositorCache cache;
  const std::optional<uint64_t> edited[] = {std::nullopt, 11, 10, std::nullopt};
  for (size_t run = 0; run < std::size(edited); ++run) {
    SCOPED_TRACE(run);
    doc.layers[0].raster.set_pixel(int32_t(run), 0, 0xffffffffu);
    bare.layers[0].raster.set_pixel(int32_t(run), 0, 0xffffffffu);
    ASSERT_TRUE(job.start(doc, cache, run, edited[run]));
    auto done = job.finish();
    ASSERT_TRUE(done && done->image);
    EXPECT_TRUE(done->unreadable_families.empty());
    restore_compose_state(cache, std::move(done->state));

    test::TextFixture interface;
    CompositorCache fresh;
    const auto expected = compose_document(fresh, interface.context(), doc, edited[run], std::nullopt);
    ASSERT_TRUE(expected);
    EXPECT_EQ(*done->image->image, *expected->image);
    EXPECT_NE(*done->image->image, reference(bare)) << "the text is drawn";
  }
  EXPECT_EQ(opened, 1) << "the fonts are opened once, in the job, and kept";
}

}  // namespace
}  // namespace morv
