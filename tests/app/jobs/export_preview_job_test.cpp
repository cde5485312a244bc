// The export preview's builds on their own threads: the one awaited comes
// back with what a build on the calling thread gives; one replaced or dropped
// while at work never comes back, is let go once it ends, and nobody waits
// for it. Run by the ThreadSanitizer build too.
#include "app/jobs/export_preview_job.hpp"

#include <gtest/gtest.h>

#include <filesystem>

#include "app/document_text.hpp"
#include "platform/os/file_io.hpp"
#include "support/deadline.hpp"
#include "support/temp_folder.hpp"

namespace morv {
namespace {

ExportPreviewRequest request(ExportFormat format) {
  ExportPreviewRequest r;
  r.document.size = {48, 20};
  Layer layer("L", 1);
  layer.strokes.push_back(Stroke{.id = 2,
                                 .points = {{{3, 15}, 3}, {{44, 4}, 3}},
                                 .color = {200, 30, 40, 255},
                                 .base_width = 5.0f,
                                 .z = 1.0});
  r.document.layers = {std::move(layer)};
  r.document.next_layer_id = 2;
  r.page = Rgb{250, 250, 252};
  r.crop = SelectionBounds{{10.5f, 2}, {30, 18}};
  r.format = format;
  return r;
}

std::vector<uint8_t> bytes_made_here(ExportFormat format) {
  JobDocumentText text(request(format).document);
  CompositorCache cache;
  return render_export_preview(request(format), cache, text.context(), {})->bytes;
}

TEST(ExportPreviewJobs, OnlyTheAwaitedBuildComesBackAndNoneIsWaitedFor) {
  testing::TempFolder gate;
  const std::string held = gate / "after";
  ASSERT_TRUE(write_file_atomically(held, ""));
  const auto ended = [](ExportPreviewJobs& jobs) {
    return testing::step_until([&] { return jobs.running() == 0; },
                               [&] { EXPECT_FALSE(jobs.take()); });
  };

  ExportPreviewJobs jobs;
  jobs.start(request(ExportFormat::Png), gate.path(), true);
  EXPECT_TRUE(jobs.awaiting());
  EXPECT_TRUE(jobs.opening());
  EXPECT_FALSE(jobs.take()) << "held before handing its picture over";
  // Replaced while held: the PNG build is cancelled and winds down.
  jobs.start(request(ExportFormat::Gif), gate.path(), false);
  EXPECT_FALSE(jobs.opening());
  std::filesystem::remove(held);
  const std::optional<ExportPreviewJobs::Landed> landed = jobs.finish();
  ASSERT_TRUE(landed);
  ASSERT_TRUE(landed->picture);
  EXPECT_FALSE(landed->failure);
  EXPECT_EQ(landed->picture->width, 20u);
  EXPECT_EQ(landed->picture->height, 16u);
  EXPECT_EQ(landed->picture->bytes, bytes_made_here(ExportFormat::Gif));
  EXPECT_FALSE(jobs.awaiting());
  ASSERT_TRUE(ended(jobs));

  // Dropped while held: nothing comes back.
  ASSERT_TRUE(write_file_atomically(held, ""));
  jobs.start(request(ExportFormat::Jpg), gate.path(), false);
  jobs.drop();
  EXPECT_FALSE(jobs.awaiting());
  ASSERT_TRUE(ended(jobs));
  EXPECT_FALSE(jobs.finish());

  // Builds still at work when the owner goes: cancelled, then waited for.
  {
    ExportPreviewJobs leaving;
    leaving.start(request(ExportFormat::Png), gate.path(), true);
    leaving.start(request(ExportFormat::Webp), gate.path(), false);
  }
}

}  // namespace
}  // namespace morv
