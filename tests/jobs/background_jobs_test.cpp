// The background jobs and parallel loops, with the live document changing
// while they run: layers decoded at once, the encoded-pixel cache against
// the plain encoder, a write that sees only its snapshot, and layer
// pictures of a snapshot taken during a drag. These also run under
// ThreadSanitizer (`make test`).
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <map>
#include <mutex>
#include <thread>

#include "format/document_json.hpp"
#include "io/embedded_pixels.hpp"
#include "io/pixel_encode_cache.hpp"
#include "io/snapshot_writer.hpp"
#include "jobs/parallel.hpp"
#include "render/compositor.hpp"
#include "render/thumbnail_job.hpp"
#include "support/deadline.hpp"

namespace morv {
namespace {

Layer painted_layer(uint64_t id, int32_t x0, uint8_t shade) {
  Layer layer("Layer", id);
  for (int32_t y = 0; y < 300; y += 3) {
    for (int32_t x = x0; x < x0 + 300; x += 2) {
      layer.raster.set_pixel(x, y, pack_rgba(shade, uint8_t(x), uint8_t(y), 255));
    }
  }
  return layer;
}

Document sample_document() {
  Document doc;
  doc.size = {700, 400};
  for (uint64_t i = 1; i <= 4; ++i)
    doc.layers.push_back(painted_layer(i, int32_t(i) * 60, uint8_t(i * 40)));
  doc.layers[1].mask = Raster();
  doc.layers[1].mask->set_pixel(5, 5, 0xff0000ffu);
  ImageItem image{.id = 9, .pos = {1, 2}, .size = {3, 4}};
  image.pixels = make_pixels(2, 2, std::vector<uint8_t>(16, 90));
  doc.layers[2].images = {image};
  doc.layers[3].strokes.push_back(Stroke{.id = 4, .points = {{{5, 5}, 3}, {{200, 90}, 6}}});
  return doc;
}

std::string stored(Document doc) {
  EXPECT_TRUE(encode_document_pixels(doc));
  return write_document_json(doc, Layout::Compact);
}

// Layers decoded at once, each inflated and unfiltered on two threads, give
// the pixels written; their tiles are then given back on another thread.
TEST(OpenDecode, LayersDecodedAtOnceGiveThePixelsWritten) {
  std::vector<Raster> written;
  std::vector<EncodedRaster> texts;
  for (uint64_t i = 1; i <= 4; ++i) {
    written.push_back(painted_layer(i, int32_t(i) * 60, uint8_t(i * 40)).raster);
    auto encoded = raster_to_png(written.back());
    ASSERT_TRUE(encoded);
    texts.push_back(std::move(*encoded));
  }
  std::vector<Raster> read(texts.size());
  std::atomic<int> failures{0};
  parallel_each(texts.size(), [&](size_t i) {
    std::string text = texts[i].png_base64.take();
    auto decoded = raster_from_stored_text(text, texts[i].origin);
    if (decoded) {
      read[i] = std::move(*decoded);
    } else {
      failures.fetch_add(1);
    }
  });
  EXPECT_EQ(failures.load(), 0);
  for (size_t i = 0; i < read.size(); ++i) EXPECT_TRUE(read[i] == written[i]) << i;
  std::thread([dropped = std::move(read)]() mutable { dropped.clear(); }).join();
}

TEST(EncodedPixelCache, GivesThePlainEncodersTextsAndEncodesOnlyWhatChanged) {
  Document doc = sample_document();
  EncodedPixelCache cache;
  // As the writers do: generations settled before the snapshot is copied.
  settle_pixel_generations(doc);
  Document first = doc;
  ASSERT_TRUE(encode_document_pixels_cached(first, cache));
  const std::string first_text = write_document_json(first, Layout::Compact);
  EXPECT_EQ(first_text, stored(doc));
  EXPECT_EQ(cache.encoded, 6u) << "four rasters, a mask, an image";

  doc.layers[2].raster.set_pixel(1, 1, 0xff00ff00u);
  settle_pixel_generations(doc);
  Document second = doc;
  ASSERT_TRUE(encode_document_pixels_cached(second, cache));
  EXPECT_EQ(write_document_json(second, Layout::Compact), stored(doc));
  EXPECT_EQ(cache.encoded, 7u) << "only the painted raster again";
  // The texts are lent, not copied: what did not change is the very text the
  // first pass gave (held once however many snapshots show it), and the
  // first snapshot still reads as it was written.
  EXPECT_EQ(second.layers[0].raster_png.view().data(), first.layers[0].raster_png.view().data());
  EXPECT_EQ(second.layers[1].mask_png.view().data(), first.layers[1].mask_png.view().data());
  EXPECT_EQ(second.layers[2].images[0].png.view().data(),
            first.layers[2].images[0].png.view().data());
  EXPECT_NE(second.layers[2].raster_png, first.layers[2].raster_png);
  EXPECT_EQ(write_document_json(first, Layout::Compact), first_text);

  // A failure names the first failing layer, as the plain encoder does.
  const PngEncoder failing = [](uint32_t, uint32_t, const PngRowSource&) {
    return Result<std::vector<uint8_t>>(Error{"disk says no"});
  };
  doc.layers[0].raster.set_pixel(2, 2, 0xff0000ffu);
  doc.layers[3].raster.set_pixel(2, 2, 0xff0000ffu);
  Document plain = doc, cached = doc;
  const Status expected = encode_document_pixels(plain, failing);
  const Status got = encode_document_pixels_cached(cached, cache, failing);
  ASSERT_FALSE(got);
  EXPECT_EQ(got.error(), expected.error());
}

// An autosave while strokes are added: the file describes the snapshot, and
// the live document is left as it was changed.
TEST(SnapshotWriter, WritesItsSnapshotWhileTheDocumentChanges) {
  Document doc = sample_document();
  const std::string expected = stored(doc);
  std::mutex written_mutex;
  std::string written;
  std::atomic<int> done{0};
  SnapshotWriter writer([&] { ++done; });
  settle_pixel_generations(doc);
  ASSERT_TRUE(writer.start(doc, 7, [&](const Document& d) {
    std::lock_guard lock(written_mutex);
    written = write_document_json(d, Layout::Compact);
    return Status::success();
  }));
  EXPECT_FALSE(writer.start(doc, 8, [](const Document&) { return Status::success(); }))
      << "one job at a time";
  for (int i = 0; i < 200; ++i) {
    doc.layers[size_t(i % 4)].raster.set_pixel(i, i, 0xff123456u);
    doc.layers[3].strokes.push_back(Stroke{.id = uint64_t(100 + i), .points = {{{1, 1}, 2}}});
  }
  const std::optional<WriteOutcome> outcome = writer.finish();
  ASSERT_TRUE(outcome);
  EXPECT_TRUE(outcome->status);
  EXPECT_EQ(outcome->revision, 7u);
  EXPECT_EQ(done.load(), 1);
  EXPECT_EQ(written, expected);
  EXPECT_TRUE(doc.layers[0].raster_png.empty()) << "the live document is never encoded";
  EXPECT_FALSE(writer.busy());
  // Once the outcome is taken the snapshot shares no tile with the document
  // any more, and the old tiles it alone kept are freed (by the writer's
  // thread, so their count is polled).
  int64_t held = 0;
  for (const Layer& layer : doc.layers) {
    held +=
        int64_t(layer.raster.tile_count()) + (layer.mask ? int64_t(layer.mask->tile_count()) : 0);
    for (const auto& [key, tile] : layer.raster.tiles()) EXPECT_EQ(tile.use_count(), 1);
  }
  testing::wait_until([&] { return live_tile_count() == held; });
  EXPECT_EQ(live_tile_count(), held);

  // A job encodes only the layers painted since the last one.
  settle_pixel_generations(doc);
  ASSERT_TRUE(writer.start(doc, 8, [](const Document&) { return Status::success(); }));
  ASSERT_TRUE(writer.finish());
  const uint64_t before = writer.encoded_count();
  doc.layers[1].raster.set_pixel(3, 3, 0xff000000u);
  settle_pixel_generations(doc);
  std::string second;
  ASSERT_TRUE(writer.start(doc, 8, [&](const Document& d) {
    second = write_document_json(d, Layout::Compact);
    return Status::success();
  }));
  ASSERT_TRUE(writer.finish()->status);
  EXPECT_EQ(second, stored(doc));
  EXPECT_EQ(writer.encoded_count(), before + 1);

  // A failed write comes back as the outcome.
  ASSERT_TRUE(writer.start(doc, 9, [](const Document&) { return Status(Error{"full"}); }));
  const auto failed = writer.finish();
  ASSERT_TRUE(failed && !failed->status);
  EXPECT_EQ(failed->status.error(), "full");
}

// Taking the outcome lets go of the snapshot's shares of the document's
// tiles a share per call, so that no one frame does it all; once the calls
// end none is shared and a paint writes in place, not in a copy. A layer
// not drawn on since the snapshot costs no tile visit: its table goes whole.
TEST(SnapshotWriter, LetsGoOfTheSnapshotsTilesAShareAtATime) {
  Document doc;
  doc.size = {512, 512};
  for (uint64_t i = 1; i <= 5; ++i) {
    Layer layer("Layer", i);
    for (int32_t t = 0; t < 4; ++t) layer.raster.tile_for_write({t % 2, t / 2}).bytes[0] = 1;
    doc.layers.push_back(std::move(layer));
  }
  // Two drawn layers' tiles a call, with the one not drawn on.
  SnapshotWriter writer({}, 8);
  settle_pixel_generations(doc);
  ASSERT_TRUE(writer.start(doc, 1, [](const Document&) { return Status::success(); }));
  // Drawn on while the job runs, but the last layer: the snapshot keeps the
  // tiles as they were, shared with the document but for the one drawn.
  for (size_t i = 0; i < 4; ++i) doc.layers[i].raster.set_pixel(300, 300, 0xff0000ffu);
  EXPECT_TRUE(doc.layers[4].raster.shares_tile_table());
  std::optional<WriteOutcome> outcome;
  ASSERT_TRUE(testing::wait_until([&] { return (outcome = writer.take_result()).has_value(); }));
  const auto shared_tiles = [&] {
    size_t n = 0;
    for (const Layer& layer : doc.layers) {
      for (const auto& [key, tile] : layer.raster.tiles()) n += tile.use_count() > 1;
    }
    return n;
  };
  EXPECT_TRUE(writer.releasing());
  EXPECT_GT(shared_tiles(), 0u) << "the first call let go of a share only";
  size_t calls = 1;
  while (writer.releasing() && calls < 100) {
    EXPECT_FALSE(writer.take_result());
    ++calls;
  }
  EXPECT_EQ(calls, 2u);
  EXPECT_EQ(shared_tiles(), 0u);
  for (const Layer& layer : doc.layers) EXPECT_FALSE(layer.raster.shares_tile_table());
  const Tile* before = doc.layers[0].raster.find_tile({0, 0});
  doc.layers[0].raster.set_pixel(1, 1, 0xff00ff00u);
  EXPECT_EQ(doc.layers[0].raster.find_tile({0, 0}), before);
}

TEST(ThumbnailJob, DrawsItsSnapshotDuringADrag) {
  Document doc;
  doc.size = {400, 300};
  doc.layers.emplace_back("A", 1);
  doc.layers.emplace_back("B", 2);
  // Enough strokes on each layer for its rows to be drawn in bands side by
  // side, each stroke crossing the bands' edges.
  for (uint64_t i = 0; i < 160; ++i) {
    doc.layers[i % 2].strokes.push_back(
        Stroke{.id = 10 + i,
               .points = {{{float(i * 9 % 400), 20}, 4}, {{float(i * 7 % 400), 250}, 6}},
               .z = double(i)});
  }
  // And one stroke long enough for its own rows to be painted side by side.
  doc.layers.emplace_back("C", 3);
  Stroke zigzag{.id = 500, .z = 200};
  for (int i = 0; i < 5000; ++i) {
    zigzag.points.push_back({{float(i * 13 % 400), float(i * 29 % 300)}, 3});
  }
  doc.layers[2].strokes.push_back(std::move(zigzag));
  const auto reduce = [](const PremulImage& image) {
    SmallPicture p{image.width, image.height, {}};
    for (uint32_t px : image.pixels) p.rgba.push_back(uint8_t(px >> 24));
    return p;
  };
  ThumbnailJob job(reduce);
  EXPECT_TRUE(ThumbnailJob::can_draw(doc));
  const Document snapshot = doc;
  ASSERT_TRUE(job.start(doc, 42));
  EXPECT_FALSE(job.start(doc, 43));
  // The drag goes on: points are added to a stroke of the live document.
  for (int i = 0; i < 300; ++i)
    doc.layers[0].strokes[0].points.push_back({{float(i), float(i)}, 3});
  auto result = job.finish();
  ASSERT_TRUE(result);
  EXPECT_EQ(result->key, 42u);
  ASSERT_EQ(result->pictures.size(), 3u);
  // The same pictures as a job that never saw the drag.
  ThumbnailJob quiet(reduce);
  ASSERT_TRUE(quiet.start(snapshot, 1));
  const auto reference = quiet.finish();
  ASSERT_TRUE(reference);
  ASSERT_EQ(reference->pictures.size(), 3u);
  for (size_t i = 0; i < 3; ++i) {
    const LayerPicture& p = result->pictures[i];
    SCOPED_TRACE(p.layer_id);
    EXPECT_EQ(p.fingerprint, layer_content_hash(*snapshot.find_layer(p.layer_id), std::nullopt));
    EXPECT_EQ(p.picture.rgba, reference->pictures[i].picture.rgba);
    EXPECT_GT(std::count(p.picture.rgba.begin(), p.picture.rgba.end(), uint8_t{255}), 1000);
  }
  EXPECT_NE(result->pictures[0].fingerprint, layer_content_hash(doc.layers[0], std::nullopt));

  doc.layers[0].texts.push_back(TextItem{.id = 99, .text = "x"});
  EXPECT_FALSE(ThumbnailJob::can_draw(doc));
}

// Strokes are drawn at the picture's size, not the page's (an open of
// thousands of strokes kept every core busy for seconds); a layer with
// pixels of its own, or a mask, still at the page's size, as the canvas
// draws it. Either way the picture carries the fingerprint of the layer as
// the document holds it.
TEST(ThumbnailJob, LayersOfElementsAloneAreDrawnAtThePicturesSize) {
  Document doc;
  doc.size = {400, 300};
  const auto band = [](uint64_t id) {
    // Covers x -30 … 230 and y 100 … 200 of the page.
    return Stroke{.id = id, .points = {{{20, 150}, 100}, {{180, 150}, 100}}};
  };
  doc.layers.emplace_back("strokes", 1);
  doc.layers[0].strokes.push_back(band(10));
  doc.layers.push_back(painted_layer(2, 60, 90));
  doc.layers[1].strokes.push_back(band(11));
  doc.layers.emplace_back("masked", 3);
  doc.layers[2].strokes.push_back(band(12));
  doc.layers[2].mask = Raster();
  doc.layers[2].mask->set_pixel(0, 0, pack_rgba(255, 255, 255, 255));
  std::map<uint64_t, Size2u> drawn_at;
  const auto reduce = [](const PremulImage& image) {
    SmallPicture p{image.width, image.height, {}};
    for (uint32_t px : image.pixels) p.rgba.push_back(uint8_t(px >> 24));
    return p;
  };
  // As the panel does each frame before it hands a snapshot over.
  std::map<uint64_t, uint64_t> fingerprints;
  for (const Layer& layer : doc.layers)
    fingerprints[layer.id] = layer_content_hash(layer, std::nullopt);
  ThumbnailJob job(reduce, {}, [](Size2u page) {
    return Size2u{page.width / 10, page.height / 10};
  });
  ASSERT_TRUE(job.start(doc, 7));
  const auto result = job.finish();
  ASSERT_TRUE(result);
  ASSERT_FALSE(result->failure);
  ASSERT_EQ(result->pictures.size(), 3u);
  for (const LayerPicture& p : result->pictures) {
    SCOPED_TRACE(p.layer_id);
    EXPECT_EQ(p.fingerprint, fingerprints[p.layer_id]);
    EXPECT_EQ(p.source_width, 400u);
    EXPECT_EQ(p.source_height, 300u);
    drawn_at[p.layer_id] = {p.picture.width, p.picture.height};
  }
  EXPECT_EQ(drawn_at[1], (Size2u{40, 30}));
  EXPECT_EQ(drawn_at[2], (Size2u{400, 300}));
  EXPECT_EQ(drawn_at[3], (Size2u{400, 300}));
  // The band where it lies at a tenth of its size, whole inside, nothing outside.
  const auto small = std::find_if(result->pictures.begin(), result->pictures.end(),
                                  [](const LayerPicture& p) { return p.layer_id == 1; });
  const auto alpha = [&](uint32_t x, uint32_t y) { return small->picture.rgba[y * 40 + x]; };
  EXPECT_EQ(alpha(5, 15), 255);
  EXPECT_EQ(alpha(20, 12), 255);
  EXPECT_EQ(alpha(30, 15), 0);
  EXPECT_EQ(alpha(5, 5), 0);
  EXPECT_EQ(alpha(5, 25), 0);
}

}  // namespace
}  // namespace morv
