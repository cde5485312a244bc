#include "render/thumbnail_job.hpp"

#include <new>

#include "platform/os/font_database.hpp"
#include "render/compositor.hpp"
#include "render/text/font_registry.hpp"
#include "render/text/text_engine.hpp"

namespace morv {

ThumbnailJob::ThumbnailJob(Reduce reduce, std::function<void()> on_done)
    : reduce_(std::move(reduce)),
      on_done_(std::move(on_done)),
      cache_(std::make_unique<CompositorCache>()),
      engine_(std::make_unique<TextEngine>()),
      fonts_(std::make_unique<FontRegistry>(std::make_unique<NoFonts>())) {}

ThumbnailJob::~ThumbnailJob() { wait(); }

bool ThumbnailJob::can_draw(const Document& document) {
  for (const Layer& layer : document.layers) {
    if (!layer.texts.empty()) return false;
  }
  return true;
}

bool ThumbnailJob::busy() const {
  std::lock_guard lock(mutex_);
  return busy_;
}

bool ThumbnailJob::start(Document snapshot, uint64_t key) {
  {
    std::lock_guard lock(mutex_);
    if (busy_) return false;
    busy_ = true;
  }
  snapshot_ = std::make_unique<Document>(std::move(snapshot));
  jobs_.run([this, key] {
    Result result{key, {}};
    const Document& doc = *snapshot_;
    const TextContext text{*engine_, *fonts_};
    try {
      if (compose_document(*cache_, text, doc, std::nullopt, std::nullopt)) {
        for (const Layer& layer : doc.layers) {
          const auto it = cache_->layer_images.find(layer.id);
          if (it == cache_->layer_images.end() || it->second.image.pixels.empty()) continue;
          const PremulImage& image = it->second.image;
          result.pictures.push_back(LayerPicture{layer.id, it->second.content_hash, image.width,
                                                 image.height, reduce_(image)});
        }
      }
    } catch (const std::bad_alloc&) {
      result = Result{key, {}, true};
      *cache_ = CompositorCache{};
    }
    {
      std::lock_guard lock(mutex_);
      result_ = std::move(result);
    }
    if (on_done_) on_done_();
  });
  return true;
}

std::optional<ThumbnailJob::Result> ThumbnailJob::take_result() {
  std::optional<Result> out;
  {
    std::lock_guard lock(mutex_);
    if (!result_) return std::nullopt;
    out = std::move(result_);
    result_.reset();
    busy_ = false;
  }
  snapshot_.reset();
  return out;
}

std::optional<ThumbnailJob::Result> ThumbnailJob::finish() {
  wait();
  return take_result();
}

void ThumbnailJob::wait() {
  jobs_.wait();
  // The job's last writes were made before it took the lock.
  std::lock_guard lock(mutex_);
}

}  // namespace morv
