// The bookkeeping of the stroke textures: through one session of edits and
// view changes, each frame draws into the texture only what changed (the
// new stroke on top, the strips a pan uncovers, the box of a changed
// stroke) and everything when the zoom changes, and the quad it paints
// shows the texture where its pixels were drawn. Past a frame's share, all
// of it goes in parts over frames, the whole picture of before shown.
#include "render/stroke_textures.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>

#include "num.hpp"
#include "recording_painter.hpp"

namespace morv {
namespace {

using test::RecordingPainter;

CachedStrokeMesh square(float x, float y, float side) {
  return StrokeMesh{{{x, y}, {x + side, y}, {x + side, y + side}, {x, y + side}},
                    {0, 1, 2, 0, 2, 3}};
}

struct Session {
  explicit Session(size_t frame_vertices = StrokeTextureCache::kFrameVertices)
      : cache(device, frame_vertices) {}
  std::shared_ptr<MemoryStrokeTextures> device = std::make_shared<MemoryStrokeTextures>();
  StrokeTextureCache cache;
  std::map<uint64_t, CachedStrokeMesh> meshes;
  std::vector<uint64_t> order;
  std::map<uint64_t, Rgba> colors;
  ViewTransform view{{0, 0}, 1.0f, 0.0f};
  PixelRect canvas{0, 0, 200, 100};
  bool scaling = false;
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
    cache.begin_frame(canvas, view, scaling);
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

// Draws into the texture in parts until it is whole: each frame within its
// share (or one part alone), the picture painted meanwhile the whole one of
// before, moved through the frame's view; then every pixel of every stroke
// was drawn by a part that held it, through the latest view alone, and the
// old picture is freed.
TEST(StrokeTextures, PartsDrawnOverFramesWhileTheWholePictureShows) {
  constexpr size_t kShare = 120;
  struct Case {
    const char* name;
    std::function<void(ViewTransform&)> step;
    // Another step once the parts began, before the last one.
    std::function<void(ViewTransform&)> second;
  };
  const std::vector<Case> cases = {
      {"a zoom step", [](ViewTransform& v) { v.zoom = 1.5f; }, nullptr},
      {"a turn", [](ViewTransform& v) { v.rotation = 0.3f; }, nullptr},
      {"a zoom step, then another", [](ViewTransform& v) { v.zoom = 1.5f; },
       [](ViewTransform& v) {
         v.zoom = 0.8f;
         v.origin = {20, 10};
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Session s(kShare);
    for (uint64_t id = 1; id <= 12; ++id) {
      s.add(id, float(id % 4) * 45.0f + 5.0f, float(id / 4) * 28.0f + 4.0f, 30.0f);
    }
    s.frame();
    // The first picture has nothing to show in its place: it is cleared,
    // then shown as its parts come.
    ASSERT_FALSE(s.device->draws.empty());
    EXPECT_EQ(s.device->draws.front().stroke_ids.size(), 0u);
    EXPECT_TRUE(s.device->draws.front().clear);
    while (s.cache.drawing()) s.frame();
    const TextureHandle whole = s.painter.meshes.at(0).texture;
    const ViewTransform before = s.view;

    c.step(s.view);
    std::vector<MemoryStrokeTextures::Draw> parts;
    TextureHandle drawn_into = kNoTexture;
    int frames = 0;
    do {
      if (frames == 1 && c.second) {
        c.second(s.view);
        parts.clear();
      }
      s.frame();
      ++frames;
      size_t used = 0;
      for (const auto& d : s.device->draws) {
        EXPECT_EQ(d.view, s.view) << "drawn through the latest view";
        EXPECT_NE(d.texture, whole);
        drawn_into = d.texture;
        used += d.stroke_ids.size() * 4 + size_t(d.area.width() * d.area.height()) / 64;
        parts.push_back(d);
      }
      EXPECT_TRUE(used <= kShare || s.device->draws.size() == 1) << "frame " << frames;
      if (!s.cache.drawing()) break;
      // The whole picture of before, moved from its view to this one.
      const test::RecordedMesh& quad = s.painter.meshes.at(0);
      EXPECT_EQ(quad.texture, whole);
      const Vec2 corner = s.view.doc_to_screen(before.screen_to_doc({0, 0}));
      EXPECT_NEAR(quad.vertices[0].pos.x, corner.x, 1e-3f);
      EXPECT_NEAR(quad.vertices[0].pos.y, corner.y, 1e-3f);
      EXPECT_EQ(s.device->live(), 2u) << "one texture more while drawn, however many steps";
    } while (frames < 100);
    EXPECT_GT(frames, 2) << "in parts";
    EXPECT_EQ(s.painter.meshes.at(0).texture, drawn_into);
    EXPECT_EQ(s.device->live(), 1u) << "the old picture freed";

    // Every pixel of every stroke, through the latest view, lies in a part
    // that drew it.
    for (uint64_t id : s.order) {
      const CachedStrokeMesh& m = s.meshes.at(id);
      for (float y = m.positions[0].y; y < m.positions[2].y; y += 1.0f) {
        for (float x = m.positions[0].x; x < m.positions[2].x; x += 1.0f) {
          const Vec2 p = s.view.doc_to_screen({x + 0.5f, y + 0.5f});
          const int32_t px = floor_to<int32_t>(p.x), py = floor_to<int32_t>(p.y);
          if (px < 0 || py < 0 || px >= 200 || py >= 100) continue;
          const bool drawn = std::any_of(parts.begin(), parts.end(), [&](const auto& d) {
            return d.clear && px >= d.area.x0 && px < d.area.x1 && py >= d.area.y0 &&
                   py < d.area.y1 && std::ranges::count(d.stroke_ids, id) == 1;
          });
          ASSERT_TRUE(drawn) << "stroke " << id << " at " << px << "," << py;
        }
      }
    }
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
  device->refuse = true;
  cache.clear();
  cache.begin_frame({0, 0, 60, 40}, {});
  EXPECT_FALSE(cache.add_run(1, run, painter));
  cache.end_frame();
  EXPECT_EQ(device->live(), 0u);
  EXPECT_EQ(cache.texture_count(), 0u);
}

}  // namespace
}  // namespace morv
