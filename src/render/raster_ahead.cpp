#include "render/raster_ahead.hpp"

#include <algorithm>
#include <thread>
#include <utility>

namespace morv {

// Two cores stay for the frames the interface draws meanwhile.
RasterAhead::RasterAhead(Make make)
    : make_(std::move(make)),
      job_(std::max(1, static_cast<int>(std::thread::hardware_concurrency()) - 2)) {}

RasterAhead::~RasterAhead() { job_.wait(); }

bool RasterAhead::start(uint64_t layer_id, const Raster& raster, Size2u size) {
  settle();
  if (job_.busy()) return false;
  auto made = std::make_shared<Made>();
  made->source = raster;
  // The job never lets go of the copy itself: whoever does (settle or
  // take, after the job's end) is ordered after its last read of the tiles,
  // before the interface writes one of them in place again. A work that
  // throws leaves no image. The job starts before it is held, so that a
  // take that finds it waits for its end.
  const bool started = job_.start([this, made, size](ProgressSpan) {
    const PixelRect whole{0, 0, static_cast<int32_t>(size.width),
                          static_cast<int32_t>(size.height)};
    refresh_tile_stamps(made->stamps, *made->source, whole);
    made->image = make_(*made->source, size);
    return std::monostate{};
  });
  if (!started) return false;
  std::lock_guard lock(mutex_);
  made_ = std::move(made);
  held_ = true;
  declined_ = false;
  layer_id_ = layer_id;
  size_ = size;
  return true;
}

void RasterAhead::decline(uint64_t layer_id, Size2u size) {
  std::lock_guard lock(mutex_);
  // A running job's image is let go when settle finds it ended.
  if (made_ && !job_.busy()) let_go();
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
  if (made_ && !job_.busy()) let_go();
}

void RasterAhead::settle() {
  if (!job_.take()) return;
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
    std::lock_guard lock(mutex_);
    if (!held_ || declined_ || layer_id_ != layer_id || !(size_ == size) || !made_) {
      return std::nullopt;
    }
    made = std::move(made_);
    held_ = false;
  }
  job_.await_end();
  {
    std::lock_guard lock(mutex_);
    ++taken_;
  }
  made->source.reset();
  if (!made->image) return std::nullopt;
  PremulImage image = std::move(*made->image);
  const PixelRect whole = image.bounds();
  write_raster_rect(image, raster, refresh_tile_stamps(made->stamps, raster, whole));
  return image;
}

void RasterAhead::cancel() { job_.cancel(); }

uint64_t RasterAhead::taken() const {
  std::lock_guard lock(mutex_);
  return taken_;
}

}  // namespace morv
