// Background jobs that run out of memory: the failure comes back as the
// job's result, the job runs again afterwards, and neither waiting for a job
// that failed nor destroying it ends the process.
#include <gtest/gtest.h>

#include <atomic>
#include <new>
#include <stdexcept>

#include "io/project_file.hpp"
#include "base/labelled.hpp"
#include "io/snapshot_writer.hpp"
#include "jobs/one_slot_job.hpp"
#include "jobs/parallel.hpp"
#include "render/compositor.hpp"
#include "render/thumbnail_job.hpp"

namespace morv {
namespace {

Document stroke_document(Size2u size) {
  Document doc;
  doc.size = size;
  doc.layers.emplace_back("A", 1);
  doc.layers[0].strokes.push_back(Stroke{.id = 5, .points = {{{2, 2}, 4}, {{30, 20}, 4}}});
  return doc;
}

SmallPicture alpha_of(const PremulImage& image) {
  SmallPicture p{image.width, image.height, {}};
  for (uint32_t px : image.pixels) p.rgba.push_back(uint8_t(px >> 24));
  return p;
}

TEST(JobFailures, AJobThatThrowsEndsAloneAndTheRunnerGoesOn) {
  std::atomic<int> ran{0};
  {
    OneSlotJob<int> job;
    ASSERT_TRUE(job.start([](ProgressSpan) -> int { throw std::bad_alloc(); }));
    const auto failed = job.finish();  // never rethrows
    ASSERT_TRUE(failed && failed->failure);
    EXPECT_TRUE(failed->failure->out_of_memory());
    ASSERT_TRUE(job.start([&](ProgressSpan) { return ++ran; }));
    const auto done = job.finish();
    ASSERT_TRUE(done && done->value);
    EXPECT_EQ(*done->value, 1);
    ASSERT_TRUE(job.start([](ProgressSpan) -> int { throw std::runtime_error("anything else"); }));
  }  // destroyed right after a failed job
  EXPECT_EQ(ran.load(), 1);

  // A parallel loop hands the first failure of an item to its caller, after
  // every item that started has ended.
  std::atomic<int> items{0};
  EXPECT_THROW(parallel_each(64,
                             [&](size_t i) {
                               ++items;
                               if (i == 7) throw std::bad_alloc();
                             }),
               std::bad_alloc);
  EXPECT_GE(items.load(), 1);
}

TEST(JobFailures, ThumbnailsOutOfMemoryComeBackAsAResultAndRunAgain) {
  // A side of 2^29 − 1 by 2^20 rows: no address space holds one image.
  const Document huge = stroke_document({kMaxCompositeWidth, 1u << 20});
  const Document small = stroke_document({64, 48});
  std::atomic<int> done{0};
  {
    ThumbnailJob job(alpha_of, [&] { ++done; });
    ASSERT_TRUE(job.start(huge, 1));
    const auto failed = job.finish();
    ASSERT_TRUE(failed);
    ASSERT_TRUE(failed->failure);
    EXPECT_TRUE(failed->failure->out_of_memory());
    EXPECT_TRUE(failed->pictures.empty());
    EXPECT_FALSE(job.busy());

    ASSERT_TRUE(job.start(small, 2));
    const auto drawn = job.finish();
    ASSERT_TRUE(drawn);
    EXPECT_FALSE(drawn->failure);
    ASSERT_EQ(drawn->pictures.size(), 1u);
    EXPECT_EQ(drawn->pictures[0].picture.width, 64u);

    ASSERT_TRUE(job.start(huge, 3));
  }  // destroyed while (or after) a job fails
  EXPECT_EQ(done.load(), 3);
}

TEST(JobFailures, ASaveOutOfMemoryIsItsOutcomeAndTheNextSaveRuns) {
  const Document doc = stroke_document({64, 48});
  SnapshotWriter writer;
  ASSERT_TRUE(writer.start(doc, 1, [](const Document&) -> Status { throw std::bad_alloc(); }));
  const auto failed = writer.finish();
  ASSERT_TRUE(failed);
  ASSERT_FALSE(failed->status);
  EXPECT_EQ(failed->status.error(), out_of_memory_text());
  EXPECT_FALSE(writer.busy());
  ASSERT_TRUE(writer.start(doc, 2, [](const Document&) { return Status::success(); }));
  const auto saved = writer.finish();
  ASSERT_TRUE(saved);
  EXPECT_TRUE(saved->status);
  EXPECT_EQ(saved->revision, 2u);
  ASSERT_TRUE(writer.start(doc, 3, [](const Document&) -> Status { throw std::bad_alloc(); }));
}

}  // namespace
}  // namespace morv
