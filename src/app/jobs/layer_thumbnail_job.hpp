// The layers panel's background job for documents the canvas draws without
// the compositor: their layer thumbnails are rendered off the interface
// thread (render/thumbnail_job.hpp) and taken by the per-frame step.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

namespace morv {

class ThumbnailJob;
struct LayerPicture;

struct LayerThumbnailJob {
  LayerThumbnailJob();
  ~LayerThumbnailJob();  // waits for a running job
  LayerThumbnailJob(const LayerThumbnailJob&) = delete;
  LayerThumbnailJob& operator=(const LayerThumbnailJob&) = delete;

  std::unique_ptr<ThumbnailJob> job;
  // The last finished job's pictures, kept until a texture shows them (an
  // upload may fail, or come after the picture arrived).
  std::vector<LayerPicture> pictures;
  // The last job ran out of memory or failed otherwise: said once on the
  // status line, until a job succeeds again.
  bool failed = false;
  // The layers' key the last frame found, for a job that waits a frame.
  std::optional<uint64_t> seen_key;
};

}  // namespace morv
