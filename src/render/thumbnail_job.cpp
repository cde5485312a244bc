#include "render/thumbnail_job.hpp"

#include <unordered_map>
#include <utility>
#include <vector>

#include "editing/element_transforms.hpp"
#include "platform/os/font_database.hpp"
#include "render/compositor.hpp"
#include "render/text/font_registry.hpp"
#include "render/text/text_engine.hpp"

namespace morv {
namespace {

bool drawn_from_elements(const Layer& layer) {
  return layer.raster.empty() && (!layer.mask || layer.mask->empty()) &&
         layer.undecoded_raster_png.empty() && layer.undecoded_mask_png.empty();
}

}  // namespace

ThumbnailJob::ThumbnailJob(Reduce reduce, std::function<void()> on_done, PictureSize picture_size)
    : reduce_(std::move(reduce)),
      picture_size_(std::move(picture_size)),
      cache_(std::make_unique<CompositorCache>()),
      small_cache_(std::make_unique<CompositorCache>()),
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
    Document& page = *snapshot_;
    const Size2u source = page.size;
    std::vector<Layer> layers = std::exchange(page.layers, {});
    Document small = page;
    small.size = picture_size_ ? picture_size_(source) : Size2u{};
    const bool shrinks = small.size.width > 0 && small.size.height > 0;
    const float sx =
        shrinks ? static_cast<float>(small.size.width) / static_cast<float>(source.width) : 1.0f;
    const float sy =
        shrinks ? static_cast<float>(small.size.height) / static_cast<float>(source.height) : 1.0f;
    // The fingerprints the interface compares are those of the layers as
    // they are, not as they are drawn here.
    std::unordered_map<uint64_t, uint64_t> fingerprints;
    for (Layer& layer : layers) {
      fingerprints[layer.id] = layer_content_hash(layer, std::nullopt);
      if (shrinks && drawn_from_elements(layer)) {
        scale_layer_elements(layer, sx, sy);
        small.layers.push_back(std::move(layer));
      } else {
        page.layers.push_back(std::move(layer));
      }
    }
    // Set on every job: a failure, or a page with nothing drawn small, lets
    // the small cache go whole. Its pictures are seen a few dozen pixels
    // wide, where the exact rule's cost for a long scribble (seconds of
    // every core) buys nothing the eye tells apart.
    small_cache_->thin_ribbons = ThinRibbons::ByArea;
    const TextContext text{*engine_, *fonts_};
    const auto picture_each = [&](CompositorCache& cache, const Document& doc) {
      // A cache with no layer left to draw lets its images go.
      if (doc.layers.empty()) {
        cache = CompositorCache{};
        return;
      }
      if (!compose_document(cache, text, doc, std::nullopt, std::nullopt)) return;
      for (const Layer& layer : doc.layers) {
        const auto it = cache.layer_images.find(layer.id);
        if (it == cache.layer_images.end() || it->second.image.pixels.empty()) continue;
        result.pictures.push_back(LayerPicture{layer.id, fingerprints.at(layer.id), source.width,
                                               source.height, reduce_(it->second.image)});
      }
    };
    picture_each(*small_cache_, small);
    picture_each(*cache_, page);
    return result;
  };
  return job_.start(draw, [this] {
    *cache_ = CompositorCache{};
    *small_cache_ = CompositorCache{};
  });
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
