// Undo steps cost what they change: on a document holding one stroke of a
// million points, a guide, a named selection or a typed text adds a few
// bytes to the history and its release takes no time that grows with the
// document; and every step the commands record gives back the exact
// documents on undo and redo.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "app/app.hpp"
#include "app/canvas/rulers_guides.hpp"
#include "app/canvas_frames.hpp"
#include "app/commands/document/animation_frames.hpp"
#include "app/commands/elements/named_selections.hpp"
#include "app/commands/layers/layer_properties_ops.hpp"
#include "app/gestures/raster_painting.hpp"
#include "app/gestures/text_tool.hpp"
#include "base/i18n.hpp"
#include "format/document_json.hpp"
#include "history/edit_bytes.hpp"
#include "support/document_diff.hpp"
#include "support/long_stroke.hpp"

namespace morv {
namespace {

using Clock = std::chrono::steady_clock;
const ViewTransform kView{{0, 0}, 1.0f, 0.0f};

// Resident pages of this process, in bytes.
uint64_t resident_bytes() {
  std::ifstream statm("/proc/self/statm");
  uint64_t size = 0, resident = 0;
  statm >> size >> resident;
  return resident * 4096;
}

#if defined(__SANITIZE_ADDRESS__)
constexpr bool kResidentMeansAllocated = false;  // freed blocks wait in quarantine
// Every access checked: a machine's stall costs the slowest calls several
// times more, while a copy of the whole document would still take tens of
// milliseconds each time and fail the median.
constexpr double kStallFactor = 10.0;
#else
constexpr bool kResidentMeansAllocated = true;
constexpr double kStallFactor = 1.0;
#endif

// Drags a new horizontal guide out of the top ruler to y.
void add_guide(App& app, float y) {
  ASSERT_TRUE(run_guide_step(app, test::press_frame({500, 5}), kView));
  run_guide_step(app, test::drag_frame({500, y}), kView);
}
void release_guide(App& app, float y) { run_guide_step(app, test::release_frame({500, y}), kView); }

void save_selection(App& app, std::string name) {
  app.tool_options.selection_name_input = std::move(name);
  save_named_selection(app);
}

struct HeavyDocument : ::testing::Test {
  HeavyDocument() {
    set_current_language(Language::Fr);
    app.document = testing::long_stroke_document();
    app.next_element_id = 100;
    app.show_rulers = true;
    app.tool = Tool::Select;
    app.canvas_rect = {{0, 0}, {1000, 900}};
  }

  // Runs `prepare` then times `release` (the step's recording) 20 times:
  // the history grows by under 1 MB, and so does the process, and each
  // release takes under 2 ms of the interface thread (a loaded machine may
  // stall any one call: two of twenty may pass that, the median may not).
  void twenty_steps(const std::function<void(int)>& prepare,
                    const std::function<void(int)>& release) {
    const uint64_t held = app.history.held_bytes();
    const size_t steps = app.history.undo_list.size();
    const uint64_t resident = resident_bytes();
    std::vector<double> ms;
    for (int i = 0; i < 20; ++i) {
      prepare(i);
      const auto start = Clock::now();
      release(i);
      ms.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
    }
    ASSERT_EQ(app.history.undo_list.size(), steps + 20);
    EXPECT_LT(app.history.held_bytes() - held, uint64_t{1} << 20);
    if (kResidentMeansAllocated) {
      EXPECT_LT(int64_t(resident_bytes()) - int64_t(resident), int64_t{1} << 20);
    }
    std::sort(ms.begin(), ms.end());
    EXPECT_LT(ms[10], 2.0) << "median release";
    EXPECT_LT(ms[17], 2.0 * kStallFactor) << "third slowest release";
  }

  App app;
};

TEST_F(HeavyDocument, TwentyGuidesCostBytes) {
  twenty_steps([&](int i) { add_guide(app, 100.0f + i); },
               [&](int i) { release_guide(app, 100.0f + i); });
  EXPECT_EQ(app.document.guides.size(), 20u);
}

TEST_F(HeavyDocument, TwentyNamedSelectionsCostBytes) {
  app.selection.insert(7);
  twenty_steps([](int) {}, [&](int i) { save_selection(app, "s" + std::to_string(i)); });
  EXPECT_EQ(app.document.named_selections.size(), 20u);
}

TEST_F(HeavyDocument, TwentyTextEditsCostBytes) {
  app.tool = Tool::Text;
  text_tool_click(app, {60, 1900});
  ASSERT_EQ(app.document.layers[0].texts.size(), 1u);
  app.document.layers[0].texts[0].text = "Titre";
  end_text_edit(app);
  twenty_steps(
      [&](int i) {
        text_tool_click(app, {62, 1902});
        ASSERT_TRUE(app.gesture.text_edit.active());
        app.document.layers[0].texts[0].text = "Titre " + std::to_string(i);
      },
      [&](int) { end_text_edit(app); });
}

// --- Every recorded kind gives back the exact documents ---

ImageItem picture(uint64_t id) {
  ImageItem item{.id = id, .pos = {300, 300}, .size = {40, 30}, .z = 9.0};
  item.pixels = make_pixels(4, 3, std::vector<uint8_t>(48, 180));
  return item;
}

Document small_document() {
  Document doc;
  doc.size = {800, 600};
  Layer layer("L", 1);
  layer.strokes = {Stroke{.id = 2, .points = {{{10, 10}, 3}, {{200, 90}, 3}}, .z = 1.0}};
  layer.texts = {TextItem{.id = 3, .pos = {50, 400}, .text = "Bonjour", .size = 30, .z = 2.0}};
  layer.images = {picture(4)};
  layer.raster.set_pixel(700, 500, 0xff00ff00u);
  doc.layers = {layer, Layer("M", 5)};
  doc.layers[1].mask.emplace();
  doc.layers[1].mask->set_pixel(3, 3, 0xffffffffu);
  doc.next_layer_id = 6;
  doc.next_z = 10.0;
  doc.guides = {{false, 30}};
  doc.named_selections = {{"a", 1, {2}}};
  doc.frames = {AnimationFrame{{layer}, 100}, AnimationFrame{{}, 200}};
  return doc;
}

struct StepCase {
  const char* name;
  std::function<void(App&)> change;
  size_t active_layer = 0;
};

std::vector<StepCase> step_cases() {
  return {
      {"guide added", [](App& a) { add_guide(a, 60); release_guide(a, 60); }},
      {"guide moved",
       [](App& a) {
         run_guide_step(a, test::press_frame({500, 31}), kView);
         run_guide_step(a, test::drag_frame({500, 250}), kView);
         run_guide_step(a, test::release_frame({500, 250}), kView);
       }},
      {"guide removed",
       [](App& a) {
         run_guide_step(a, test::press_frame({500, 31}), kView);
         run_guide_step(a, test::drag_frame({500, -1}), kView);
         run_guide_step(a, test::release_frame({500, -1}), kView);
       }},
      {"named selection added", [](App& a) { a.selection.insert(3); save_selection(a, "b"); }},
      {"named selection replaced", [](App& a) { a.selection.insert(4); save_selection(a, "a"); }},
      {"named selection deleted", [](App& a) { delete_named_selection(a, "a"); }},
      {"frame delay", [](App& a) { set_frame_delay(a, 1, 450); }},
      {"text typed",
       [](App& a) {
         a.tool = Tool::Text;
         text_tool_click(a, {52, 402});
         ASSERT_TRUE(a.gesture.text_edit.active());
         a.document.layers[0].texts[0].text = "Bonjour à tous";
         end_text_edit(a);
       }},
      {"mask added", [](App& a) { add_layer_mask(a); }},
      {"mask removed", [](App& a) { remove_layer_mask(a); }, 1},
      {"picture rasterized",
       [](App& a) {
         a.tool = Tool::PixelBrush;
         EXPECT_FALSE(prepare_pixel_press(a, Vec2{310, 310}, PixelPress::PaintsLayerOrMask));
       }},
  };
}

TEST(UndoSteps, EachKindGivesBackTheExactDocumentsWithoutCopyingTheDocument) {
  for (const StepCase& c : step_cases()) {
    SCOPED_TRACE(c.name);
    App app;
    app.document = small_document();
    app.show_rulers = true;
    app.tool = Tool::Select;
    app.canvas_rect = {{0, 0}, {1000, 900}};
    app.document.active_layer = c.active_layer;
    const Document before = app.document;
    const std::string before_json = write_document_json(before, Layout::Pretty);
    c.change(app);
    ASSERT_EQ(app.history.undo_list.size(), 1u);
    const Edit& step = app.history.undo_list.back();
    EXPECT_FALSE(std::holds_alternative<Snapshot>(step)) << "a whole-document copy";
    const Document after = app.document;
    // Less than the whole-document step of the same change: no copy of the
    // elements it leaves alone.
    EXPECT_LT(edit_bytes(step, HeldSide::Before),
              edit_bytes(Snapshot{before, after, ""}, HeldSide::Before));
    const std::string after_json = write_document_json(after, Layout::Pretty);
    // Masks are not in the stored text while the document is open.
    EXPECT_FALSE(after == before) << "nothing changed";
    app.undo();
    EXPECT_EQ(write_document_json(app.document, Layout::Pretty), before_json);
    EXPECT_EQ(testing::document_difference(app.document, before), "");
    app.redo();
    EXPECT_EQ(write_document_json(app.document, Layout::Pretty), after_json);
    EXPECT_EQ(testing::document_difference(app.document, after), "");
  }
}

}  // namespace
}  // namespace morv
