#include "render/thumbnail_job.hpp"

#include <utility>

#include "platform/os/font_database.hpp"
#include "render/compositor.hpp"
#include "render/text/font_registry.hpp"
#include "render/text/text_engine.hpp"

namespace morv {

ThumbnailJob::ThumbnailJob(Reduce reduce, std::function<void()> on_done)
    : reduce_(std::move(reduce)),
      cache_(std::make_unique<CompositorCache>()),
      engine_(std::make_unique<TextEngine>()),
      fonts_(std::make_unique<FontRegistry>(std::make_unique<NoFonts>())),
      job_(0, std::move(on_done)) {}

ThumbnailJob::~ThumbnailJob() { wait(); }

bool ThumbnailJob::can_draw(const Document& document) {
  for (const Layer& layer : document.layers) {
    if (!layer.texts.empty()) return false;
  }
  return true;
}

bool ThumbnailJob::busy() const { return job_.busy(); }

bool ThumbnailJob::start(Document snapshot, uint64_t key) {
  if (job_.busy()) return false;
  snapshot_ = std::make_unique<Document>(std::move(snapshot));
  key_ = key;
  const auto draw = [this](ProgressSpan) {
    Result result;
    result.key = key_;
    const Document& doc = *snapshot_;
    const TextContext text{*engine_, *fonts_};
    if (compose_document(*cache_, text, doc, std::nullopt, std::nullopt)) {
      for (const Layer& layer : doc.layers) {
        const auto it = cache_->layer_images.find(layer.id);
        if (it == cache_->layer_images.end() || it->second.image.pixels.empty()) continue;
        const PremulImage& image = it->second.image;
        result.pictures.push_back(LayerPicture{layer.id, it->second.content_hash, image.width,
                                               image.height, reduce_(image)});
      }
    }
    return result;
  };
  return job_.start(draw, [this] { *cache_ = CompositorCache{}; });
}

std::optional<ThumbnailJob::Result> ThumbnailJob::landed(
    std::optional<OneSlotJob<Result>::Outcome> outcome) {
  if (!outcome) return std::nullopt;
  snapshot_.reset();
  if (outcome->value) return std::move(outcome->value);
  return Result{key_, {}, std::move(outcome->failure)};
}

std::optional<ThumbnailJob::Result> ThumbnailJob::take_result() { return landed(job_.take()); }

std::optional<ThumbnailJob::Result> ThumbnailJob::finish() { return landed(job_.finish()); }

void ThumbnailJob::wait() { job_.wait(); }

void ThumbnailJob::cancel() { job_.cancel(); }

std::unique_ptr<CompositorCache> ThumbnailJob::take_cache() {
  wait();
  return std::exchange(cache_, std::make_unique<CompositorCache>());
}

}  // namespace morv
