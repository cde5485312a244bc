#include "app/jobs/exit_jobs.hpp"

#include "app/app.hpp"
#include "app/app_settings.hpp"
#include "app/files/background_saves.hpp"
#include "jobs/one_slot_job.hpp"
#include "render/raster_ahead.hpp"
#include "render/thumbnail_job.hpp"

namespace morv {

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
