/*
 * Checks a freehand stroke from press to commit, together with its symmetry copies and its live
 * preview. A press starts a stroke in `app.gesture.stroke_capture`, samples filter the pointer
 * position and width and push points there, and the commit moves the finished stroke into the
 * active layer as one undo step. Some tests call the capture functions directly, others send
 * frames through `route_canvas_pointer` or place a stroke in the capture by hand. The preview
 * reads that same capture and keeps frozen chunks in `app.gesture.live_stroke_mesh`, so the order
 * press, sample, draw, release matters.
 */
#include "app/gestures/stroke_capture.hpp"

#include <gtest/gtest.h>

#include <cmath>

#include "app/app.hpp"
#include "app/canvas/canvas_routing.hpp"
#include "app/canvas_frames.hpp"
#include "render/recording_painter.hpp"
#include "render/ribbon.hpp"

namespace morv {
namespace {

using test::input_at;

// Reads the first stroke of the first layer without checking that it is alone there. `at()` throws
// when a commit left nothing behind, so the test fails instead of reading past the end.
const Stroke& only_stroke(const App& app) { return app.document.layers.at(0).strokes.at(0); }

// At strength 0.8 the expected widths fit a factor of 0.48 + p, where p is the force clamped to
// 0..1 or, without a force, 1 - speed / 2500 clamped the same way. For 12.5 px in 0.01 s the speed
// is 1250 px/s, so p is 0.5 and the width 0.98 × 6 = 5.88. At strength 0 the factor is 1 whatever
// the speed or force.
TEST(StrokeCapture, WidthFollowsSpeedOrForceByThePressureStrength) {
  struct Case {
    const char* name;
    float pressure_strength;
    std::vector<float> forces;  // at the press and at the sample
    float distance;             // document px from the press point
    double seconds;             // from the press to the sample
    float width;                // of the first pushed point, brush width 6
  };
  const Case cases[] = {
      {"no spread, fast", 0.0f, {}, 100, 0.01, 6.0f},
      {"no spread, slow", 0.0f, {}, 1, 10, 6.0f},
      {"no spread, with a force", 0.0f, {0.2f}, 10, 0.1, 6.0f},
      {"2500 px/s", 0.8f, {}, 25, 0.01, 0.48f * 6},
      {"faster than 2500 px/s", 0.8f, {}, 100, 0.01, 0.48f * 6},
      {"1250 px/s", 0.8f, {}, 12.5f, 0.01, 0.98f * 6},
      {"nearly still", 0.8f, {}, 0.5f, 100, 1.48f * 6},
      {"force 0.5", 0.8f, {0.5f}, 100, 0.01, 0.98f * 6},
      {"force above 1 counts as 1", 0.8f, {1.7f}, 1, 10, 1.48f * 6},
      {"force below 0 counts as 0", 0.8f, {-0.3f}, 100, 0.01, 0.48f * 6},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    App app;
    app.pressure_strength = c.pressure_strength;
    app.stabilization = 0.0f;  // the pointer position unfiltered
    press_freehand_stroke(app, {10, 10}, input_at(5.0, c.forces));
    const float press_width = app.gesture.stroke_capture.stroke->points[0].width;
    // At the press there is no speed yet: without a force the point takes the plain brush width 6,
    // with one it already gets its final width.
    EXPECT_NEAR(press_width, c.forces.empty() ? 6.0f : c.width, 1e-4f);
    // `last_width` is the state of the width filter. It stays empty after a press without force,
    // which lets the first sample through unfiltered.
    EXPECT_EQ(app.gesture.stroke_capture.last_width.has_value(), !c.forces.empty());
    // The force is the same as at the press, so filtering between two equal widths leaves the
    // expected value unchanged.
    sample_stroke_point(app, {10 + c.distance, 10}, input_at(5.0 + c.seconds, c.forces));
    const auto& points = app.gesture.stroke_capture.stroke->points;
    ASSERT_EQ(points.size(), 2u);
    EXPECT_NEAR(points[1].width, c.width, 1e-3f);
  }
}

TEST(StrokeCapture, OnlyTheFirstPointWithoutForceEscapesTheWidthFilter) {
  App app;
  app.stabilization = 0.0f;
  press_freehand_stroke(app, {0, 0}, input_at(0.0));
  sample_stroke_point(app, {100, 0}, input_at(0.01));      // fast: 0.48 × 6, unfiltered
  // The move of exactly 0.5 px is still enough to push a point.
  sample_stroke_point(app, {100.5f, 0}, input_at(100.0));  // still: 1.48 × 6, filtered
  const auto& points = app.gesture.stroke_capture.stroke->points;
  ASSERT_EQ(points.size(), 3u);
  EXPECT_NEAR(points[1].width, 2.88f, 1e-4f);
  // The filter keeps 0.65 of the previous width and adds 0.35 of the new one: 1.872 + 3.108 =
  // 4.98.
  EXPECT_NEAR(points[2].width, 2.88f * 0.65f + 8.88f * 0.35f, 1e-3f);
}

TEST(StrokeCapture, StabilizationSetsThePositionFilterWeight) {
  // The weight fits 1 - 0.95 × stabilization, with stabilization clamped to 0..1 first: 0.5 gives
  // 0.525, while 3 counts as 1 and gives 0.05.
  const std::pair<float, float> cases[] = {
      {1.0f, 0.05f}, {0.0f, 1.0f}, {0.5f, 0.525f}, {3.0f, 0.05f}, {-2.0f, 1.0f}};
  for (const auto& [stabilization, alpha] : cases) {
    SCOPED_TRACE(stabilization);
    App app;
    app.stabilization = stabilization;
    press_freehand_stroke(app, {0, 0}, input_at(0.0));
    EXPECT_NEAR(app.gesture.stroke_capture.smoothing, alpha, 1e-6f);
    // At the lowest weight, 0.05, a 20 px move still shifts the filtered position by 1 px. That is
    // above the half pixel needed to push a point, so `points.back()` is the new sample in each
    // case.
    sample_stroke_point(app, {20, 0}, input_at(1.0));
    EXPECT_NEAR(app.gesture.stroke_capture.filtered_pos->x, 20 * alpha, 1e-5f);
    EXPECT_NEAR(app.gesture.stroke_capture.stroke->points.back().pos.x, 20 * alpha, 1e-5f);
  }
}

// Near 1,000,000 neighbouring floats lie 0.0625 apart, so a time of 0.05 s would be lost if the
// clock value were narrowed before the press time is subtracted.
TEST(StrokeCapture, CloseSamplesAdvanceTheFilterButPushNothing) {
  App app;                           // stabilization 0.5: weight 0.525
  const double start = 1'000'000.0;  // f32 seconds since the press stay exact
  press_freehand_stroke(app, {0, 0}, input_at(start));
  sample_stroke_point(app, {0.9f, 0}, input_at(start + 0.05));
  const StrokeCapture& c = app.gesture.stroke_capture;
  EXPECT_EQ(c.stroke->points.size(), 1u) << "0.4725 px from the last point";
  EXPECT_NEAR(c.filtered_pos->x, 0.4725f, 1e-6f);
  // The time of the last pushed point stays at the press, so the next speed is measured over the
  // whole interval since that point and not since the skipped sample.
  EXPECT_EQ(c.last_point_time, 0.0f);

  sample_stroke_point(app, {0.9f, 0}, input_at(start + 0.1));
  ASSERT_EQ(c.stroke->points.size(), 2u);
  // The pointer has not moved, but the filter goes on from 0.4725 to about 0.697 px. The distance
  // is taken from the last pushed point at 0, so it now passes half a pixel.
  EXPECT_NEAR(c.stroke->points[1].pos.x, 0.4725f * 0.475f + 0.9f * 0.525f, 1e-6f);
  EXPECT_FLOAT_EQ(c.last_point_time, 0.1f);
}

// Speed is measured in document pixels. 100 pt in 0.05 s is 2000 px/s at zoom 1, a factor of 0.68.
// At zoom 4 the same move covers 25 document px, which is 500 px/s and a factor of 1.28.
TEST(StrokeCapture, TheSameScreenSpeedDrawsThickerWhenZoomedIn) {
  auto width_at_zoom = [](float zoom) {
    App app;
    app.stabilization = 0.0f;
    const ViewTransform view{{0, 0}, zoom, 0.0f};
    route_canvas_pointer(app, test::press_frame({0, 0}), input_at(0.0), view);
    route_canvas_pointer(app, test::drag_frame({100, 0}), input_at(0.05), view);  // 2000 pt/s
    return app.gesture.stroke_capture.stroke->points.at(1).width;
  };
  EXPECT_NEAR(width_at_zoom(1.0f), 0.68f * 6, 1e-4f);
  EXPECT_NEAR(width_at_zoom(4.0f), 1.28f * 6, 1e-4f);
}

TEST(StrokeCommit, OneAddStrokeOnTheActiveLayerWithTheNextIdAndZ) {
  App app;
  app.document.layers.emplace_back("second", 9);
  // `active_layer` is an index, whereas the recorded edit names the layer by its id, 9. The two
  // differ here so that mixing them up shows.
  app.document.active_layer = 1;
  app.next_element_id = 7;
  app.document.next_z = 3.0;
  app.current_color = {10, 20, 30, 200};
  const ViewTransform view;
  route_canvas_pointer(app, test::press_frame({10, 10}), input_at(0.0), view);
  for (int i = 1; i <= 5; ++i) {
    route_canvas_pointer(app, test::drag_frame({10.0f + 10 * i, 10}), input_at(0.02 * i), view);
  }
  EXPECT_EQ(app.history.revision, 0u) << "the stroke is outside the document while drawn";
  route_canvas_pointer(app, test::release_frame({60, 10}), input_at(0.2), view);

  EXPECT_EQ(app.history.revision, 1u);
  ASSERT_EQ(app.history.undo_list.size(), 1u);
  const auto* edit = std::get_if<AddStroke>(&app.history.undo_list[0]);
  ASSERT_NE(edit, nullptr);
  EXPECT_EQ(edit->layer_id, 9u);
  EXPECT_TRUE(app.document.layers[0].strokes.empty());
  const Stroke& stroke = app.document.layers[1].strokes.at(0);
  EXPECT_EQ(stroke.id, 7u);
  EXPECT_EQ(stroke.z, 3.0);
  EXPECT_EQ(stroke.color, (Rgba{10, 20, 30, 200}));
  EXPECT_EQ(stroke.base_width, 6.0f);
  EXPECT_TRUE(stroke.smooth);
  EXPECT_GT(stroke.points.size(), 2u);
  EXPECT_EQ(app.next_element_id, 8u);
  EXPECT_EQ(app.document.next_z, 4.0);
  // The recent colours hold no alpha, so the 200 is dropped there although the stroke keeps it.
  EXPECT_EQ(app.recent_colors, (std::vector<Rgb>{{10, 20, 30}}));
  EXPECT_FALSE(app.gesture.stroke_capture.stroke);
}

TEST(StrokeCommit, DotsEmptyStrokesAndRestartedPresses) {
  const ViewTransform view;
  {
    SCOPED_TRACE("a drag that never moves half a pixel commits a dot");
    App app;
    route_canvas_pointer(app, test::press_frame({100, 100}), input_at(0.0), view);
    route_canvas_pointer(app, test::drag_frame({100.3f, 100}), input_at(0.1), view);
    route_canvas_pointer(app, test::release_frame({100.3f, 100}), input_at(0.2), view);
    EXPECT_EQ(only_stroke(app).points, (std::vector<StrokePoint>{{{100, 100}, 6.0f}}));
  }
  {
    SCOPED_TRACE("a stroke without points is dropped");
    App app;
    // Puts an empty stroke straight into the capture, since a press already adds its first point.
    // The commit must clear it and leave the history and the recent colours alone.
    app.gesture.stroke_capture.stroke = Stroke{};
    commit_freehand_stroke(app);
    EXPECT_FALSE(app.gesture.stroke_capture.stroke);
    EXPECT_TRUE(app.history.undo_list.empty());
    EXPECT_EQ(app.history.revision, 0u);
    EXPECT_TRUE(app.recent_colors.empty());
  }
  {
    SCOPED_TRACE("a new press drops the stroke being drawn");
    App app;
    route_canvas_pointer(app, test::press_frame({0, 0}), input_at(0.0), view);
    route_canvas_pointer(app, test::drag_frame({50, 0}), input_at(0.1), view);
    // No release came before this press, so the 50 px drag is given up without a commit and the
    // only stroke left is the dot at (300, 300).
    route_canvas_pointer(app, test::press_frame({300, 300}), input_at(0.2), view);
    route_canvas_pointer(app, test::release_frame({300, 300}), input_at(0.3), view);
    ASSERT_EQ(app.document.layers[0].strokes.size(), 1u);
    EXPECT_EQ(only_stroke(app).points.size(), 1u);
    EXPECT_EQ(only_stroke(app).points[0].pos, (Vec2{300, 300}));
  }
}

// The first point of each copy of a stroke through (740, 450) and (760, 450)
// on the 1280 × 800 page (centre (640, 400)).
TEST(SymmetryCommit, CopiesInOrderAsOneUndoableEdit) {
  struct Case {
    const char* name;
    SymmetryMode mode;
    uint32_t axes;
    std::vector<Vec2> first_points;
  };
  // The start lies (100, 50) from the centre. A quarter turn maps (x, y) to (-y, x), giving (-50,
  // 100) and so (590, 500). Mirroring x gives 2 × 640 - 740 = 540. The mirror modes ignore the
  // axis count: with 4 axes they still make two copies, or four for both mirrors.
  const Case cases[] = {
      {"radial 4", SymmetryMode::Radial, 4, {{740, 450}, {590, 500}, {540, 350}, {690, 300}}},
      {"radial 0 counts as 1", SymmetryMode::Radial, 0, {{740, 450}}},
      {"radial 1", SymmetryMode::Radial, 1, {{740, 450}}},
      {"mirror x", SymmetryMode::MirrorX, 4, {{740, 450}, {540, 450}}},
      {"mirror y", SymmetryMode::MirrorY, 4, {{740, 450}, {740, 350}}},
      {"mirror x and y",
       SymmetryMode::MirrorXY,
       4,
       {{740, 450}, {540, 450}, {740, 350}, {540, 350}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    App app;
    app.tool = Tool::Symmetry;
    app.symmetry_mode = c.mode;
    app.symmetry_axes = c.axes;
    app.next_element_id = 20;
    app.document.next_z = 5.0;
    // Has neither id nor z: the commit hands them out, counting up from `next_element_id` and
    // `next_z` in copy order.
    app.gesture.stroke_capture.stroke =
        Stroke{.points = {{{740, 450}, 4}, {{760, 450}, 5}}, .color = {1, 2, 3, 255}};
    commit_freehand_stroke(app);

    ASSERT_EQ(app.history.undo_list.size(), 1u);
    // Even a single copy is recorded as `AddStrokes`, so the symmetry tool yields one kind of edit
    // whatever the count.
    ASSERT_TRUE(std::holds_alternative<AddStrokes>(app.history.undo_list[0]));
    const auto& strokes = app.document.layers[0].strokes;
    ASSERT_EQ(strokes.size(), c.first_points.size());
    for (size_t k = 0; k < strokes.size(); ++k) {
      SCOPED_TRACE(k);
      EXPECT_NEAR(strokes[k].points[0].pos.x, c.first_points[k].x, 1e-3f);
      EXPECT_NEAR(strokes[k].points[0].pos.y, c.first_points[k].y, 1e-3f);
      EXPECT_EQ(strokes[k].points[1].width, 5.0f);
      EXPECT_EQ(strokes[k].id, 20 + k);
      EXPECT_EQ(strokes[k].z, 5.0 + static_cast<double>(k));
    }
    // Compared exactly, unlike the positions above, because the first copy must not pick up
    // rounding from the transform.
    EXPECT_EQ(strokes[0], (Stroke{.id = 20,
                                  .points = {{{740, 450}, 4}, {{760, 450}, 5}},
                                  .color = {1, 2, 3, 255},
                                  .z = 5.0}))
        << "the first copy is the stroke itself";
    EXPECT_EQ(app.recent_colors, (std::vector<Rgb>{{1, 2, 3}}));

    app.undo();
    EXPECT_TRUE(app.document.layers[0].strokes.empty());
  }
}

// With a cosine of exactly 1 and a sine of exactly 0, the first turn adds no rotation error, which
// the exact comparison of the first copy relies on.
TEST(SymmetryCommit, RadialFirstTurnIsExactlyNone) {
  const auto transforms = symmetry_transforms(SymmetryMode::Radial, 7, {640, 400});
  ASSERT_EQ(transforms.size(), 7u);
  const auto& first = std::get<RotationAbout>(transforms[0]);
  EXPECT_EQ(first.cos_a, 1.0f);
  EXPECT_EQ(first.sin_a, 0.0f);
}

// A wavy stroke of `n` opaque points with varying widths.
Stroke wavy_stroke(size_t n, Rgba color = {20, 20, 30, 255}) {
  Stroke s{.color = color, .base_width = 6};
  for (size_t i = 0; i < n; ++i) {
    const float t = static_cast<float>(i);
    // The widths cycle through 4 to 10, so a chunk meshed from the wrong range gives different
    // vertices.
    s.points.push_back({{3 * t, 40 + 10 * std::sin(t / 5)}, 4 + static_cast<float>(i % 7)});
  }
  return s;
}

// Meshes the points [from, to) as a stroke of their own, as the expected value for one chunk or
// tail. The range must lie within the stroke, since the span is not checked.
StrokeMesh ribbon_of_range(const Stroke& s, size_t from, size_t to) {
  const std::span<const StrokePoint> points(s.points.data() + from, to - from);
  return ribbon_from_samples(smooth_ribbon_samples(points));
}

TEST(LiveStroke, OpaqueStrokesFreezeChunksAndRemeshOnlyTheTail) {
  App app;
  const Stroke full = wavy_stroke(200);
  app.gesture.stroke_capture.stroke = wavy_stroke(1);
  const ViewTransform view{{5, 5}, 2.0f, 0.0f};
  // (stroke length, meshed_points) whenever meshed_points changes.
  std::vector<std::pair<size_t, size_t>> freezes;
  // Draws once per added point, as if each frame brought one. Freezing happens inside the draw, so
  // the mesh state carries over from one pass to the next.
  for (size_t n = 1; n <= 200; ++n) {
    app.gesture.stroke_capture.stroke->points.assign(full.points.begin(), full.points.begin() + n);
    test::RecordingPainter painter;
    draw_live_stroke(app, painter, view);
    if (freezes.empty() || freezes.back().second != app.gesture.live_stroke_mesh.meshed_points) {
      freezes.emplace_back(n, app.gesture.live_stroke_mesh.meshed_points);
    }
  }
  // A chunk is frozen once a point beyond it exists: 64 points are still all tail, and the 65th
  // freezes the first 64.
  EXPECT_EQ(freezes,
            (std::vector<std::pair<size_t, size_t>>{{1, 0}, {65, 64}, {129, 128}, {193, 192}}));

  // Chunks of 64 points, then of 65 sharing their first point with the chunk before.
  StrokeMesh want;
  for (auto [from, to] : {std::pair<size_t, size_t>{0, 64}, {63, 128}, {127, 192}}) {
    const StrokeMesh chunk = ribbon_of_range(full, from, to);
    // The indices of a chunk count from its own first vertex, so they are shifted by the vertices
    // already merged.
    const auto base = static_cast<uint32_t>(want.positions.size());
    want.positions.insert(want.positions.end(), chunk.positions.begin(), chunk.positions.end());
    for (uint32_t i : chunk.indices) want.indices.push_back(base + i);
  }
  EXPECT_EQ(app.gesture.live_stroke_mesh.vertices, want.positions);
  EXPECT_EQ(app.gesture.live_stroke_mesh.indices, want.indices);

  // A frozen point that changes is not meshed again; the tail is.
  app.gesture.stroke_capture.stroke->points[10].pos = {999, 999};
  app.gesture.stroke_capture.stroke->points[195].pos = {500, 80};
  test::RecordingPainter painter;
  draw_live_stroke(app, painter, view);
  EXPECT_EQ(app.gesture.live_stroke_mesh.vertices, want.positions);
  // One mesh for all the frozen chunks, then one for the tail. The tail starts at 191, the last
  // frozen point, so that it joins the frozen part.
  ASSERT_EQ(painter.meshes.size(), 2u);
  test::RecordingPainter expected;
  push_ribbon_mesh(expected, want, {20, 20, 30, 255}, view);
  push_ribbon_mesh(expected, ribbon_of_range(*app.gesture.stroke_capture.stroke, 191, 200),
                   {20, 20, 30, 255}, view);
  for (size_t i = 0; i < 2; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(painter.meshes[i].vertices, expected.meshes[i].vertices);
    EXPECT_EQ(painter.meshes[i].indices, expected.meshes[i].indices);
  }
}

TEST(LiveStroke, EraserTranslucentAndFinishedStrokes) {
  const ViewTransform view{{0, 0}, 1.5f, 0.3f};
  {
    SCOPED_TRACE("an eraser stroke shows the page colour");
    App app;
    app.document_background = {250, 250, 252, 255};
    app.gesture.stroke_capture.stroke = wavy_stroke(90);
    app.gesture.stroke_capture.stroke->tool = StrokeTool::Eraser;
    test::RecordingPainter painter;
    draw_live_stroke(app, painter, view);
    // 90 points are enough for one frozen chunk and a tail, so the colour is checked on both.
    ASSERT_EQ(painter.meshes.size(), 2u);
    for (const auto& mesh : painter.meshes) {
      for (const PaintVertex& v : mesh.vertices) ASSERT_EQ(v.color, (Rgba{250, 250, 252, 255}));
    }
  }
  {
    // Chunks share a point, and where two translucent meshes overlap the paint would show twice.
    // The whole stroke therefore goes into one mesh, equal to what `paint_stroke` gives for a
    // finished stroke.
    SCOPED_TRACE("a translucent stroke is drawn whole, never frozen");
    App app;
    app.gesture.stroke_capture.stroke = wavy_stroke(200, {200, 10, 10, 128});
    test::RecordingPainter painter;
    draw_live_stroke(app, painter, view);
    EXPECT_EQ(app.gesture.live_stroke_mesh.meshed_points, 0u);
    test::RecordingPainter expected;
    paint_stroke(expected, *app.gesture.stroke_capture.stroke, view, app.document_background);
    ASSERT_EQ(painter.meshes.size(), 1u);
    EXPECT_EQ(painter.meshes[0].vertices, expected.meshes[0].vertices);
    EXPECT_EQ(painter.meshes[0].indices, expected.meshes[0].indices);
  }
  {
    SCOPED_TRACE("nothing after the release");
    App app;
    const ViewTransform plain;
    route_canvas_pointer(app, test::press_frame({0, 0}), input_at(0.0), plain);
    for (int i = 1; i < 100; ++i) {
      route_canvas_pointer(app, test::drag_frame({2.0f * i, 0}), input_at(0.02 * i), plain);
      test::RecordingPainter painter;
      draw_live_stroke(app, painter, plain);
    }
    // Makes sure that frozen chunks existed before the release; otherwise the empty painter below
    // would not show that they stop being drawn.
    EXPECT_GT(app.gesture.live_stroke_mesh.meshed_points, 0u);
    route_canvas_pointer(app, test::release_frame({200, 0}), input_at(2.0), plain);
    test::RecordingPainter painter;
    draw_live_stroke(app, painter, plain);
    EXPECT_TRUE(painter.meshes.empty());
  }
}

// With several forces in one frame the first one counts, so 0.9 is ignored. Without any, `found`
// is false, which tells a missing force from a force of 0.
TEST(TouchForce, FirstForceOfTheFrame) {
  EXPECT_FALSE(input_touch_force(input_at(0.0)).found);
  const TouchForce f = input_touch_force(input_at(0.0, {0.3f, 0.9f}));
  EXPECT_TRUE(f.found);
  EXPECT_EQ(f.force, 0.3f);
}

}  // namespace
}  // namespace morv
