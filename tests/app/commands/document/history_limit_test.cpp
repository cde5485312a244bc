// A long session under a small memory budget: pixel strokes on two 4096²
// photo layers in a child process whose address space is capped at 600 MB.
// Every stroke's step holds the tiles it changed, some 2 MB, so that the
// hundred would hold 200 MB, far past the history's share of the budget
// (75 MB); instead the history stays within it, its oldest steps go, the
// editor keeps working, and the status says so once.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "app/app.hpp"
#include "app/canvas/canvas_routing.hpp"
#include "app/canvas_frames.hpp"
#include "app/commands/document/history_limit.hpp"
#include "base/i18n.hpp"
#include "io/memory_budget.hpp"
#include "platform/os/memory.hpp"
#include "support/capped_child.hpp"
#include "support/temp_folder.hpp"

namespace morv {
namespace {

constexpr uint64_t kCap = uint64_t{600} << 20;
constexpr int kStrokes = 100;

Layer photo_layer(uint64_t id) {
  Layer layer("Photo", id);
  for (int32_t ty = 0; ty < 16; ++ty) {
    for (int32_t tx = 0; tx < 16; ++tx) {
      layer.raster.tile_for_write({tx, ty}).bytes.fill(static_cast<uint8_t>(40 + tx + ty));
    }
  }
  return layer;
}

// A wide diagonal stroke across the page, a different one each time.
void stroke(App& app, int i) {
  const ViewTransform view;
  const float y = static_cast<float>((i * 397) % 3000);
  route_canvas_pointer(app, test::press_frame({0, y}), {}, view);
  for (int step = 1; step <= 8; ++step) {
    route_canvas_pointer(app, test::drag_frame({512.0f * step, y + 128.0f * step}), {}, view);
  }
  route_canvas_pointer(app, test::release_frame({4095, y + 1024}), {}, view);
}

bool says_history_limit(const App& app) {
  return app.status.message && app.status.message->starts_with("History kept to the last ");
}

TEST(HistoryLimit, DISABLED_LongSessionChild) {
  if (!testing::capped_case_name()) GTEST_SKIP() << "run by HistoryLimit.LongSession";
  fit_allocator_to_address_cap();
  set_current_language(Language::En);
  App app;
  app.document.size = {4096, 4096};
  app.document.layers = {photo_layer(1), photo_layer(2)};
  app.document.next_layer_id = 3;
  app.tool = Tool::PixelBrush;
  app.brush_width = 120.0f;
  const uint64_t limit = app.history.byte_limit;
  ASSERT_GT(limit, 0u);
  ASSERT_LE(limit, kCap / 8) << "a quarter of the budget, half of the cap";
  int said = 0;
  uint64_t most_held = 0;
  for (int i = 0; i < kStrokes; ++i) {
    app.document.active_layer = static_cast<size_t>(i % 2);
    app.status.message.reset();
    stroke(app, i);
    report_history_limit(app);  // as every frame does
    said += says_history_limit(app) ? 1 : 0;
    most_held = std::max(most_held, app.history.held_bytes());
    ASSERT_LE(app.history.held_bytes(), limit) << "stroke " << i;
  }
  EXPECT_EQ(said, 1);
  EXPECT_GT(app.history.dropped_steps, 0u);
  const size_t kept = app.history.undo_list.size();
  EXPECT_GT(kept, 2u);
  // Still working: undo, redo and a new stroke.
  app.undo();
  app.undo();
  EXPECT_EQ(app.history.undo_list.size(), kept - 2);
  EXPECT_EQ(app.history.redo_list.size(), 2u);
  app.redo();
  EXPECT_EQ(app.history.undo_list.size(), kept - 1);
  stroke(app, kStrokes);
  report_history_limit(app);
  EXPECT_FALSE(says_history_limit(app)) << "said once only";
  EXPECT_LE(app.history.held_bytes(), limit);
  testing::report_capped_case(std::to_string(kept) + " steps kept, " +
                              std::to_string(app.history.dropped_steps) + " dropped, at most " +
                              std::to_string(most_held >> 20) + " MB held of " +
                              std::to_string(limit >> 20) + " MB");
}

TEST(HistoryLimit, LongSession) {
  testing::TempFolder folder;
  const testing::CappedRun run = testing::run_capped_case(
      "HistoryLimit.DISABLED_LongSessionChild", "session", folder.path(), kCap);
  std::printf("[ history  ] %s; %s\n", run.report.c_str(), run.figures().c_str());
  EXPECT_TRUE(run.passed()) << "exit " << run.exit_code << ", signal " << run.signal;
  EXPECT_FALSE(run.report.empty());
}

}  // namespace
}  // namespace morv
