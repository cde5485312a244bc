#include "jobs/one_slot_job.hpp"

#include <exception>
#include <mutex>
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

#if !defined(__SANITIZE_THREAD__)
namespace {

// Never destroyed: the workers stay the process's. Held through a pointer
// that is written to memory whatever the optimiser sees (it is never read),
// so that the leak checker, which looks after the static destructors ran,
// finds it held.
tbb::global_control* volatile g_job_workers = nullptr;

}  // namespace
#endif

void keep_job_workers() {
#if !defined(__SANITIZE_THREAD__)
  // As many jobs as the editor may run at once beside a long one: the
  // saves, the canvas's composing, pictures, the writers and the disposers.
  constexpr int kJobWorkers = 8;
  static std::once_flag once;
  std::call_once(once, [] {
    g_job_workers = new tbb::global_control(
        tbb::global_control::max_allowed_parallelism,
        static_cast<size_t>(tbb::info::default_concurrency() + kJobWorkers));
  });
#endif
}

std::string failure_status(std::string_view failure, const JobFailure& why) {
  return labelled(failure, why.text());
}

}  // namespace morv
