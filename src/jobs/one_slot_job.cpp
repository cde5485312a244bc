#include "jobs/one_slot_job.hpp"

#include <exception>
#include <new>

#if !defined(__SANITIZE_THREAD__)
#include <tbb/global_control.h>
#include <tbb/info.h>
#endif

#include "base/i18n.hpp"
#include "base/labelled.hpp"

namespace morv {

std::string JobFailure::text() const {
  switch (kind) {
    case Kind::OutOfMemory:
      return out_of_memory_text();
    case Kind::Exception:
      return what;
    case Kind::Cancelled:
      return std::string(tr("annulé", "cancelled"));
    case Kind::Unknown:
      break;
  }
  return std::string(tr("erreur inconnue", "unknown error"));
}

JobFailure caught_failure() noexcept {
  try {
    throw;
  } catch (const std::bad_alloc&) {
    return {};
  } catch (const WorkCancelled&) {
    return {JobFailure::Kind::Cancelled, {}};
  } catch (const std::exception& e) {
    try {
      return {JobFailure::Kind::Exception, e.what()};
    } catch (...) {
      return {};
    }
  } catch (...) {
    return {JobFailure::Kind::Unknown, {}};
  }
}

void keep_job_workers() {
#if !defined(__SANITIZE_THREAD__)
  // As many jobs as the editor may run at once beside a long one: the
  // saves, the canvas's composing, pictures, the writers and the disposers.
  constexpr int kJobWorkers = 8;
  // Never destroyed: the workers stay the process's.
  static const tbb::global_control* const workers =
      new tbb::global_control(tbb::global_control::max_allowed_parallelism,
                              static_cast<size_t>(tbb::info::default_concurrency() + kJobWorkers));
  (void)workers;
#endif
}

std::string failure_status(std::string_view failure, const JobFailure& why) {
  return labelled(failure, why.text());
}

}  // namespace morv
