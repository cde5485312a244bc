#include "render/raster_ahead.hpp"

#include <algorithm>
#include <new>
#include <thread>
#include <utility>

namespace morv {

// Two cores stay for the frames the interface draws meanwhile.
RasterAhead::RasterAhead()
    : job_(std::max(1, static_cast<int>(std::thread::hardware_concurrency()) - 2)) {}

RasterAhead::~RasterAhead() { job_.wait(); }

bool RasterAhead::start(uint64_t layer_id, const Raster& raster, Size2u size) {
  settle();
  if (running_) return false;
  auto made = std::make_shared<Made>();
  made->source = raster;
  {
    std::lock_guard lock(mutex_);
    made_ = made;
    held_ = true;
    declined_ = false;
    layer_id_ = layer_id;
    size_ = size;
  }
  running_ = true;
  // The job never lets go of the copy itself: whoever does (settle or
  // take, after the job's end) is ordered after its last read of the tiles,
  // before the interface writes one of them in place again.
  job_.run([this, made, size] {
    try {
      const PixelRect whole{0, 0, static_cast<int32_t>(size.width),
                            static_cast<int32_t>(size.height)};
      refresh_tile_stamps(made->stamps, *made->source, whole);
      made->image = premultiplied_raster(*made->source, size);
    } catch (const std::bad_alloc&) {
      made->image.reset();
    }
    std::lock_guard lock(mutex_);
    made->done = true;
    ended_.notify_all();
  });
  return true;
}

void RasterAhead::decline(uint64_t layer_id, Size2u size) {
  std::lock_guard lock(mutex_);
  // A running job's image is let go when settle finds it ended.
  if (made_ && made_->done) let_go();
  held_ = true;
  declined_ = true;
  layer_id_ = layer_id;
  size_ = size;
}

void RasterAhead::let_go() {
  made_->source.reset();
  made_.reset();
}

bool RasterAhead::holds(uint64_t layer_id, Size2u size) const {
  std::lock_guard lock(mutex_);
  return held_ && layer_id_ == layer_id && size_ == size;
}

void RasterAhead::drop() {
  std::lock_guard lock(mutex_);
  held_ = false;
  declined_ = false;
  // A running job's image goes when the next start or settle finds it ended.
  if (made_ && made_->done) let_go();
}

void RasterAhead::settle() {
  if (!running_) return;
  {
    std::lock_guard lock(mutex_);
    if (made_ && !made_->done) return;
  }
  job_.wait();
  running_ = false;
  std::lock_guard lock(mutex_);
  if (!made_) return;
  if (!held_ || declined_) {
    let_go();
  } else {
    made_->source.reset();
  }
}

std::optional<PremulImage> RasterAhead::take(uint64_t layer_id, const Raster& raster,
                                             Size2u size) {
  std::shared_ptr<Made> made;
  {
    std::unique_lock lock(mutex_);
    if (!held_ || declined_ || layer_id_ != layer_id || !(size_ == size) || !made_) {
      return std::nullopt;
    }
    made = std::move(made_);
    held_ = false;
    ended_.wait(lock, [&] { return made->done; });
    ++taken_;
  }
  made->source.reset();
  if (!made->image) return std::nullopt;
  PremulImage image = std::move(*made->image);
  const PixelRect whole = image.bounds();
  write_raster_rect(image, raster, refresh_tile_stamps(made->stamps, raster, whole));
  return image;
}

uint64_t RasterAhead::taken() const {
  std::lock_guard lock(mutex_);
  return taken_;
}

}  // namespace morv
