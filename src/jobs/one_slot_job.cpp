#include "jobs/one_slot_job.hpp"

#include <exception>
#include <new>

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

std::string failure_status(std::string_view failure, const JobFailure& why) {
  return labelled(failure, why.text());
}

}  // namespace morv
