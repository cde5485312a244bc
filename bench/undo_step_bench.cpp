// What one undo step costs on a heavy document (one stroke of a million
// points, a text, a picture, two animation frames), recorded through the
// editor's own commands: a guide dragged out, a named selection saved, a
// frame delay set, a text typed, a mask added, a picture rasterized, a pixel
// stroke painted.
//   UndoStep/<kind>          — the interface thread's time to record the step
//                              (the release, the save, the end of typing);
//   UndoStep/WholeDocument   — the reference for that time: recording the
//                              same document as a whole-document snapshot.
// Counters: "step_bytes" (what the history counts the step as holding),
// "touched_bytes" (what the change itself touches: the guide list, the entry,
// the delay, the two texts, the tiles), "x_touched" their ratio, and
// "snapshot_bytes", what a whole-document snapshot of the same change holds.
#include <benchmark/benchmark.h>

#include <functional>
#include <string>

#include "app/app.hpp"
#include "app/canvas/canvas_routing.hpp"
#include "app/canvas/rulers_guides.hpp"
#include "app/canvas_frames.hpp"
#include "app/commands/document/animation_frames.hpp"
#include "app/commands/elements/named_selections.hpp"
#include "app/commands/layers/layer_properties_ops.hpp"
#include "app/gestures/raster_painting.hpp"
#include "app/gestures/text_tool.hpp"
#include "history/edit_bytes.hpp"
#include "support/long_stroke.hpp"

namespace morv {
namespace {

const ViewTransform kView{{0, 0}, 1.0f, 0.0f};

void heavy_document(App& app) {
  app.document = testing::long_stroke_document();
  Layer& layer = app.document.layers[0];
  layer.texts = {TextItem{.id = 20, .pos = {60, 1900}, .text = "Titre", .size = 30, .z = 2}};
  ImageItem picture{.id = 21, .pos = {1500, 1850}, .size = {200, 100}, .z = 3};
  picture.pixels = make_pixels(200, 100, std::vector<uint8_t>(200 * 100 * 4, 150));
  layer.images = {picture};
  app.document.frames = {AnimationFrame{{}, 100}, AnimationFrame{{}, 200}};
  app.document.next_z = 4;
  app.next_element_id = 100;
  app.show_rulers = true;
  app.canvas_rect = {{0, 0}, {1000, 900}};
}

struct StepKind {
  std::function<void(App&, int)> prepare;  // not timed
  std::function<void(App&, int)> record;   // timed
  // What the change touches, from the step it recorded.
  std::function<uint64_t(const Edit&)> touched;
};

uint64_t tiles_touched(const Edit& e) {
  return std::get<PaintTiles>(e).changes.size() * kTileBytes;
}

StepKind guide() {
  return {[](App& app, int i) {
            app.tool = Tool::Select;
            run_guide_step(app, test::press_frame({500, 5}), kView);
            run_guide_step(app, test::drag_frame({500, 100.0f + i % 500}), kView);
          },
          [](App& app, int i) {
            run_guide_step(app, test::release_frame({500, 100.0f + i % 500}), kView);
          },
          [](const Edit& e) {
            return std::get<ChangeGuides>(e).after.size() * sizeof(ManualGuide);
          }};
}

StepKind named_selection() {
  return {[](App& app, int i) {
            // Undo empties the selection.
            app.selection.insert(7);
            app.tool_options.selection_name_input = "s" + std::to_string(i);
          },
          [](App& app, int) { save_named_selection(app); },
          [](const Edit& e) {
            const auto& added = std::get<ChangeNamedSelections>(e).added;
            return sizeof(NamedSelection) + added[0].item.ids.size() * sizeof(uint64_t);
          }};
}

StepKind frame_delay() {
  return {[](App&, int) {},
          [](App& app, int i) { set_frame_delay(app, 1, 300 + uint32_t(i % 500)); },
          [](const Edit&) { return uint64_t{sizeof(uint32_t)}; }};
}

StepKind text() {
  return {[](App& app, int i) {
            app.tool = Tool::Text;
            text_tool_click(app, {62, 1902});
            app.document.layers[0].texts[0].text = "Titre numéro " + std::to_string(i);
          },
          [](App& app, int) { end_text_edit(app); },
          [](const Edit& e) {
            const EditText& t = std::get<EditText>(e);
            return uint64_t{t.before.size() + t.after.size()};
          }};
}

StepKind add_mask() {
  return {[](App&, int) {}, [](App& app, int) { add_layer_mask(app); },
          [](const Edit&) { return uint64_t{sizeof(Raster)}; }};
}

StepKind rasterize() {
  return {[](App& app, int) { app.tool = Tool::PixelBrush; },
          [](App& app, int) { prepare_pixel_press(app, Vec2{1600, 1900}, PixelPress::PaintsLayerOrMask); },
          [](const Edit& e) {
            const RasterizeLayer& r = std::get<RasterizeLayer>(e);
            return uint64_t{r.after.raster.tile_count() * kTileBytes +
                            r.before.images[0].pixels->bytes.size()};
          }};
}

StepKind pixel_stroke() {
  return {[](App& app, int) {
            app.tool = Tool::PixelBrush;
            app.brush_width = 40.0f;
            route_canvas_pointer(app, test::press_frame({100, 100}), {}, kView);
            route_canvas_pointer(app, test::drag_frame({900, 700}), {}, kView);
          },
          [](App& app, int) {
            route_canvas_pointer(app, test::release_frame({900, 700}), {}, kView);
          },
          tiles_touched};
}

void run_kind(benchmark::State& state, const StepKind& kind) {
  App app;
  heavy_document(app);
  const Document original = app.document;
  uint64_t step_bytes = 0, touched = 0, snapshot_bytes = 0;
  int i = 0;
  for (auto _ : state) {
    state.PauseTiming();
    kind.prepare(app, i);
    const size_t steps = app.history.undo_list.size();
    state.ResumeTiming();
    kind.record(app, i);
    state.PauseTiming();
    if (app.history.undo_list.size() != steps + 1) {
      state.SkipWithError("no step recorded");
      break;
    }
    const Edit& step = app.history.undo_list.back();
    step_bytes = edit_bytes(step, HeldSide::Before);
    touched = kind.touched(step);
    if (snapshot_bytes == 0) {
      snapshot_bytes = edit_bytes(Snapshot{original, app.document, ""}, HeldSide::Before);
    }
    app.undo();
    ++i;
    state.ResumeTiming();
  }
  state.counters["step_bytes"] = double(step_bytes);
  state.counters["touched_bytes"] = double(touched);
  state.counters["x_touched"] = touched ? double(step_bytes) / double(touched) : 0.0;
  state.counters["snapshot_bytes"] = double(snapshot_bytes);
}

BENCHMARK_CAPTURE(run_kind, guide, guide())->Name("UndoStep/Guide")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(run_kind, named_selection, named_selection())
    ->Name("UndoStep/NamedSelection")
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(run_kind, frame_delay, frame_delay())
    ->Name("UndoStep/FrameDelay")
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(run_kind, text, text())->Name("UndoStep/Text")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(run_kind, add_mask, add_mask())
    ->Name("UndoStep/AddMask")
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(run_kind, rasterize, rasterize())
    ->Name("UndoStep/Rasterize")
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(run_kind, pixel_stroke, pixel_stroke())
    ->Name("UndoStep/PixelStroke")
    ->Unit(benchmark::kMillisecond);

// The reference: the same document recorded as a whole-document snapshot,
// as these steps were before they held only what they change.
void BM_WholeDocument(benchmark::State& state) {
  App app;
  heavy_document(app);
  for (auto _ : state) {
    Document before = app.document;
    app.document.guides.push_back({false, 50});
    app.history.push_edit(app.document, Snapshot{std::move(before), app.document, "Guide"});
    state.PauseTiming();
    app.undo();
    state.ResumeTiming();
  }
  state.counters["step_bytes"] = double(edit_bytes(
      Snapshot{app.document, app.document, ""}, HeldSide::Before));
}
BENCHMARK(BM_WholeDocument)->Name("UndoStep/WholeDocument")->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace morv
