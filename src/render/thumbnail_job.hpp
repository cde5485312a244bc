// Layer pictures made off the interface thread: one job at a time composes
// a snapshot of a document without text items through compositor caches of
// its own (kept from job to job, so a stroke re-renders only its area), then
// reduces each layer image by the caller's function. A layer drawn from its
// elements alone is drawn at the picture's own size, its elements scaled
// down: drawn at the page's size, the strokes of a vector project took the
// job seconds of every core after an open. A layer with pixels of its own
// is drawn at the page's size, as the canvas draws it. The interface thread
// takes the results in its per-frame step; the live document is never
// touched by the job.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "model/document.hpp"
#include "jobs/one_slot_job.hpp"
#include "render/premul_image.hpp"

namespace morv {

class TextEngine;
class FontRegistry;
struct CompositorCache;

// A reduced picture of one layer image, straight from the caller's function.
struct SmallPicture {
  uint32_t width = 0;
  uint32_t height = 0;
  std::vector<uint8_t> rgba;
};

struct LayerPicture {
  uint64_t layer_id = 0;
  uint64_t fingerprint = 0;  // layer_content_hash of the snapshot's layer
  uint32_t source_width = 0;
  uint32_t source_height = 0;
  SmallPicture picture;
};

class ThumbnailJob {
 public:
  using Reduce = std::function<SmallPicture(const PremulImage&)>;
  // The size of the picture `reduce` makes of a page of the given size.
  using PictureSize = std::function<Size2u(Size2u)>;

  // `on_done` runs on the job's thread after each job (a repaint request).
  // Without `picture_size` every layer is drawn at the page's size.
  explicit ThumbnailJob(Reduce reduce, std::function<void()> on_done = {},
                        PictureSize picture_size = {});
  ~ThumbnailJob();  // waits for a running job
  ThumbnailJob(const ThumbnailJob&) = delete;
  ThumbnailJob& operator=(const ThumbnailJob&) = delete;

  // Whether the document can be drawn by a job: it holds no text item, whose
  // drawing needs the interface thread's text engine.
  static bool can_draw(const Document& document);

  // Whether a job was started and its result not yet taken.
  bool busy() const;
  // Starts a job on the snapshot (a document can_draw accepts); refused
  // while busy. `key` comes back with the result.
  bool start(Document snapshot, uint64_t key);
  // The finished job's pictures (every visible ordinary layer) and its key.
  struct Result {
    uint64_t key = 0;
    std::vector<LayerPicture> pictures;
    // The job ran out of memory or its work failed otherwise: no picture,
    // and the job's cache was let go so that the next job starts afresh.
    std::optional<JobFailure> failure;
  };
  std::optional<Result> take_result();
  // Waits for the running job, if any, and gives its result.
  std::optional<Result> finish();
  // Waits for the running job, if any, leaving its result to take_result.
  void wait();
  // Asks the running job to stop at its next cancel point; its result is a
  // cancelled failure. For an owner that takes no result any more (the exit).
  void cancel();
  // Waits for the running job, then hands over the compositor cache kept
  // for the next one (every page-sized layer image), leaving an empty one:
  // for the end of the process, which takes it back at once where freeing
  // it image by image took most of a second.
  std::unique_ptr<CompositorCache> take_cache();

 private:
  std::optional<Result> landed(std::optional<OneSlotJob<Result>::Outcome> outcome);

  Reduce reduce_;
  PictureSize picture_size_;
  // Touched by the job only while it runs; by the caller otherwise.
  std::unique_ptr<Document> snapshot_;
  uint64_t key_ = 0;
  // The layers drawn at the page's size, and those drawn scaled down.
  std::unique_ptr<CompositorCache> cache_;
  std::unique_ptr<CompositorCache> small_cache_;
  std::unique_ptr<TextEngine> engine_;
  std::unique_ptr<FontRegistry> fonts_;
  OneSlotJob<Result> job_;
};

}  // namespace morv
