// The bookkeeping of the stroke textures: through one session of edits and
// view changes, each frame draws into the texture only what changed (the
// new stroke on top, the strips a pan uncovers, the box of a changed
// stroke) and everything when the zoom changes, and the quad it paints
// shows the texture where its pixels were drawn. Past a frame's share, all
// of it goes in batches of strokes (or parts of a long one) over frames, the
// whole picture of before shown.
#include "render/stroke_textures.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>

#include "base/num.hpp"
#include "recording_painter.hpp"

namespace morv {
namespace {

using test::RecordingPainter;

CachedStrokeMesh square(float x, float y, float side) {
  return StrokeMesh{{{x, y}, {x + side, y}, {x + side, y + side}, {x, y + side}},
                    {0, 1, 2, 0, 2, 3}};
}

struct Session {
  explicit Session(StrokeTextureShare share = {}) : cache(device, share) {}
  std::shared_ptr<MemoryStrokeTextures> device = std::make_shared<MemoryStrokeTextures>();
  StrokeTextureCache cache;
  std::map<uint64_t, CachedStrokeMesh> meshes;
  std::vector<uint64_t> order;
  std::map<uint64_t, Rgba> colors;
  ViewTransform view{{0, 0}, 1.0f, 0.0f};
  PixelRect canvas{0, 0, 200, 100};
  bool scaling = false;
  bool window_drawn = false;
  RecordingPainter painter;

  void add(uint64_t id, float x, float y, float side) {
    meshes[id] = square(x, y, side);
    order.push_back(id);
    colors[id] = {10, 20, 30, 255};
  }
  void frame() {
    device->draws.clear();
    painter.meshes.clear();
    std::vector<RunStroke> run;
    for (uint64_t id : order) run.push_back({id, &meshes.at(id), colors.at(id)});
    cache.begin_frame(canvas, view, scaling, window_drawn);
    EXPECT_TRUE(cache.add_run(7, run, painter));
    cache.end_frame();
  }
};

// A draw into the texture: where, whether cleared first, which strokes.
struct Draw {
  PixelRect area;
  bool clear = false;
  std::vector<uint64_t> stroke_ids;
  friend bool operator==(const Draw&, const Draw&) = default;
};
void PrintTo(const Draw& d, std::ostream* os) {
  *os << "{" << d.area.x0 << "," << d.area.y0 << "," << d.area.x1 << "," << d.area.y1
      << (d.clear ? " clear" : "") << " ids";
  for (uint64_t id : d.stroke_ids) *os << " " << id;
  *os << "}";
}
std::vector<Draw> draws(const MemoryStrokeTextures& device) {
  std::vector<Draw> out;
  for (const auto& d : device.draws) out.push_back({d.area, d.clear, d.stroke_ids});
  return out;
}

// A mesh is measured where it is made: the box of its positions and the
// area of its triangles, a triangle drawn twice counted twice.
TEST(StrokeMeshMeasures, BoxAndCoveredArea) {
  struct Case {
    const char* name;
    StrokeMesh mesh;
    StrokeMeshMeasures want;
  };
  const std::vector<Case> cases = {
      {"a square", {{{1, 2}, {5, 2}, {5, 6}, {1, 6}}, {0, 1, 2, 0, 2, 3}}, {1, 2, 5, 6, 16}},
      {"a triangle twice", {{{0, 0}, {4, 0}, {0, -3}}, {0, 1, 2, 2, 1, 0}}, {0, -3, 4, 0, 12}},
      {"no triangle", {{{3, 3}}, {}}, {3, 3, 3, 3, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const StrokeMeshMeasures m = CachedStrokeMesh(c.mesh).measures;
    EXPECT_EQ(m.x0, c.want.x0);
    EXPECT_EQ(m.y0, c.want.y0);
    EXPECT_EQ(m.x1, c.want.x1);
    EXPECT_EQ(m.y1, c.want.y1);
    EXPECT_FLOAT_EQ(m.area, c.want.area);
  }
  const StrokeMeshMeasures none = CachedStrokeMesh(StrokeMesh{}).measures;
  EXPECT_GT(none.x0, none.x1) << "an empty mesh has an empty box";
}

TEST(StrokeTextures, EachFrameDrawsOnlyWhatChanged) {
  Session s;
  s.add(1, 10, 10, 20);
  s.add(2, 50, 50, 20);
  s.add(3, 150, 20, 20);
  struct Step {
    const char* name;
    std::function<void(Session&)> change;
    std::vector<Draw> draws;
  };
  const std::vector<Step> steps = {
      {"first frame", [](Session&) {}, {{{0, 0, 200, 100}, true, {1, 2, 3}}}},
      {"nothing changed", [](Session&) {}, {}},
      // Drawn over its own box alone, not the whole texture.
      {"a stroke added on top", [](Session& s) { s.add(4, 100, 60, 10); },
       {{{98, 58, 112, 72}, false, {4}}}},
      // The texture's pixel (0, 0) now shows screen pixel (5, −3): the strip
      // below crosses its wrapped edge and goes in two pieces.
      {"a pan by whole pixels", [](Session& s) { s.view.origin = {5, -3}; },
       {{{0, 97, 5, 100}, true, {}}, {{5, 97, 200, 100}, true, {}}, {{0, 0, 5, 97}, true, {}}}},
      {"a stroke recoloured", [](Session& s) { s.colors[2] = {200, 0, 0, 255}; },
       {{{53, 45, 77, 69}, true, {2}}}},
      {"a stroke under others removed", [](Session& s) { std::erase(s.order, 1); },
       {{{13, 5, 37, 29}, true, {}}}},
      // Which of the two lies on top changes: both boxes are drawn again,
      // with every stroke that reaches them.
      {"strokes reordered", [](Session& s) { s.order = {3, 2, 4}; },
       {{{53, 15, 177, 69}, true, {3, 2, 4}}}},
      {"a pan by part of a pixel", [](Session& s) { s.view.origin = {5.5f, -3}; },
       {{{0, 0, 200, 100}, true, {3, 2, 4}}}},
      {"a zoom step", [](Session& s) { s.view.zoom = 2; }, {{{0, 0, 200, 100}, true, {3, 2, 4}}}},
      {"a zoom gesture", [](Session& s) {
         s.scaling = true;
         s.view.zoom = 3;
       },
       {}},
      {"the gesture over", [](Session& s) { s.scaling = false; },
       {{{0, 0, 200, 100}, true, {3, 2, 4}}}},
      {"a turned view", [](Session& s) { s.view.rotation = 0.3f; },
       {{{0, 0, 200, 100}, true, {3, 2, 4}}}},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.name);
    step.change(s);
    s.frame();
    EXPECT_EQ(draws(*s.device), step.draws);
    ASSERT_EQ(s.painter.meshes.size(), 1u) << "one quad a layer";
    EXPECT_EQ(s.device->live(), 1u);
  }
}

// The quad shows each screen pixel from the texture pixel it was drawn into:
// after a pan the texture coordinates follow the anchor, and during a zoom
// gesture the old picture is scaled about the view's origin.
TEST(StrokeTextures, QuadShowsTheTextureWhereItWasDrawn) {
  Session s;
  s.add(1, 10, 10, 20);
  s.frame();
  s.view.origin = {50, 25};
  s.frame();
  const test::RecordedMesh& panned = s.painter.meshes.at(0);
  EXPECT_EQ(panned.vertices[0].pos, (Vec2{0, 0}));
  EXPECT_EQ(panned.vertices[0].uv, (Vec2{-0.25f, 1.25f}));
  EXPECT_EQ(panned.vertices[2].pos, (Vec2{200, 100}));
  EXPECT_EQ(panned.vertices[2].uv, (Vec2{0.75f, 0.25f}));

  s.scaling = true;
  s.view.zoom = 2;
  s.view.origin = {40, 20};
  s.frame();
  const test::RecordedMesh& scaled = s.painter.meshes.at(0);
  EXPECT_EQ(scaled.vertices[0].pos, (Vec2{-60, -30})) << "(0 − 50) · 2 + 40";
  EXPECT_EQ(scaled.vertices[2].pos, (Vec2{340, 170}));
  EXPECT_EQ(scaled.vertices[2].uv, panned.vertices[2].uv);
}

// Past a frame's share the texture is drawn anew in batches of strokes: each
// frame within its share (or one stroke alone), every stroke once and in
// order after one clear, through the latest view, the boxes of its strokes
// shown by their batch or a later one (so that every pixel ends as the last
// batch reaching it left it, as one draw leaves it). Meanwhile the whole
// picture of before is shown, moved through the frame's view, with strokes
// added since drawn over it at once; another view or another change of the
// strokes starts the batches again.
TEST(StrokeTextures, BatchesDrawEachStrokeOnceWhileTheWholePictureShows) {
  constexpr StrokeTextureShare kShare{100, 256};
  struct Case {
    const char* name;
    std::function<void(Session&)> step;
    // Another change once the batches began, before the last one.
    std::function<void(Session&)> second;
  };
  const std::vector<Case> cases = {
      {"a zoom step", [](Session& s) { s.view.zoom = 1.5f; }, nullptr},
      {"a turn", [](Session& s) { s.view.rotation = 0.3f; }, nullptr},
      {"a zoom step, then another", [](Session& s) { s.view.zoom = 1.5f; },
       [](Session& s) {
         s.view.zoom = 0.8f;
         s.view.origin = {20, 10};
       }},
      {"a zoom step, then a stroke added", [](Session& s) { s.view.zoom = 1.5f; },
       [](Session& s) { s.add(20, 60, 40, 10); }},
      {"a zoom step, then a stroke removed", [](Session& s) { s.view.zoom = 1.5f; },
       [](Session& s) { std::erase(s.order, 5); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Session s(kShare);
    for (uint64_t id = 1; id <= 12; ++id) {
      s.add(id, float(id % 4) * 45.0f + 5.0f, float(id / 4) * 28.0f + 4.0f, 30.0f);
    }
    s.frame();
    while (s.cache.drawing()) s.frame();
    const TextureHandle whole = s.painter.meshes.at(0).texture;
    const ViewTransform before = s.view;

    c.step(s);
    std::vector<MemoryStrokeTextures::Draw> batches;
    TextureHandle drawn_into = kNoTexture;
    int frames = 0;
    do {
      const bool second = frames == 1 && c.second;
      if (second) c.second(s);
      s.frame();
      ++frames;
      size_t used = 0, strokes = 0;
      for (const auto& d : s.device->draws) {
        if (!d.batch) {
          // Only a stroke added while batches are drawn goes elsewhere: over
          // the picture shown, through its view, at once.
          EXPECT_TRUE(second);
          EXPECT_EQ(d.texture, whole);
          EXPECT_EQ(d.view, before);
          EXPECT_FALSE(d.clear);
          EXPECT_EQ(d.stroke_ids, std::vector<uint64_t>{20});
          continue;
        }
        if (d.clear) batches.clear();
        batches.push_back(d);
        EXPECT_NE(d.texture, whole);
        drawn_into = d.texture;
        used += size_t(d.area.width() * d.area.height()) / kShare.pixels_per_vertex;
        used += d.stroke_ids.size() * 4;
        strokes += d.stroke_ids.size();
      }
      EXPECT_TRUE(used <= kShare.vertices || strokes == 1) << "frame " << frames;
      if (!s.cache.drawing()) break;
      // The whole picture of before, moved from its view to this one.
      const test::RecordedMesh& quad = s.painter.meshes.at(0);
      EXPECT_EQ(quad.texture, whole);
      const Vec2 corner = s.view.doc_to_screen(before.screen_to_doc({0, 0}));
      EXPECT_NEAR(quad.vertices[0].pos.x, corner.x, 1e-3f);
      EXPECT_NEAR(quad.vertices[0].pos.y, corner.y, 1e-3f);
      EXPECT_EQ(s.device->live(), 2u) << "one texture more while drawn, however many steps";
    } while (frames < 100);
    EXPECT_GT(frames, 2) << "in batches";
    EXPECT_EQ(s.painter.meshes.at(0).texture, drawn_into);
    EXPECT_EQ(s.device->live(), 1u) << "the old picture freed";
    EXPECT_EQ(s.device->batches_kept(), 0u);

    ASSERT_FALSE(batches.empty());
    EXPECT_TRUE(batches.front().clear && batches.front().stroke_ids.empty());
    std::vector<uint64_t> drawn;
    for (size_t b = 0; b < batches.size(); ++b) {
      const auto& d = batches[b];
      if (!d.stroke_ids.empty()) {
        EXPECT_EQ(d.view, s.view) << "drawn through the latest view";
      }
      EXPECT_EQ(d.texture, drawn_into);
      for (uint64_t id : d.stroke_ids) {
        drawn.push_back(id);
        const CachedStrokeMesh& m = s.meshes.at(id);
        for (const Vec2 corner : m.positions) {
          const Vec2 p = s.view.doc_to_screen(corner);
          const int32_t px = floor_to<int32_t>(p.x), py = floor_to<int32_t>(p.y);
          if (px < 0 || py < 0 || px >= 200 || py >= 100) continue;
          const bool shown = std::any_of(batches.begin() + std::ptrdiff_t(b), batches.end(),
                                         [&](const auto& later) {
                                           const PixelRect& a = later.area;
                                           return px >= a.x0 && px < a.x1 && py >= a.y0 &&
                                                  py < a.y1;
                                         });
          EXPECT_TRUE(shown) << "stroke " << id << " shown by its batch or a later one";
        }
      }
    }
    EXPECT_EQ(drawn, s.order) << "each stroke once, in order";
  }
}

// With nothing to show in its place, the first picture is shown as its
// batches land; a stroke added then is shown at once over what landed, the
// batches going on in another texture whose last batch shows all of it.
TEST(StrokeTextures, FirstPictureShownAsItsBatchesLand) {
  Session s(StrokeTextureShare{100, 256});
  for (uint64_t id = 1; id <= 12; ++id) {
    s.add(id, float(id % 4) * 45.0f + 5.0f, float(id / 4) * 28.0f + 4.0f, 30.0f);
  }
  s.frame();
  ASSERT_TRUE(s.cache.drawing());
  const TextureHandle first = s.painter.meshes.at(0).texture;
  ASSERT_FALSE(s.device->draws.empty());
  EXPECT_EQ(s.device->draws.back().texture, first);
  s.frame();
  ASSERT_TRUE(s.cache.drawing());
  EXPECT_EQ(s.painter.meshes.at(0).texture, first);

  s.add(20, 60, 40, 10);
  s.frame();
  ASSERT_TRUE(s.cache.drawing());
  EXPECT_EQ(s.painter.meshes.at(0).texture, first);
  ASSERT_GE(s.device->draws.size(), 2u);
  const auto& over = s.device->draws.front();
  EXPECT_EQ(over.texture, first);
  EXPECT_EQ(over.stroke_ids, std::vector<uint64_t>{20});
  const auto& next = s.device->draws.back();
  EXPECT_NE(next.texture, first);
  while (s.cache.drawing()) s.frame();
  ASSERT_FALSE(s.device->draws.empty());
  EXPECT_EQ(s.device->draws.back().area, s.canvas)
      << "all that landed before the stroke, shown in the other texture";
  EXPECT_EQ(s.device->live(), 1u);
  EXPECT_NE(s.painter.meshes.at(0).texture, first);
}

// Shown as they land, batches do not each show their box: a show averages
// every sample of it (the whole page for strokes spread over it), which
// would cost more than the strokes. The first shows at once, later ones once
// enough was drawn since, the last whatever is left; every stroke drawn
// lands in the next show.
TEST(StrokeTextures, BatchesShownAsTheyLandShowOnceEnoughWasDrawn) {
  Session s(StrokeTextureShare{100, 256});
  for (uint64_t id = 1; id <= 300; ++id) {
    s.add(id, float(id * 37 % 170), float(id * 53 % 70), 28.0f);
  }
  std::vector<MemoryStrokeTextures::Draw> batches;
  do {
    s.frame();
    for (const auto& d : s.device->draws) {
      if (d.batch && !d.clear) batches.push_back(d);
    }
  } while (s.cache.drawing());
  ASSERT_GT(batches.size(), 20u);
  EXPECT_FALSE(batches.front().area.empty()) << "the first batch shows at once";
  EXPECT_FALSE(batches.back().area.empty()) << "the last batch shows";
  const auto shows =
      std::count_if(batches.begin(), batches.end(), [](const auto& d) { return !d.area.empty(); });
  EXPECT_GE(shows, 3) << "shown as they land, not only at the end";
  EXPECT_LE(size_t(shows) * 4, batches.size());

  std::vector<uint64_t> drawn;
  PixelRect unshown;
  for (const auto& d : batches) {
    for (uint64_t id : d.stroke_ids) {
      drawn.push_back(id);
      const StrokeMesh& m = s.meshes.at(id);
      const PixelRect box{int32_t(m.positions[0].x), int32_t(m.positions[0].y),
                          int32_t(m.positions[2].x) + 1, int32_t(m.positions[2].y) + 1};
      unshown = unite(unshown, intersect(box, s.canvas));
    }
    if (d.area.empty()) continue;
    EXPECT_EQ(intersect(unshown, d.area), unshown) << "a stroke drawn was never shown";
    unshown = {};
  }
  std::vector<uint64_t> all = s.order;
  std::sort(drawn.begin(), drawn.end());
  std::sort(all.begin(), all.end());
  EXPECT_EQ(drawn, all);
}

// The window is drawn anew in a frame whose batch shows what the batches
// drew, in the first frame of a redraw, and in the frames the caller says
// input redraws anyway; on a software driver that drawing costs about a
// batch, so those batches draw half of what the others do.
TEST(StrokeTextures, BatchesLeaveHalfTheirShareToFramesThatDrawTheWindow) {
  constexpr StrokeTextureShare kShare{600, 256};
  struct Case {
    const char* name;
    std::function<void(Session&)> step;
    std::vector<int> input_frames;  // of the redraw, from 0
  };
  const std::vector<Case> cases = {
      {"the first picture, shown as it lands", [](Session&) {}, {}},
      {"a zoom step, shown at its end", [](Session& s) { s.view.zoom = 1.1f; }, {}},
      {"a zoom step, input in its middle", [](Session& s) { s.view.zoom = 1.1f; }, {3, 4, 5}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Session s(kShare);
    for (uint64_t id = 1; id <= 800; ++id) {
      s.add(id, float(id * 37 % 180), float(id * 53 % 80), 8.0f);
    }
    if (&c != &cases.front()) {
      s.frame();
      while (s.cache.drawing()) s.frame();
    }
    c.step(s);
    size_t most_of_others = 0;
    int frame = 0, halved = 0;
    do {
      s.window_drawn = std::count(c.input_frames.begin(), c.input_frames.end(), frame) > 0;
      s.frame();
      // A square stroke costs its four vertices (its 64 pixels are less than
      // one unit); a clear or a show, its pixels.
      size_t used = 0;
      bool shows = false;
      for (const auto& d : s.device->draws) {
        if (!d.batch) continue;
        used += size_t(d.area.width() * d.area.height()) / kShare.pixels_per_vertex +
                4 * d.stroke_ids.size();
        shows = shows || (!d.clear && !d.area.empty());
      }
      const bool last = !s.cache.drawing();
      if (frame == 0 || (shows && !last) || s.window_drawn) {
        EXPECT_LE(used, kShare.vertices / 2) << "frame " << frame;
        EXPECT_GT(used, 4u) << "frame " << frame << ": the batches go on";
        ++halved;
      } else if (!last) {
        most_of_others = std::max(most_of_others, used);
      }
      ++frame;
    } while (s.cache.drawing() && frame < 1000);
    EXPECT_FALSE(s.cache.drawing());
    EXPECT_GE(halved, 1 + int(c.input_frames.size()));
    EXPECT_GT(most_of_others, kShare.vertices * 3 / 4) << "the other batches draw a whole share";
  }
}

TEST(StrokeTextures, TexturesGoWithTheirLayersAndWhenRefused) {
  auto device = std::make_shared<MemoryStrokeTextures>();
  StrokeTextureCache cache(device);
  const CachedStrokeMesh mesh = square(1, 1, 4);
  const std::vector<RunStroke> run{{1, &mesh, {1, 2, 3, 255}}};
  RecordingPainter painter;
  const auto frame = [&](std::vector<uint64_t> layers, PixelRect canvas) {
    cache.begin_frame(canvas, {});
    for (uint64_t id : layers) EXPECT_TRUE(cache.add_run(id, run, painter));
    cache.end_frame();
  };
  frame({1, 2, 3}, {0, 0, 50, 40});
  EXPECT_EQ(device->live(), 3u);
  frame({1, 3}, {0, 0, 50, 40});
  EXPECT_EQ(device->live(), 2u) << "the texture of a layer gone is freed";
  frame({1, 3}, {0, 0, 60, 40});
  EXPECT_EQ(device->live(), 2u) << "a resized canvas replaces, not adds";
  {
    // Past the share, with nothing kept between frames: all of it at once.
    auto refusing = std::make_shared<MemoryStrokeTextures>();
    refusing->refuse_batches = true;
    StrokeTextureCache at_once(refusing, StrokeTextureShare{1, 64});
    at_once.begin_frame({0, 0, 50, 40}, {});
    EXPECT_TRUE(at_once.add_run(1, run, painter));
    at_once.end_frame();
    EXPECT_FALSE(at_once.drawing());
    ASSERT_EQ(refusing->draws.size(), 1u);
    EXPECT_EQ(refusing->draws[0].stroke_ids, std::vector<uint64_t>{1});
  }
  device->refuse = true;
  cache.clear();
  cache.begin_frame({0, 0, 60, 40}, {});
  EXPECT_FALSE(cache.add_run(1, run, painter));
  cache.end_frame();
  EXPECT_EQ(device->live(), 0u);
  EXPECT_EQ(cache.texture_count(), 0u);
}

// A stroke longer than a frame's share (a ribbon of 4,000 triangles across
// the canvas and past both its sides) is cut between its triangles: its
// first picture, a zoom step and a pan that uncovers a strip it crosses
// each go in batches, no frame drawing more triangles than its
// share pays for, and the batches after the last clear draw each triangle
// once, in order.
TEST(StrokeTextures, LongStrokeDrawnInPartsOverFrames) {
  constexpr StrokeTextureShare kShare{2000, 256};
  constexpr uint32_t kQuads = 2000;
  StrokeMesh ribbon;
  for (uint32_t i = 0; i <= kQuads; ++i) {
    const float x = -300.0f + 800.0f * float(i) / float(kQuads);
    ribbon.positions.insert(ribbon.positions.end(), {{x, 40.0f}, {x, 60.0f}});
    if (i == kQuads) break;
    const uint32_t v = 2 * i;
    ribbon.indices.insert(ribbon.indices.end(), {v, v + 1, v + 2, v + 1, v + 3, v + 2});
  }
  const size_t triangles = ribbon.indices.size() / 3;
  struct Case {
    const char* name;
    std::function<void(Session&)> step;
  };
  const std::vector<Case> cases = {
      {"the first picture", [](Session&) {}},
      {"a zoom step", [](Session& s) { s.view.zoom = 1.25f; }},
      {"a pan", [](Session& s) { s.view.origin = {-10, 0}; }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Session s(kShare);
    s.meshes[1] = ribbon;
    s.order = {1};
    s.colors[1] = {10, 20, 30, 255};
    if (&c != &cases.front()) {
      s.frame();
      while (s.cache.drawing()) s.frame();
    }
    c.step(s);
    std::vector<std::pair<size_t, size_t>> parts;
    int frames = 0;
    do {
      s.frame();
      ++frames;
      size_t drawn = 0;
      for (const auto& d : s.device->draws) {
        EXPECT_TRUE(d.batch) << "nothing of it drawn at once";
        if (d.clear) parts.clear();
        for (const auto& part : d.triangles) {
          parts.push_back(part);
          drawn += part.second;
        }
      }
      EXPECT_LE(drawn, kShare.vertices) << "frame " << frames;
    } while (s.cache.drawing() && frames < 100);
    EXPECT_FALSE(s.cache.drawing());
    EXPECT_GT(frames, 2) << "in batches";
    size_t next = 0;
    for (const auto& [first, count] : parts) {
      EXPECT_EQ(first, next);
      next = first + count;
    }
    EXPECT_EQ(next, triangles) << "every triangle drawn once, in order";
  }
}

}  // namespace
}  // namespace morv
