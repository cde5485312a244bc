#include "render/composite_job.hpp"

#include <algorithm>
#include <thread>

#include "platform/os/font_database.hpp"
#include "render/compositor_internal.hpp"
#include "render/text/font_registry.hpp"
#include "render/text/text_engine.hpp"

namespace morv {
namespace {

bool holds_text(const Document& document) {
  return std::any_of(document.layers.begin(), document.layers.end(),
                     [](const Layer& layer) { return !layer.texts.empty(); });
}

}  // namespace

bool composes_whole_page(const Document& document) {
  const Size2u size = document.size;
  const int64_t whole = std::max<int64_t>(size.width, size.height);
  if (whole == 0) return false;
  return std::any_of(document.layers.begin(), document.layers.end(), [&](const Layer& layer) {
    return layer.visible && layer.adjustment &&
           !compositor_detail::adjustment_is_pointwise(*layer.adjustment) &&
           compositor_detail::adjustment_reach(*layer.adjustment, size) >= whole;
  });
}

CompositorCache take_compose_state(CompositorCache& cache) {
  CompositorCache state;
  state.layer_images = std::move(cache.layer_images);
  state.raster_stamps = std::move(cache.raster_stamps);
  state.layer_renders = cache.layer_renders;
  state.stroke_tile_budget = cache.stroke_tile_budget;
  state.calls = cache.calls;
  state.last = std::move(cache.last);
  state.spatial = std::move(cache.spatial);
  state.raster_ahead = cache.raster_ahead;
  cache.layer_images.clear();
  cache.raster_stamps.clear();
  cache.last = {};
  cache.spatial = {};
  return state;
}

void restore_compose_state(CompositorCache& cache, CompositorCache&& state) {
  cache.layer_images = std::move(state.layer_images);
  cache.raster_stamps = std::move(state.raster_stamps);
  cache.layer_renders = std::max(cache.layer_renders, state.layer_renders);
  cache.calls = std::max(cache.calls, state.calls);
  cache.last = std::move(state.last);
  cache.spatial = std::move(state.spatial);
  cache.canvas_damage = unite(cache.canvas_damage, state.canvas_damage);
}

CompositeJob::CompositeJob(std::function<void()> on_done, FontSource fonts)
    : font_source_(std::move(fonts)),
      engine_(std::make_unique<TextEngine>()),
      // Until a snapshot holds text the job draws none: its registry never
      // looks a family up.
      fonts_(std::make_unique<FontRegistry>(std::make_unique<NoFonts>())),
      // Two cores stay for the frames the interface draws meanwhile (a
      // software driver's among them): with every core composing, a frame
      // of the stroke shown over the old picture took twice its time.
      job_(std::max(1, static_cast<int>(std::thread::hardware_concurrency()) - 2),
           std::move(on_done)) {}

CompositeJob::~CompositeJob() { job_.wait(); }

bool CompositeJob::busy() const { return job_.busy(); }

void CompositeJob::open_fonts() {
  // Opening the system's fonts reads its configuration and the generic
  // faces: tens of milliseconds the interface thread must not wait for.
  fonts_ = std::make_unique<FontRegistry>(font_source_());
  engine_->set_fonts(fonts_->definitions());
  fonts_open_ = true;
}

bool CompositeJob::start(Document snapshot, CompositorCache& state, uint64_t key,
                         std::optional<uint64_t> edited_text) {
  if (!font_source_ && holds_text(snapshot)) return false;
  if (job_.busy()) return false;
  snapshot_ = std::make_unique<Document>(std::move(snapshot));
  state_ = std::make_unique<CompositorCache>(take_compose_state(state));
  edited_text_ = edited_text;
  key_ = key;
  const auto compose = [this](ProgressSpan) {
    Result result;
    result.key = key_;
    if (!fonts_open_ && holds_text(*snapshot_)) open_fonts();
    const TextContext text{*engine_, *fonts_};
    result.image = compose_document(*state_, text, *snapshot_, edited_text_, std::nullopt);
    result.state = std::move(*state_);
    result.unreadable_families = fonts_->take_unreadable_families();
    // Between runs as between frames: glyph sizes not used lately leave
    // the atlas once it passes its budget.
    engine_->end_frame();
    return result;
  };
  return job_.start(compose, [this] { *state_ = CompositorCache{}; });
}

std::optional<CompositeJob::Result> CompositeJob::landed(
    std::optional<OneSlotJob<Result>::Outcome> outcome) {
  if (!outcome) return std::nullopt;
  snapshot_.reset();
  state_.reset();
  if (outcome->value) return std::move(outcome->value);
  Result failed;
  failed.key = key_;
  failed.failure = std::move(outcome->failure);
  failed.unreadable_families = fonts_->take_unreadable_families();
  return failed;
}

std::optional<CompositeJob::Result> CompositeJob::take_result() { return landed(job_.take()); }

std::optional<CompositeJob::Result> CompositeJob::finish() { return landed(job_.finish()); }

void CompositeJob::cancel() { job_.cancel(); }

}  // namespace morv
