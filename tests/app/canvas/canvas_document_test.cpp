#include "app/canvas/canvas_document.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <optional>
#include <set>

#include "app/app.hpp"
#include "app/canvas/canvas_selection.hpp"
#include "app/canvas/composite_texture.hpp"
#include "app/canvas/image_textures.hpp"
#include "app/commands/document/document_commands.hpp"
#include "app/commands/document/image_menu_commands.hpp"
#include "app/commands/layers/layer_commands.hpp"
#include "app/document_text.hpp"
#include "app/jobs/long_job.hpp"
#include "model/image.hpp"
#include "model/raster.hpp"
#include "platform/gui/repaint.hpp"
#include "render/canvas_draw.hpp"
#include "render/raster_ahead.hpp"
#include "render/recording_painter.hpp"
#include "render/ribbon.hpp"
#include "support/budget_guard.hpp"
#include "support/deadline.hpp"
#include "support/fresh_composite.hpp"
#include "support/held_gate.hpp"

namespace morv {
namespace {

using test::RecordingPainter;

// An App on a small document with a fake texture store, drawn at zoom 1.
struct Canvas {
  Canvas() {
    app.document = Document{};
    app.document.size = {40, 30};
    app.document.layers = {Layer("a", 1), Layer("b", 2)};
    app.document.active_layer = 1;
    app.textures = store;
    app.document_screen_box = {{10, 20}, {50, 50}};
  }
  // `last_input`: when the latest input came, on the same clock as `time`.
  void draw(double time = 0.0, double last_input = 0.0) {
    content.meshes.clear();
    frame.meshes.clear();
    draw_document_content(app, frame, content, view, time, last_input);
  }
  App app;
  std::shared_ptr<FakeTextureStore> store = std::make_shared<FakeTextureStore>();
  RecordingPainter content, frame;
  ViewTransform view{{10, 20}, 1.0f, 0.0f};
};

Stroke line_stroke(uint64_t id, Rgba color, double z = 0.0) {
  return Stroke{.id = id, .points = {{{2, 2}, 4}, {{20, 10}, 4}}, .color = color, .z = z};
}

ImageItem image_item(uint64_t id, uint32_t w, uint32_t h, size_t bytes) {
  return ImageItem{.id = id,
                   .pos = {1, 1},
                   .size = {8, 8},
                   .pixels = make_pixels(w, h, std::vector<uint8_t>(bytes, 200))};
}

TEST(CanvasComposite, UploadedOnceUntilTheKeyChangesOrTheTextureGoes) {
  Canvas c;
  c.app.document.layers[0].blend = BlendMode::Multiply;
  c.app.document.layers[0].opacity = 0.5f;
  for (int i = 0; i < 5; ++i) c.draw();
  EXPECT_EQ(c.store->upload_count(kCompositeTexture), 1u);
  ASSERT_EQ(c.content.meshes.size(), 1u);
  EXPECT_EQ(c.content.meshes[0].texture, c.store->find(kCompositeTexture)->handle);
  EXPECT_EQ(c.store->last_upload(kCompositeTexture)->filtering, TextureFiltering::LinearMipmaps);

  // An opacity step below a thousandth keeps the key; the revision does not.
  c.app.document.layers[0].opacity = 0.5004f;
  c.draw();
  EXPECT_EQ(c.store->upload_count(kCompositeTexture), 1u);
  c.app.history.revision += 1;
  c.draw();
  EXPECT_EQ(c.store->upload_count(kCompositeTexture), 2u);
  // A new revision composes again; with no pixel changed nothing is written.
  c.app.history.revision += 1;
  c.draw();
  EXPECT_EQ(c.store->upload_count(kCompositeTexture), 2u);
  EXPECT_TRUE(c.store->updates.empty());
  c.store->release(kCompositeTexture);
  c.draw();
  EXPECT_EQ(c.store->upload_count(kCompositeTexture), 3u);
  // A plain document leaves the composite alone.
  c.app.document.layers[0].blend = BlendMode::Normal;
  c.app.document.layers[0].opacity = 1.0f;
  c.draw();
  EXPECT_EQ(c.store->upload_count(kCompositeTexture), 3u);
}

// A dab writes its tile into the texture, not the whole picture; the
// texture then holds the composite exactly, and its mipmaps are rebuilt
// only for a page drawn smaller than its pixels.
TEST(CanvasComposite, ADabWritesOnlyItsTile) {
  Canvas c;
  c.app.document.size = {600, 520};
  Layer& layer = c.app.document.layers[0];
  for (int y = 0; y < 520; y += 7) {
    for (int x = 0; x < 600; x += 5) layer.raster.set_pixel(x, y, 0xff304050u);
  }
  c.draw();
  ASSERT_EQ(c.store->upload_count(kCompositeTexture), 1u);
  layer.raster.set_pixel(300, 300, 0xff0000ffu);
  c.app.history.revision += 1;
  c.draw();
  EXPECT_EQ(c.store->upload_count(kCompositeTexture), 1u);
  ASSERT_EQ(c.store->updates.size(), 1u);
  EXPECT_EQ(c.store->updates[0].rect, (PixelRect{256, 256, 512, 512}));
  EXPECT_EQ(c.store->updates[0].bytes, size_t{256} * 256 * 4);
  const auto& composite = c.app.compositor_cache.last.image->pixels;
  const auto* expected = reinterpret_cast<const uint8_t*>(composite.data());
  EXPECT_TRUE(std::equal(expected, expected + composite.size() * 4,
                         c.store->last_upload(kCompositeTexture)->premultiplied.begin()));
  EXPECT_TRUE(c.store->mipmap_refreshes.empty());
  c.view.zoom = 0.5f;
  c.draw();
  EXPECT_EQ(c.store->mipmap_refreshes, std::vector<std::string>{kCompositeTexture});
}

TEST(CanvasComposite, FillAndStyleChangesRebuildIt) {
  const std::function<void(Layer&)> changes[] = {
      [](Layer& l) { std::get<LayerFill::Solid>(l.fill->value).color[0] = 9; },
      [](Layer& l) {
        l.fill->value = LayerFill::Linear{};
        std::get<LayerFill::Linear>(l.fill->value).gradient.stops.push_back({0, {1, 2, 3, 4}});
      },
      [](Layer& l) { l.styles.push_back(LayerStyle::default_drop_shadow()); },
      [](Layer& l) { std::get<LayerStyle::DropShadow>(l.styles[0].value).blur = 7; },
      [](Layer& l) { l.styles.clear(); },
  };
  Canvas c;
  c.app.document.layers[0].fill.emplace();
  std::get<LayerFill::Solid>(c.app.document.layers[0].fill->value).color = {10, 20, 30, 255};
  c.draw();
  size_t uploads = c.store->upload_count(kCompositeTexture);
  Layer& layer = c.app.document.layers[0];
  for (size_t i = 0; i < std::size(changes); ++i) {
    SCOPED_TRACE(i);
    changes[i](layer);
    c.draw();
    EXPECT_EQ(c.store->upload_count(kCompositeTexture), ++uploads);
  }
}

TEST(CanvasComposite, AFailedRenderDropsAPictureOfAnotherSize) {
  Canvas c;
  c.app.document.layers[0].clip = true;
  c.draw();
  ASSERT_TRUE(c.store->find(kCompositeTexture));
  // Nothing can be rendered at this size: the old picture must not stay.
  c.app.document.size = {0, 30};
  c.draw();
  EXPECT_FALSE(c.store->find(kCompositeTexture));
  EXPECT_EQ(c.store->releases, std::vector<std::string>{kCompositeTexture});
  EXPECT_TRUE(c.content.meshes.empty());
  // The key is kept: the failed render is not tried again every frame.
  EXPECT_TRUE(c.app.compositor_cache.composite_key.has_value());
  c.draw();
  EXPECT_EQ(c.store->upload_count(kCompositeTexture), 1u);
}

// A document with text under an adjustment that reads the whole page: the
// frame does not compose it; the composite made in the background is shown
// when it lands, the bytes the interface thread's own fonts give.
TEST(CanvasComposite, TextUnderAWholePageAdjustmentComposesInTheBackground) {
  Canvas c;
  Document& doc = c.app.document;
  for (int32_t x = 0; x < 40; ++x) doc.layers[0].raster.set_pixel(x, x % 30, 0xff3080c0u);
  doc.layers[0].texts.push_back(TextItem{.id = 7, .pos = {2, 4}, .text = "Ab", .size = 16});
  doc.layers[1].adjustment = Adjustment::Preset{AdjustmentPreset::AutoLevels};
  c.draw();
  ASSERT_TRUE(c.app.composite_job && c.app.composite_job->busy()) << "the frame composed";
  EXPECT_EQ(c.store->upload_count(kCompositeTexture), 0u);

  ASSERT_TRUE(testing::step_until([&] { return c.store->upload_count(kCompositeTexture) > 0; },
                                  [&] { c.draw(); }));
  ASSERT_EQ(c.store->upload_count(kCompositeTexture), 1u);
  CompositorCache fresh;
  const auto expected = compose_document(fresh, document_text(c.app), doc, std::nullopt, std::nullopt);
  ASSERT_TRUE(expected);
  const auto* bytes = reinterpret_cast<const uint8_t*>(expected->pixels().data());
  EXPECT_EQ(c.store->last_upload(kCompositeTexture)->premultiplied,
            std::vector<uint8_t>(bytes, bytes + expected->pixels().size() * 4));
}

using testing::fresh_composite;

// The bottom texture coordinate of the one quad the page was drawn as.
float drawn_v(const RecordingPainter& content) {
  if (content.meshes.size() != 1) return -1.0f;
  return content.meshes[0].vertices[2].uv.y;
}

// The commands that change the page size compose the new page in their
// job: the frame that shows it renders no layer, and shows the bytes a
// fresh composition gives.
TEST(CanvasComposite, PageSizeCommandsHandTheFrameTheirPageComposed) {
  struct Case {
    const char* name;
    std::function<void(App&)> command;
    std::optional<Size2u> size;  // none: smaller than the page, by what the text covers
  };
  const Case cases[] = {
      {"resize image", [](App& app) { resize_image(app, 80, 60); }, Size2u{80, 60}},
      {"canvas size", [](App& app) { resize_canvas(app, 50, 44, 1, 1); }, Size2u{50, 44}},
      {"trim", [](App& app) { trim_empty_borders(app); }, std::nullopt},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    Canvas c;
    Document& doc = c.app.document;
    for (int32_t x = 4; x < 30; ++x) doc.layers[0].raster.set_pixel(x, 3 + x % 15, 0xff3080c0u);
    doc.layers[1].texts.push_back(TextItem{.id = 7, .pos = {6, 6}, .text = "Ab", .size = 8});
    c.draw();
    k.command(c.app);
    finish_long_job(c.app);
    if (k.size) {
      ASSERT_EQ(c.app.document.size, *k.size);
    } else {
      ASSERT_NE(c.app.document.size, (Size2u{40, 30}));
    }
    const uint64_t renders = c.app.compositor_cache.layer_renders;
    c.draw();
    EXPECT_EQ(c.app.compositor_cache.layer_renders, renders) << "the frame composed the page";
    ASSERT_EQ(c.store->upload_count(kCompositeTexture), 2u);
    EXPECT_EQ(c.store->last_upload(kCompositeTexture)->premultiplied, fresh_composite(c.app));
  }
}

// A page larger than one frame's writes is written in bands of rows over
// the frames after the one it lands in (which lays out the new document and
// draws none of it): each frame writes at most its share, draws only what
// the texture holds (never rows not written yet), and a change made while
// it fills reaches the rows already written too. The texture ends with the
// bytes a fresh composition gives.
TEST(CanvasComposite, ALargePageFillsItsTextureInBandsOverFrames) {
  Canvas c;
  Document& doc = c.app.document;
  doc.size = {64, 48};
  doc.layers[0].blend = BlendMode::Multiply;
  for (int32_t y = 0; y < 48; ++y) doc.layers[0].raster.set_pixel(y, y, 0xff3080c0u);
  CompositorCache& cache = c.app.compositor_cache;
  cache.upload_piece_bytes = 64 * 4 * 8;  // eight rows a band
  cache.upload_band_seconds = 0;        // one band a frame
  c.draw();
  ASSERT_EQ(c.store->upload_count(kCompositeTexture), 1u);
  EXPECT_TRUE(c.store->updates.empty());
  EXPECT_TRUE(c.content.meshes.empty());
  // A change in the next frame, its picture taken for the rows still to
  // write, does not hold the writing back again.
  doc.layers[0].raster.set_pixel(7, 2, 0xff00ff00u);
  c.app.history.revision += 1;
  c.draw();
  ASSERT_EQ(c.store->updates.size(), 1u);
  EXPECT_EQ(c.store->updates[0].rect, (PixelRect{0, 0, 64, 8}));
  // At zoom 1, four rows at the edge of what is written are held back.
  EXPECT_FLOAT_EQ(drawn_v(c.content), 4.0f / 48.0f);

  // Halfway, one pixel changes above the rows written and one below them.
  c.draw();
  c.draw();
  ASSERT_TRUE(cache.composite_upload);
  EXPECT_EQ(cache.composite_upload->defined_rows, 24u);
  doc.layers[0].raster.set_pixel(5, 3, 0xff0000ffu);
  doc.layers[0].raster.set_pixel(5, 40, 0xff00ff00u);
  c.app.history.revision += 1;
  int frames = 4;
  while (cache.composite_upload && frames < 100) {
    c.draw();
    ++frames;
    if (cache.composite_upload) {
      EXPECT_LT(drawn_v(c.content), 1.0f);
    }
  }
  EXPECT_EQ(c.store->upload_count(kCompositeTexture), 1u);
  for (const auto& update : c.store->updates) EXPECT_LE(update.bytes, cache.upload_piece_bytes);
  // Every band brought the mipmaps up to date, though the page is drawn at
  // zoom 1: a zoom out later has nothing of the whole page to rebuild.
  EXPECT_EQ(c.store->mipmap_refreshes.size(), c.store->updates.size());
  EXPECT_FLOAT_EQ(drawn_v(c.content), 1.0f);
  EXPECT_EQ(c.store->last_upload(kCompositeTexture)->premultiplied, fresh_composite(c.app));

  // A change of the whole page goes in bands too, over the previous picture,
  // which stays drawn whole meanwhile.
  doc.layers[0].opacity = 0.5f;
  const size_t updates = c.store->updates.size();
  c.draw();
  ASSERT_TRUE(cache.composite_upload);
  EXPECT_FLOAT_EQ(drawn_v(c.content), 1.0f);
  while (cache.composite_upload && frames < 200) {
    c.draw();
    ++frames;
  }
  EXPECT_EQ(c.store->updates.size(), updates + 6);
  EXPECT_EQ(c.store->upload_count(kCompositeTexture), 1u);
  EXPECT_EQ(c.store->last_upload(kCompositeTexture)->premultiplied, fresh_composite(c.app));
}

TEST(CanvasDirect, ColoursOrderHiddenIdsAndEditedText) {
  Canvas c;
  c.app.document_background = {250, 250, 252, 255};
  Layer& bottom = c.app.document.layers[0];
  bottom.opacity = 1.0f;
  bottom.strokes = {line_stroke(1, {200, 100, 50, 255}, 2), line_stroke(2, {0, 0, 0, 255}, 1)};
  bottom.strokes[1].tool = StrokeTool::Eraser;
  bottom.texts = {TextItem{.id = 3, .text = "", .z = 0}};
  Layer& top = c.app.document.layers[1];
  top.strokes = {line_stroke(4, {200, 100, 50, 255}), line_stroke(5, {1, 2, 3, 255})};
  top.texts = {TextItem{.id = 6, .text = "x", .size = 12, .z = 3}};
  // Ids hidden by the object eraser vanish on the active layer only.
  c.app.gesture.eraser_marks = {1, 5};
  c.app.gesture.text_edit.text_id = 6;
  c.draw();
  // Bottom: eraser stroke 2 (z 1) then stroke 1 (z 2); top: stroke 4 only.
  ASSERT_EQ(c.content.meshes.size(), 3u);
  EXPECT_EQ(c.content.meshes[0].vertices[0].color, (Rgba{250, 250, 252, 255}));
  EXPECT_EQ(c.content.meshes[1].vertices[0].color, (Rgba{200, 100, 50, 255}));
  EXPECT_EQ(c.content.meshes[2].vertices[0].color, (Rgba{200, 100, 50, 255}));

  // Layer opacity scales every byte: min(255, ⌊b × a + 0.5⌋).
  c.app.gesture.eraser_marks.clear();
  c.app.gesture.text_edit.text_id.reset();
  top.texts.clear();
  top.opacity = 0.9995f;
  top.strokes = {line_stroke(4, {3, 255, 101, 255})};
  c.draw();
  const Rgba expected = premultiply_in_linear_light({3, 255, 101, 255});
  Rgba scaled;
  for (size_t i = 0; i < 4; ++i) {
    scaled[i] = static_cast<uint8_t>(std::min(255.0f, std::floor(expected[i] * 0.9995f + 0.5f)));
  }
  EXPECT_EQ(c.content.meshes.back().vertices[0].color, scaled);
}

// A text or stroke too large to draw directly, by the memory budget or by
// the room the painter has for one mesh, is drawn from the composed
// picture; the frame that found no room keeps to the picture afterwards.
TEST(CanvasDirect, WhatDoesNotFitIsDrawnFromTheComposedPicture) {
  struct Case {
    const char* name;
    bool text;                // else a stroke
    bool budget_short;        // the budget one byte short of the direct cost
    uint64_t room_vertices;   // the painter's room for one mesh
    bool direct;
  };
  const Case cases[] = {
      {"text that fits", true, false, UINT64_MAX, true},
      {"text past the budget", true, true, UINT64_MAX, false},
      {"text past the painter's room", true, false, 7, false},
      {"stroke that fits", false, false, UINT64_MAX, true},
      {"stroke past the painter's room", false, false, 3, false},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    Canvas c;
    Layer& layer = c.app.document.layers[1];
    if (k.text) {
      layer.texts = {TextItem{.id = 6, .text = "xx", .size = 12}};
    } else {
      layer.strokes = {line_stroke(4, {200, 100, 50, 255})};
    }
    c.content.room_vertices = k.room_vertices;
    const uint64_t cost = direct_text_bytes(c.app.document) +
                          direct_stroke_bytes(c.app.document, c.app.stroke_mesh_cache,
                                              c.app.stroke_chunks != nullptr);
    const testing::BudgetGuard budget(k.budget_short ? cost - 1 : 0);
    for (int frame = 0; frame < 2; ++frame) {
      c.draw();
      ASSERT_FALSE(c.content.meshes.empty());
      const bool composite = c.store->find(kCompositeTexture) &&
                             c.content.meshes.back().texture ==
                                 c.store->find(kCompositeTexture)->handle;
      EXPECT_EQ(composite, !k.direct) << "frame " << frame;
    }
  }
}

// Records the stroke chunks it is asked to draw, by the colours they carry.
class ChunkPainter : public RecordingPainter {
 public:
  explicit ChunkPainter(const MemoryStrokeBuffers& device) : device_(device) {}
  bool draws_stroke_buffers() const override { return true; }
  void add_stroke_buffers(std::span<const StrokeBufferHandle> buffers,
                          const ViewTransform&) override {
    for (StrokeBufferHandle h : buffers) {
      for (const ChunkVertex& v : device_.live().at(h).vertices) chunk_colours.insert(v.color);
    }
  }
  std::set<Rgba> chunk_colours;

 private:
  const MemoryStrokeBuffers& device_;
};

// The canvas keeps committed strokes on the device while the document is
// drawn directly: a colour change that evicts no mesh still shows, strokes
// the eraser hides go, and the compositor path frees every chunk.
TEST(CanvasDirect, StrokeChunksFollowTheDocumentAndGoWithTheCompositor) {
  Canvas c;
  auto device = std::make_shared<MemoryStrokeBuffers>();
  c.app.stroke_chunks = std::make_unique<StrokeChunkCache>(device);
  Layer& layer = c.app.document.layers[1];
  layer.strokes = {line_stroke(1, {200, 0, 0, 255}, 1), line_stroke(2, {0, 200, 0, 255}, 2)};
  const auto draw = [&] {
    ChunkPainter content(*device);
    draw_document_content(c.app, c.frame, content, c.view, 0.0, 0.0);
    EXPECT_TRUE(content.meshes.empty()) << "strokes go as chunks";
    return content.chunk_colours;
  };
  const Rgba red = premultiply_in_linear_light({200, 0, 0, 255});
  const Rgba green = premultiply_in_linear_light({0, 200, 0, 255});
  const Rgba blue = premultiply_in_linear_light({0, 0, 200, 255});
  EXPECT_EQ(draw(), (std::set<Rgba>{red, green}));
  const size_t built = device->created();
  EXPECT_EQ(draw(), (std::set<Rgba>{red, green}));
  EXPECT_EQ(device->created(), built) << "nothing changed, nothing uploaded";

  layer.strokes[1].color = {0, 0, 200, 255};
  ASSERT_TRUE(c.app.stroke_mesh_cache.contains(2));
  EXPECT_EQ(draw(), (std::set<Rgba>{red, blue}));
  c.app.gesture.eraser_marks = {1};
  EXPECT_EQ(draw(), (std::set<Rgba>{blue}));
  EXPECT_EQ(device->live().size(), c.app.stroke_chunks->chunk_count()) << "replaced chunks freed";

  layer.blend = BlendMode::Multiply;
  c.draw();
  EXPECT_TRUE(device->live().empty());
}

// With stroke textures, each layer that has strokes holds one texture of the
// canvas's size and a frame paints one quad for it; the texture goes with
// the layer, with the strokes, and when the document is composed.
TEST(CanvasDirect, StrokeTexturesOnePerLayerWithStrokes) {
  Canvas c;
  auto device = std::make_shared<MemoryStrokeTextures>();
  c.app.stroke_textures = std::make_unique<StrokeTextureCache>(device);
  c.app.canvas_rect = {{0, 0}, {80, 60}};
  c.app.document.layers[0].strokes = {line_stroke(1, {200, 0, 0, 255}, 1)};
  c.app.document.layers[1].strokes = {line_stroke(2, {0, 200, 0, 255}, 2),
                                      line_stroke(3, {0, 0, 200, 255}, 3)};
  c.draw();
  EXPECT_EQ(device->live(), 2u);
  ASSERT_EQ(c.content.meshes.size(), 2u);
  EXPECT_NE(c.content.meshes[0].texture, kNoTexture);

  c.app.document.active_layer = 0;
  delete_active_layer(c.app);
  c.draw();
  EXPECT_EQ(device->live(), 1u) << "released with its layer";
  c.app.document.layers[0].strokes.clear();
  c.draw();
  EXPECT_EQ(device->live(), 0u);
  c.app.document.layers[0].strokes = {line_stroke(2, {0, 200, 0, 255}, 2)};
  c.draw();
  c.app.document.layers[0].blend = BlendMode::Multiply;
  c.draw();
  EXPECT_EQ(device->live(), 0u) << "the compositor path holds none";
}

TEST(CanvasDirect, ImagesAreUploadedOnceAndBadBuffersSkipped) {
  Canvas c;
  Layer& layer = c.app.document.layers[1];
  layer.images = {image_item(12, 2, 3, 24), image_item(13, 2, 3, 23)};
  for (int i = 0; i < 3; ++i) c.draw();
  EXPECT_EQ(c.store->upload_count("img12"), 1u);
  EXPECT_EQ(c.store->last_upload("img12")->filtering, TextureFiltering::LinearMipmaps);
  EXPECT_EQ(c.store->last_upload("img12")->alpha, SourceAlpha::Straight);
  EXPECT_EQ(c.store->upload_count("img13"), 0u);
  ASSERT_EQ(c.content.meshes.size(), 1u);
  EXPECT_EQ(c.content.meshes[0].texture, c.store->find("img12")->handle);

  // Pruned only once the cache holds more entries than there are images.
  layer.images.push_back(image_item(98, 1, 1, 4));
  c.draw();
  ASSERT_EQ(c.app.image_texture_cache.size(), 2u);
  layer.images.pop_back();  // 98 deleted, but the cache is no larger than the items
  c.draw();
  EXPECT_TRUE(c.app.image_texture_cache.contains(98));
  layer.images.pop_back();  // 13 deleted too
  c.draw();
  EXPECT_FALSE(c.app.image_texture_cache.contains(98));
  EXPECT_TRUE(c.app.image_texture_cache.contains(12));
  EXPECT_EQ(c.store->releases, std::vector<std::string>{"img98"});
}

bool draws_texture(const RecordingPainter& painter, TextureHandle texture) {
  return std::any_of(painter.meshes.begin(), painter.meshes.end(),
                     [&](const auto& mesh) { return mesh.texture == texture; });
}

// Opaque but for the alpha of its last `straight_rows` rows, which varies
// across the row.
SharedPixels photo_pixels(uint32_t w, uint32_t h, uint32_t straight_rows, uint8_t seed) {
  std::vector<uint8_t> bytes(size_t{w} * h * 4);
  for (uint32_t y = 0; y < h; ++y) {
    for (uint32_t x = 0; x < w; ++x) {
      uint8_t* p = &bytes[(size_t{y} * w + x) * 4];
      p[0] = static_cast<uint8_t>(x + seed);
      p[1] = static_cast<uint8_t>(y * 3 + seed);
      p[2] = static_cast<uint8_t>(x ^ y);
      p[3] = y + straight_rows >= h ? static_cast<uint8_t>(x * 7) : 255;
    }
  }
  return make_pixels(w, h, std::move(bytes));
}

// Picture 7, 64 × 48, on the second layer, its texture written eight rows
// a frame.
void place_banded_picture(Canvas& c) {
  c.app.compositor_cache.upload_piece_bytes = 64 * 4 * 8;  // eight rows a frame
  ImageItem item = image_item(7, 1, 1, 4);
  item.pixels = photo_pixels(64, 48, 20, 0);
  c.app.document.layers[1].images = {item};
}

// The same, drawn until its texture is whole: that texture's handle.
std::optional<TextureHandle> banded_picture_textured(Canvas& c) {
  place_banded_picture(c);
  for (int i = 0; i < 10 && !c.app.image_texture_cache.contains(7); ++i) c.draw();
  if (!c.app.image_texture_cache.contains(7)) return std::nullopt;
  return c.app.image_texture_cache.at(7).handle;
}

std::vector<uint8_t> whole_upload_bytes(const PixelBuffer& px) {
  FakeTextureStore store;
  return store.upload("whole", px.width, px.height, px.bytes, SourceAlpha::Straight,
                      TextureFiltering::LinearMipmaps)
                 .ok()
             ? store.uploads[0].premultiplied
             : std::vector<uint8_t>{};
}

// A 4096² photograph (64 MB) is not uploaded by the frame that first draws
// it: its texture fills a band a frame, none larger than one frame's
// writes, each with its mipmaps, and the picture is not drawn until the
// texture is whole, which then holds the bytes a whole upload gives. Its
// opaque rows are written as they are, with no premultiplied copy made.
TEST(CanvasDirect, ALargePictureFillsItsTextureOverFramesAndShowsOnlyWhole) {
  Canvas c;
  const uint32_t side = 4096;
  const uint64_t piece = c.app.compositor_cache.upload_piece_bytes;
  ImageItem item = image_item(7, 1, 1, 4);
  item.pixels = photo_pixels(side, side, 3, 0);
  c.app.document.layers[1].images = {item};
  c.draw();
  ASSERT_EQ(c.store->upload_count("img7+"), 1u);
  const TextureHandle texture = c.store->find("img7+")->handle;
  EXPECT_TRUE(c.store->last_upload("img7+")->premultiplied.empty()) << "uploaded whole";
  EXPECT_FALSE(draws_texture(c.content, texture));

  const uint64_t frames_needed = (uint64_t{side} * side * 4 + piece - 1) / piece;
  uint64_t frames = 1;
  while (!c.app.image_texture_cache.contains(7) && frames < 1000) {
    if (frames == 2) {
      ASSERT_TRUE(c.app.image_uploads.contains(7));
      EXPECT_EQ(c.app.image_uploads.at(7).premultiplied, nullptr) << "copied opaque rows";
    }
    EXPECT_FALSE(draws_texture(c.content, texture)) << "half a picture drawn at frame " << frames;
    c.draw();
    ++frames;
  }
  EXPECT_EQ(frames, frames_needed + 1);
  EXPECT_TRUE(draws_texture(c.content, texture));
  EXPECT_TRUE(c.app.image_uploads.empty());
  EXPECT_EQ(c.store->upload_count("img7"), 1u);
  for (const auto& update : c.store->updates) EXPECT_LE(update.bytes, piece);
  EXPECT_EQ(c.store->mipmap_refreshes.size(), c.store->updates.size());
  EXPECT_TRUE(c.store->last_upload("img7")->premultiplied == whole_upload_bytes(*item.pixels));
  c.draw();
  EXPECT_EQ(c.store->updates.size(), frames_needed) << "written again once whole";
}

// What takes the picture of layer 1 away while its texture is being made:
// `replaced` when other pixels (`replacement`) take its place.
struct PictureChange {
  const char* name;
  std::function<void(App&)> change;
  bool replaced;
};
std::vector<PictureChange> picture_changes(const SharedPixels& replacement) {
  return {
      {"deleted", [](App& app) { app.document.layers[1].images.clear(); }, false},
      {"document replaced",
       [](App& app) {
         app.document.layers[1].images.clear();
         clear_image_textures(app);
       },
       false},
      {"pixels swapped",
       [replacement](App& app) { app.document.layers[1].images[0].pixels = replacement; }, true},
  };
}

// A picture deleted, replaced or dropped with its document while its
// texture fills leaves no texture behind and nothing is written into the
// released one; a replacement fills a texture of its own pixels.
TEST(CanvasDirect, APictureGoneOrReplacedWhileItsTextureFills) {
  const SharedPixels replacement = photo_pixels(64, 48, 10, 90);
  std::vector<PictureChange> cases = picture_changes(replacement);
  cases.insert(cases.begin() + 1,
               {"layer deleted", [](App& app) { app.document.layers.pop_back(); }, false});
  for (const PictureChange& k : cases) {
    SCOPED_TRACE(k.name);
    Canvas c;
    place_banded_picture(c);
    c.draw();
    c.draw();
    c.draw();
    ASSERT_TRUE(c.app.image_uploads.contains(7));
    const TextureHandle first = c.store->find("img7+")->handle;
    k.change(c.app);
    const size_t writes_before = c.store->updates.size();
    for (int i = 0; i < 20; ++i) c.draw();
    EXPECT_TRUE(c.app.image_uploads.empty());
    EXPECT_EQ(std::count(c.store->releases.begin(), c.store->releases.end(), "img7+"), 1);
    EXPECT_FALSE(c.store->find("img7+"));
    if (!k.replaced) {
      EXPECT_FALSE(c.store->find("img7"));
      EXPECT_EQ(c.store->updates.size(), writes_before);
      continue;
    }
    ASSERT_TRUE(c.store->find("img7"));
    const TextureHandle second = c.store->find("img7")->handle;
    EXPECT_NE(second, first);
    EXPECT_EQ(c.app.image_texture_cache.at(7).handle, second);
    EXPECT_TRUE(draws_texture(c.content, second));
    EXPECT_EQ(c.store->updates.size(), writes_before + 6) << "48 rows, eight a frame";
    EXPECT_EQ(c.store->last_upload("img7")->premultiplied, whole_upload_bytes(*replacement));
  }
}

// New pixels under a picture whose texture is whole (a filter's result, an
// undo): the old texture is drawn until the new one is, where both have one
// size, then released; of another size (a crop), nothing is drawn meanwhile.
TEST(CanvasDirect, NewPixelsKeepTheOldTextureDrawnUntilTheirsIsWhole) {
  for (const uint32_t height : {48u, 40u}) {
    SCOPED_TRACE(height);
    Canvas c;
    const std::optional<TextureHandle> textured = banded_picture_textured(c);
    ASSERT_TRUE(textured);
    const TextureHandle old = *textured;

    const SharedPixels replacement = photo_pixels(64, height, 10, 90);
    c.app.document.layers[1].images[0].pixels = replacement;
    int frames = 0;
    while (c.app.image_texture_cache.at(7).pixels != replacement && frames < 20) {
      c.draw();
      ++frames;
      if (c.app.image_texture_cache.at(7).pixels == replacement) break;
      EXPECT_EQ(draws_texture(c.content, old), height == 48) << "frame " << frames;
      EXPECT_EQ(c.store->find("img7")->handle, old);
    }
    EXPECT_EQ(frames, int(height / 8) + 1) << "begun by the first frame, then a band a frame";
    const TextureHandle now = c.store->find("img7")->handle;
    EXPECT_NE(now, old);
    EXPECT_TRUE(draws_texture(c.content, now));
    EXPECT_FALSE(draws_texture(c.content, old));
    EXPECT_EQ(std::count(c.store->releases.begin(), c.store->releases.end(), "img7"), 1);
    EXPECT_EQ(c.store->last_upload("img7")->premultiplied, whole_upload_bytes(*replacement));
  }
}

// The storage of a large picture's texture is asked for by the frame that
// first draws it and may be made elsewhere over several frames: no band is
// written before it is ready, the old texture is drawn all the while, and
// the bands then follow one a frame.
TEST(CanvasDirect, BandsWaitForTheStorageMadeElsewhere) {
  for (const uint32_t checks : {0u, 1u, 4u}) {
    SCOPED_TRACE(checks);
    Canvas c;
    const std::optional<TextureHandle> textured = banded_picture_textured(c);
    ASSERT_TRUE(textured);
    const TextureHandle old = *textured;
    const size_t writes_before = c.store->updates.size();

    c.store->storage_checks_before_ready = checks;
    const SharedPixels replacement = photo_pixels(64, 48, 10, 90);
    c.app.document.layers[1].images[0].pixels = replacement;
    int frames = 0;
    while (c.app.image_texture_cache.at(7).pixels != replacement && frames < 30) {
      c.draw();
      ++frames;
      if (c.app.image_texture_cache.at(7).pixels == replacement) break;
      EXPECT_TRUE(draws_texture(c.content, old)) << "frame " << frames;
      const size_t bands = size_t(std::max(0, frames - 1 - int(checks)));
      EXPECT_EQ(c.store->updates.size(), writes_before + bands) << "frame " << frames;
    }
    EXPECT_EQ(frames, 1 + int(checks) + 6) << "asked for, waited for, then 48 rows eight a frame";
    EXPECT_EQ(c.store->last_upload("img7")->premultiplied, whole_upload_bytes(*replacement));
    EXPECT_TRUE(draws_texture(c.content, c.store->find("img7")->handle));
  }
}

// A large page's storage made elsewhere: until it is there, the frames
// neither write nor draw the texture (a driver may still be making it), and
// the bands then fill it as they would have.
// While the active layer is large and drawn from its tiles, its image is
// made ahead, off the frame; its first stroke takes it, with the bytes of a
// fresh composite. A small page makes none.
TEST(CanvasComposite, TheActiveLargePhotoLayerHasItsImageMadeAhead) {
  Canvas c;
  Document& doc = c.app.document;
  for (int i = 0; i < 3; ++i) c.draw();
  EXPECT_FALSE(c.app.compositor_cache.raster_ahead);

  doc.size = {1536, 1400};
  for (int32_t y = 0; y < 1400; y += 90) {
    doc.layers[0].raster.set_pixel(y, y, 0xff3080c0u);
    doc.layers[1].raster.set_pixel(y + 10, y, 0x80c08030u);
  }
  c.app.history.revision += 1;
  const auto made_ahead_for = [&](size_t index) {
    return testing::step_until(
        [&] {
          const auto& ahead = c.app.compositor_cache.raster_ahead;
          return ahead && ahead->holds(doc.layers[index].id, doc.size);
        },
        [&] { c.draw(); });
  };
  ASSERT_TRUE(made_ahead_for(1));
  doc.active_layer = 0;
  ASSERT_TRUE(made_ahead_for(0)) << "the new active layer's, once the last job ended";

  doc.layers[0].strokes = {line_stroke(5, Rgba{200, 10, 10, 255})};
  c.app.history.revision += 1;
  c.draw();
  EXPECT_EQ(c.app.compositor_cache.raster_ahead->taken(), 1u);
  c.draw();
  EXPECT_EQ(c.store->last_upload(kCompositeTexture)->premultiplied, fresh_composite(c.app));
}

// A page of `size` drawn through the compositor: a diagonal of pixels on a
// layer blended by Multiply.
void diagonal_page(Document& doc, Size2u size) {
  doc.size = size;
  doc.layers[0].blend = BlendMode::Multiply;
  for (int32_t y = 0; y < 40; ++y) doc.layers[0].raster.set_pixel(y, y, 0xff3080c0u);
}

// A frame writes bands while its bands so far took less than the cache's
// time for them: at 2 ms a band and 5 ms a frame, three bands a frame.
TEST(CanvasComposite, AFrameWritesBandsWhileItsTimeForThemLasts) {
  Canvas c;
  diagonal_page(c.app.document, {64, 48});
  struct BandClock final : Clock {
    const FakeTextureStore* store = nullptr;
    double monotonic_seconds() const override { return 0.002 * double(store->updates.size()); }
    double wall_seconds() const override { return 0; }
  } clock;
  clock.store = c.store.get();
  c.app.clock = &clock;
  CompositorCache& cache = c.app.compositor_cache;
  cache.upload_piece_bytes = 64 * 4 * 8;  // eight rows a band
  cache.upload_band_seconds = 0.005;
  c.draw();
  EXPECT_TRUE(c.store->updates.empty()) << "the frame the page lands in";
  c.draw();
  EXPECT_EQ(c.store->updates.size(), 3u);
  ASSERT_TRUE(cache.composite_upload);
  EXPECT_EQ(cache.composite_upload->defined_rows, 24u);
  c.draw();
  EXPECT_EQ(c.store->updates.size(), 6u);
  EXPECT_FALSE(cache.composite_upload);
  for (const auto& update : c.store->updates) EXPECT_LE(update.bytes, cache.upload_piece_bytes);
  EXPECT_EQ(c.store->mipmap_refreshes.size(), 6u);
  EXPECT_EQ(c.store->last_upload(kCompositeTexture)->premultiplied, fresh_composite(c.app));
  c.app.clock = &system_clock();
}

// A job held until the test lets it go, as an open whose pictures still
// decode.
struct HeldJob {
  explicit HeldJob(App& app) : app_(app) {
    EXPECT_TRUE(start_long_job(app, {"Open", "out of memory", [this](ProgressSpan) -> JobApply {
                                       gate_.pass();
                                       return [](App&) {};
                                     }}));
    EXPECT_TRUE(gate_.wait_until_reached());
  }
  ~HeldJob() { end(); }
  void end() {
    gate_.open();
    finish_long_job(app_);
  }

 private:
  App& app_;
  testing::HeldGate gate_;
};

// An open tells the page it is about to show while its pictures still
// decode: the storage of a large page is made meanwhile, under a name of its
// own (the texture shown stays), and the page's picture is written into it
// when it lands, with no storage made then. Storage told for a page that
// does not come goes once no job runs; a page told by a job that has ended
// since makes none.
TEST(CanvasComposite, StorageToldAheadIsTakenByItsPageOrLetGo) {
  for (const bool comes : {true, false}) {
    SCOPED_TRACE(comes ? "the page comes" : "another page comes");
    Canvas c;
    CompositorCache& cache = c.app.compositor_cache;
    cache.upload_piece_bytes = 64 * 4 * 8;  // eight rows a band
    cache.upload_band_seconds = 0;        // one band a frame
    HeldJob job(c.app);
    c.app.page_ahead->store(uint64_t{64} << 32 | 48);
    c.draw();
    EXPECT_EQ(*c.app.page_ahead, 0u) << "taken";
    const std::optional<TextureInfo> ahead = c.store->find(kTextureAhead);
    ASSERT_TRUE(ahead);
    EXPECT_EQ(ahead->width, 64u);
    EXPECT_EQ(ahead->height, 48u);
    c.draw();
    EXPECT_TRUE(c.store->find(kTextureAhead)) << "kept while the job runs";

    job.end();
    diagonal_page(c.app.document, comes ? Size2u{64, 48} : Size2u{64, 40});
    c.app.history.revision += 1;
    c.draw();
    EXPECT_FALSE(c.store->find(kTextureAhead));
    ASSERT_TRUE(c.store->find(kCompositeTexture));
    EXPECT_EQ(c.store->find(kCompositeTexture)->handle == ahead->handle, comes);
    EXPECT_EQ(c.store->upload_count(kCompositeTexture), 1u) << "its storage made once";
    for (int frame = 0; frame < 10 && cache.composite_upload; ++frame) c.draw();
    EXPECT_EQ(c.store->last_upload(kCompositeTexture)->premultiplied, fresh_composite(c.app));
  }
  Canvas c;
  c.app.compositor_cache.upload_piece_bytes = 64 * 4 * 8;
  {
    // Told, then no page comes.
    HeldJob job(c.app);
    c.app.page_ahead->store(uint64_t{64} << 32 | 48);
    c.draw();
    ASSERT_TRUE(c.store->find(kTextureAhead));
  }
  c.draw();
  EXPECT_FALSE(c.store->find(kTextureAhead));
  EXPECT_FALSE(c.app.compositor_cache.texture_ahead);
  // Told by a job that ended before the frame.
  const size_t made = c.store->upload_count(kTextureAhead);
  c.app.page_ahead->store(uint64_t{64} << 32 | 48);
  c.draw();
  EXPECT_EQ(*c.app.page_ahead, 0u);
  EXPECT_EQ(c.store->upload_count(kTextureAhead), made);
  EXPECT_FALSE(c.store->find(kTextureAhead));
}

TEST(CanvasComposite, ALargePageWaitsForItsStorageBeforeItsBands) {
  Canvas c;
  diagonal_page(c.app.document, {64, 48});
  CompositorCache& cache = c.app.compositor_cache;
  cache.upload_piece_bytes = 64 * 4 * 8;  // eight rows a band
  cache.upload_band_seconds = 0;        // one band a frame
  c.store->storage_checks_before_ready = 3;
  // The frame it lands in writes nothing, then three find no storage yet.
  for (int frame = 0; frame < 4; ++frame) {
    c.draw();
    ASSERT_TRUE(cache.composite_upload) << "frame " << frame;
    EXPECT_TRUE(c.store->updates.empty()) << "written before its storage, frame " << frame;
    EXPECT_FALSE(draws_texture(c.content, c.store->find(kCompositeTexture)->handle))
        << "drawn before its storage, frame " << frame;
  }
  int frames = 4;
  while (cache.composite_upload && frames < 30) {
    c.draw();
    ++frames;
  }
  EXPECT_EQ(frames, 4 + 6) << "then 48 rows, eight a frame";
  EXPECT_EQ(c.store->upload_count(kCompositeTexture), 1u);
  EXPECT_EQ(c.store->last_upload(kCompositeTexture)->premultiplied, fresh_composite(c.app));
  EXPECT_TRUE(draws_texture(c.content, c.store->find(kCompositeTexture)->handle));
}

// A picture deleted, replaced or dropped with its document while the
// storage of its texture is still being made: the texture is released,
// once, and never written; new pixels ask for storage of their own.
TEST(CanvasDirect, APictureGoneOrReplacedWhileItsStorageIsMade) {
  const SharedPixels replacement = photo_pixels(64, 48, 10, 90);
  for (const PictureChange& k : picture_changes(replacement)) {
    SCOPED_TRACE(k.name);
    Canvas c;
    c.store->storage_checks_before_ready = 5;
    place_banded_picture(c);
    c.draw();
    c.draw();
    ASSERT_TRUE(c.app.image_uploads.contains(7));
    ASSERT_TRUE(c.store->updates.empty()) << "written before its storage was made";
    const TextureHandle first = c.store->find("img7+")->handle;
    k.change(c.app);
    for (int i = 0; i < 30; ++i) c.draw();
    EXPECT_EQ(std::count(c.store->releases.begin(), c.store->releases.end(), "img7+"), 1);
    EXPECT_TRUE(c.app.image_uploads.empty());
    EXPECT_FALSE(c.store->find("img7+"));
    EXPECT_EQ(c.store->updates.size(), k.replaced ? 6u : 0u) << "48 rows, eight a frame";
    if (!k.replaced) {
      EXPECT_FALSE(c.store->find("img7"));
      continue;
    }
    ASSERT_TRUE(c.store->find("img7"));
    EXPECT_NE(c.store->find("img7")->handle, first);
    EXPECT_EQ(c.store->last_upload("img7")->premultiplied, whole_upload_bytes(*replacement));
  }
}

TEST(CanvasDirect, MovingPreviewSnapLinesAndFrameLine) {
  Canvas c;
  c.view = ViewTransform{{10, 20}, 2.0f, 0.0f};
  Layer& layer = c.app.document.layers[1];
  layer.strokes = {line_stroke(1, {0, 0, 0, 255})};
  layer.images = {image_item(2, 1, 1, 4), image_item(3, 1, 1, 4)};
  c.draw();  // both images now have textures
  c.app.image_texture_cache.erase(3);
  c.app.selection.insert(1);
  c.app.selection.insert(2);
  c.app.selection.insert(3);
  c.app.gesture.selection_drag = Vec2{};
  c.app.gesture.pending_move_offset = {5, -1};
  c.app.gesture.snap_lines = {{SnapAxis::Vertical, 4}};
  c.draw();
  // The direct path hides the moved elements; the preview shows the stroke
  // and image 2 at the offset, not image 3, which has no texture.
  const auto& m = c.content.meshes;
  ASSERT_EQ(m.size(), 3u);
  const size_t preview = 0;
  RecordingPainter expected;
  ViewTransform moved = c.view;
  moved.origin = {10 + 2 * 5.0f, 20 - 2 * 1.0f};
  paint_stroke(expected, layer.strokes[0], moved, c.app.document_background);
  EXPECT_EQ(m[preview].vertices, expected.meshes[0].vertices);
  EXPECT_EQ(m[preview + 1].texture, c.store->find("img2")->handle);
  EXPECT_EQ(m[preview + 1].vertices[0].pos, (Vec2{10 + 2 * 6.0f, 20 + 2 * 0.0f}));
  // The snap line: 1 point wide across the whole document height.
  const auto& snap = m[preview + 2].vertices;
  EXPECT_EQ(snap[0].color, (Rgba{255, 0, 200, 255}));
  EXPECT_FLOAT_EQ(snap[0].pos.y, 20);
  EXPECT_FLOAT_EQ(snap[1].pos.y, 20 + 2 * 30.0f);
  EXPECT_FLOAT_EQ(std::fabs(snap[0].pos.x - snap[3].pos.x), 1.0f);
  // The frame line goes to the unclipped painter.
  ASSERT_EQ(c.frame.meshes.size(), 4u);
  EXPECT_EQ(c.frame.meshes[0].vertices[0].color, (Rgba{120, 120, 120, 255}));
}

// The overlay bytes of the last upload, alpha only.
std::vector<uint8_t> overlay_alphas(const FakeTextureStore& store) {
  std::vector<uint8_t> out;
  const auto& px = store.last_upload(kSelectionOverlayTexture)->premultiplied;
  for (size_t i = 3; i < px.size(); i += 4) out.push_back(px[i]);
  return out;
}

TEST(CanvasSelection, OverlayAndOutlineFollowTheMask) {
  Canvas c;
  c.app.document.size = {3, 2};
  // An empty mask darkens the whole page and has no outline.
  c.app.pixel_selection_mask = Raster();
  c.draw();
  EXPECT_EQ(overlay_alphas(*c.store), std::vector<uint8_t>(6, 120));
  EXPECT_EQ(c.store->last_upload(kSelectionOverlayTexture)->filtering, TextureFiltering::Linear);
  ASSERT_TRUE(c.app.selection_outline);
  EXPECT_TRUE(c.app.selection_outline->empty());

  // The whole document selected: nothing darkened.
  c.app.pixel_selection_mask = mask_from_bytes(std::vector<uint8_t>(6, 255), 3, 2);
  c.draw();
  EXPECT_EQ(overlay_alphas(*c.store), std::vector<uint8_t>(6, 0));
  EXPECT_EQ(c.app.selection_outline->size(), 1u);

  // The mask goes: the outline with it, the texture stays.
  c.app.pixel_selection_mask.reset();
  c.draw();
  EXPECT_FALSE(c.app.selection_outline);
  EXPECT_TRUE(c.store->find(kSelectionOverlayTexture));
  EXPECT_TRUE(c.store->releases.empty());
}

TEST(CanvasSelection, ASecondPixelRebuildsOverlayAndOutline) {
  Canvas c;
  c.app.document.size = {300, 2};
  c.app.pixel_selection_mask = Raster();
  c.app.pixel_selection_mask->set_pixel(0, 0, 0xffffffffu);
  c.draw();
  c.draw();
  EXPECT_EQ(c.store->upload_count(kSelectionOverlayTexture), 1u);
  ASSERT_EQ(c.app.selection_outline->size(), 1u);
  EXPECT_EQ((*c.app.selection_outline)[0].size(), 4u);
  // A pixel the sampled fingerprint does not read.
  c.app.pixel_selection_mask->set_pixel(1, 0, 0xffffffffu);
  c.draw();
  EXPECT_EQ(c.store->upload_count(kSelectionOverlayTexture), 2u);
  ASSERT_EQ(c.app.selection_outline->size(), 1u);
  EXPECT_EQ((*c.app.selection_outline)[0].size(), 6u);
}

TEST(CanvasSelection, AntsAreWhiteUnderBlackDashesAndKeepMoving) {
  Canvas c;
  c.app.document.size = {2, 2};
  c.app.pixel_selection_mask = mask_from_bytes({255, 0, 0, 0}, 2, 2);
  // Ants left alone for kAntsMarchSeconds are drawn at rest, and without a
  // loop there is nothing to move: neither asks for a repaint (when nothing
  // else did).
  if (seconds_until_repaint() > 1e6) {
    c.draw(1.0 + kAntsMarchSeconds, 1.0);
    EXPECT_GT(c.content.meshes.size(), 5u) << "the outline is still drawn";
    EXPECT_GT(seconds_until_repaint(), 1e6);
    c.app.pixel_selection_mask = Raster();
    c.draw(0.1);
    EXPECT_GT(seconds_until_repaint(), 1e6);
    c.app.pixel_selection_mask = mask_from_bytes({255, 0, 0, 0}, 2, 2);
  }
  c.draw(0.1);
  // Overlay quad, 4 white sides, then the black dashes.
  const auto& m = c.content.meshes;
  ASSERT_GT(m.size(), 5u);
  for (size_t i = 1; i < 5; ++i) EXPECT_EQ(m[i].vertices[0].color, (Rgba{255, 255, 255, 255}));
  EXPECT_EQ(m[5].vertices[0].color, (Rgba{0, 0, 0, 255}));
  EXPECT_LE(seconds_until_repaint(), kAntsRepaintSeconds);
}

}  // namespace
}  // namespace morv

namespace morv {
namespace {

// A rectangle selection is drawn as its 4 sides, not one segment per pixel
// corner along them; the dashes keep their period along the merged sides.
TEST(CanvasSelection, ARectangleSelectionDrawsFourWhiteSides) {
  Canvas c;
  c.app.document.size = {40, 30};
  std::vector<uint8_t> bytes(40 * 30, 0);
  for (int y = 5; y < 25; ++y)
    for (int x = 3; x < 33; ++x) bytes[size_t(y) * 40 + size_t(x)] = 255;
  c.app.pixel_selection_mask = mask_from_bytes(bytes, 40, 30);
  c.draw(0.0);
  size_t white = 0, black = 0;
  for (const auto& m : c.content.meshes) {
    if (m.vertices.empty() || m.texture) continue;
    if (m.vertices[0].color == Rgba{255, 255, 255, 255}) ++white;
    if (m.vertices[0].color == Rgba{0, 0, 0, 255}) ++black;
  }
  EXPECT_EQ(white, 4u);
  // 100 px of outline at 6 on, 6 off: 9 dashes, or a few more where one
  // turns a corner (its two parts are two segments).
  EXPECT_GE(black, 8u);
  EXPECT_LE(black, 13u);
}

}  // namespace
}  // namespace morv
