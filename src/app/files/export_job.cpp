#include "app/files/export_job.hpp"

#include <memory>
#include <utility>

#include "app/app.hpp"
#include "app/jobs/long_job.hpp"
#include "app/memory_guard.hpp"
#include "base/labelled.hpp"

namespace morv {

bool start_export_job(App& app, std::string name, std::string failed, ExportWork work) {
  std::string out_of_memory = out_of_memory_error(failed);
  // A cancel that comes after the file is written finds it there: it is
  // reported as written rather than left on the disk unsaid.
  return start_long_job(
      app, {.name = std::move(name),
            .out_of_memory = std::move(out_of_memory),
            .work = [work = std::move(work),
                     failed = std::move(failed)](ProgressSpan progress) -> JobApply {
              auto outcome = std::make_shared<Result<std::string>>(work(progress));
              if (!*outcome && progress.stopped()) return nullptr;
              return [outcome, failed](App& app) {
                if (*outcome) {
                  app.set_status(outcome->value());
                } else {
                  app.set_error(labelled(failed, outcome->error()));
                }
              };
            },
            .done_outside_document = true});
}

}  // namespace morv
