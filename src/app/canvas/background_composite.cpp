#include "app/canvas/background_composite.hpp"

#include <new>
#include <utility>

#include "app/app.hpp"
#include "app/document_text.hpp"
#include "base/i18n.hpp"
#include "platform/gui/repaint.hpp"
#include "platform/os/font_database_fc.hpp"

namespace morv {

void composite_failed(App& app, uint64_t key, const JobFailure& why) {
  // What the cache held is let go; the canvas shows nothing of the
  // document until it changes, and the editor keeps running.
  CompositorCache& cache = app.compositor_cache;
  cache.layer_images.clear();
  cache.raster_stamps.clear();
  cache.last = {};
  cache.spatial = {};
  app.composite_stamps.forget_texture();
  if (app.compose_failed_key != key) {
    app.set_error(
        failure_status(tr("Impossible d'afficher le document", "Couldn't show the document"), why));
  }
  app.compose_failed_key = key;
}

std::optional<CompositeJob::Result> landed_composite(App& app, bool wait) {
  if (!app.composite_job) return std::nullopt;
  auto done = wait ? app.composite_job->finish() : app.composite_job->take_result();
  if (!done || app.composite_job_generation != app.document_generation) return std::nullopt;
  report_unreadable_fonts(app, std::move(done->unreadable_families));
  if (done->failure) {
    composite_failed(app, done->key, *done->failure);
    app.compositor_cache.composite_key = done->key;
    return std::nullopt;
  }
  restore_compose_state(app.compositor_cache, std::move(done->state));
  return done;
}

void settle_composite_job(App& app) {
  // Its image is not uploaded here: the damage it made stays in the cache,
  // and the key it was made for is not the texture's, so the next frame
  // composes (from the warm state) and uploads it.
  landed_composite(app, true);
}

bool start_composite_job(App& app, uint64_t key) {
  if (!app.composite_job) {
    app.composite_job = std::make_unique<CompositeJob>(
        &request_repaint, [] { return std::make_unique<FontconfigDatabase>(); });
  }
  if (!app.composite_job->start(app.document, app.compositor_cache, key,
                                app.gesture.text_edit.text_id)) {
    return false;
  }
  app.composite_job_generation = app.document_generation;
  return true;
}

std::shared_ptr<CompositorCache> compose_page_in_job(const Document& document) {
  try {
    JobDocumentText text(document);
    auto cache = std::make_shared<CompositorCache>();
    if (!compose_document(*cache, text.context(), document, std::nullopt, std::nullopt)) {
      return nullptr;
    }
    return cache;
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
}

void adopt_composed_page(App& app, CompositorCache&& state) {
  if (app.composite_job && app.composite_job->busy()) return;
  CompositorCache& cache = app.compositor_cache;
  cache.layer_images.clear();
  cache.raster_stamps.clear();
  cache.last = {};
  cache.spatial = {};
  restore_compose_state(cache, std::move(state));
}

}  // namespace morv
