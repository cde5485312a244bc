#include "app/jobs/exit_jobs.hpp"

#include <utility>
#include <vector>

#include "app/app.hpp"
#include "app/app_settings.hpp"
#include "app/files/background_saves.hpp"
#include "jobs/one_slot_job.hpp"
#include "render/raster_ahead.hpp"
#include "render/thumbnail_job.hpp"

namespace morv {
namespace {

struct LeftToExit {
  Document document;
  std::vector<Edit> undo_list;
  std::vector<Edit> redo_list;
  StrokeMeshCache meshes;
  std::unordered_map<uint64_t, LayerImageEntry> layer_images;
  std::unordered_map<uint64_t, RasterStamps> raster_stamps;
  std::unique_ptr<CompositorCache> thumbnail_cache;
  std::vector<std::shared_ptr<void>> freed_at_rest;
};

// Reached from this static pointer until the end, so that a leak checker
// counts none of it.
std::vector<LeftToExit>& left_to_exit() {
  static auto* left = new std::vector<LeftToExit>;
  return *left;
}

}  // namespace

void leave_documents_to_exit(App& app) {
  end_background_jobs(app);
  left_to_exit().push_back(
      {std::move(app.document), std::exchange(app.history.undo_list, {}),
       std::exchange(app.history.redo_list, {}), std::exchange(app.stroke_mesh_cache, {}),
       std::exchange(app.compositor_cache.layer_images, {}),
       std::exchange(app.compositor_cache.raster_stamps, {}), app.thumbnail_job.job->take_cache(),
       std::exchange(app.freed_at_rest, {})});
  app.history.undo_bytes.clear();
  app.history.redo_bytes.clear();
}

void end_background_jobs(App& app) {
  // A chooser waiting for the user too: cancel_long_job leaves it to its
  // own window, but nobody will answer it now.
  app.long_job.job->cancel();
  app.export_preview_jobs.drop();
  app.thumbnail_job.job->cancel();
  if (app.composite_job) app.composite_job->cancel();
  if (app.compositor_cache.raster_ahead) app.compositor_cache.raster_ahead->cancel();

  forget_background_save(app);
  finish_background_save(app);
  flush_settings(app);
}

}  // namespace morv
