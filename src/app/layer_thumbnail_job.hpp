// The layers panel's background job for documents the canvas draws without
// the compositor: their layer thumbnails are rendered off the interface
// thread (render/thumbnail_job.hpp) and taken by the per-frame step.
#pragma once

#include <memory>

namespace morv {

class ThumbnailJob;

struct LayerThumbnailJob {
  LayerThumbnailJob();
  ~LayerThumbnailJob();  // waits for a running job
  LayerThumbnailJob(const LayerThumbnailJob&) = delete;
  LayerThumbnailJob& operator=(const LayerThumbnailJob&) = delete;

  std::unique_ptr<ThumbnailJob> job;
};

}  // namespace morv
