// Commands that compose the document ask the memory budget for what they
// will hold at the size they make, and a refusal is their own error with the
// budget's figures, the document and its history as they were.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>

#include "app/jobs/long_job.hpp"
#include "app/commands/document/document_commands.hpp"
#include "app/commands/layers/layer_commands.hpp"
#include "app/files/export_png.hpp"
#include "app/files/export_preview.hpp"
#include "app/files/multi_size_export.hpp"
#include "base/i18n.hpp"
#include "io/memory_budget.hpp"
#include "platform/os/file_io.hpp"
#include "render/compositor.hpp"
#include "support/budget_guard.hpp"
#include "support/deadline.hpp"
#include "support/project_home.hpp"

namespace morv {
namespace {

using testing::BudgetGuard;

// 2000² with eight layers of one stroke each, the first at half opacity (so
// that flattening has to compose): nine images of 15.3 MB to compose.
void fill_document(App& app) {
  Document& doc = app.document;
  doc.size = {2000, 2000};
  doc.layers.clear();
  for (uint64_t id = 1; id <= 8; ++id) {
    doc.layers.emplace_back("L", id);
    doc.layers.back().strokes.push_back(
        Stroke{.id = 100 + id, .points = {{{10, 10}, 4}, {{900, 700}, 4}}});
  }
  doc.layers[0].opacity = 0.5f;
  doc.next_layer_id = 9;
}

TEST(MemoryBudgetCommands, CommandsThatComposeAreRefusedWholeOverTheBudget) {
  testing::ProjectHome h;
  set_current_language(Language::En);
  App& app = h.app;
  fill_document(app);
  const uint64_t image = 2000 * 2000 * 4;
  ASSERT_EQ(compose_working_set_bytes(app.document), 9 * image);
  struct Case {
    const char* name;
    uint64_t budget_mb;
    std::function<void(App&)> run;
    const char* error;
  };
  const std::vector<Case> cases = {
      {"canvas size", 200, [](App& a) { resize_canvas(a, 16384, 16384, 1, 1); finish_long_job(a); },
       "Couldn't change the canvas size : out of memory (9216 MB needed, 200 MB available)"},
      {"resize image", 200, [](App& a) { resize_image(a, 6000, 6000); finish_long_job(a); },
       "Couldn't resize the image : out of memory (1236 MB needed, 200 MB available)"},
      {"flatten", 100, [](App& a) { flatten_layers(a); finish_long_job(a); },
       "Can't flatten : out of memory (168 MB needed, 100 MB available)"},
      {"export PNG", 100, [&](App& a) { export_png(a, *h.dialogs, h.clock); },
       "Export failed : out of memory (184 MB needed, 100 MB available)"},
      {"export preview", 100,
       [](App& a) { EXPECT_FALSE(open_export_preview(a, ExportFormat::Png, false)); },
       "Export failed : out of memory (184 MB needed, 100 MB available)"},
      {"export sizes, ×2 the largest", 100, [](App& a) { export_multiple_sizes(a); },
       "Export failed : out of memory (275 MB needed, 100 MB available)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    BudgetGuard budget(c.budget_mb << 20);
    const Document before = app.document;
    const uint64_t revision = app.history.revision;
    app.status = {};
    c.run(app);
    finish_long_job(app);
    EXPECT_TRUE(app.status.error);
    EXPECT_EQ(app.status.message.value_or(""), c.error);
    EXPECT_EQ(app.document, before);
    EXPECT_EQ(app.history.revision, revision);
  }
  EXPECT_TRUE(h.dialogs->calls.empty()) << "refused before any dialog";

  // Within the budget the same commands run.
  BudgetGuard budget(uint64_t{2} << 30);
  resize_canvas(app, 2100, 2000, 0, 0);
  finish_long_job(app);
  EXPECT_FALSE(app.status.error) << app.status.message.value_or("");
  EXPECT_EQ(app.document.size, (Size2u{2100, 2000}));
  flatten_layers(app);
  finish_long_job(app);
  EXPECT_FALSE(app.status.error) << app.status.message.value_or("");
  EXPECT_EQ(app.document.layers.size(), 1u);
  set_current_language(Language::Fr);
}

// A preview build replaced while it runs goes on until its next step: the
// budget asked for the next one counts it.
TEST(MemoryBudgetCommands, AnExportPreviewBuildStillAtWorkCountsAgainstTheBudget) {
  testing::ProjectHome h;
  set_current_language(Language::En);
  App& app = h.app;
  fill_document(app);
  const std::string gate = h.home / "gate";
  ASSERT_TRUE(create_folders(gate));
  ASSERT_TRUE(write_file_atomically(gate + "/before", ""));
  h.env.set("MORV_JOB_GATE", gate);
  BudgetGuard budget(300 << 20);
  ASSERT_TRUE(open_export_preview(app, ExportFormat::Png, false));
  EXPECT_FALSE(app.status.message);
  save_export_preview(app, {.format = ExportFormat::Jpg});
  EXPECT_EQ(app.status.message.value_or(""),
            "Export failed : out of memory (367 MB needed, 300 MB available)");
  EXPECT_FALSE(app.export_preview) << "the window closes, as on any refused rebuild";
  std::filesystem::remove(gate + "/before");
  ASSERT_TRUE(testing::step_until([&] { return app.export_preview_jobs.running() == 0; },
                                  [&] { poll_export_preview(app); }));
  EXPECT_TRUE(open_export_preview(app, ExportFormat::Jpg, false)) << "once it has ended";
  drop_export_preview(app);
  set_current_language(Language::Fr);
}

}  // namespace
}  // namespace morv
